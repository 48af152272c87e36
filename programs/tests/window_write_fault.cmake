# One write failure of one windowed program, played headless by a window
# script in a fresh folder:
#   cmake -DCASE=<name> -DWORK=<scratch> -DSRC=<tree root> -D<PROGRAM>=<path>... -P window_write_fault.cmake
# QUORVANE_FAIL_WRITES makes the writes of the file the case names fail as on
# a full disk; a file the program writes by other means than the units is
# made a link to /dev/full, where every write fails the same way, or its name
# is taken by a folder, where a writer that renames its finished file fails. The program must name that file (a message box or standard
# error), must not claim it saved it, and must not end with status 0 when the
# stop path is what reports it. A failed script step (status 3 with its
# report) fails the case.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/program_case.cmake)
set(dir ${WORK}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install)
set(ex ${SRC}/examples)
set(files "")        # copied into the folder
set(args "")         # the program and its arguments
set(steps "")        # the window script
set(failing "")      # QUORVANE_FAIL_WRITES
set(full_device "")  # files made links to /dev/full (writers outside the units)
set(blocked "")      # names taken by a folder (a write or rename there fails)
set(want_rc "")      # "nonzero", "any" or a status
set(want_err "")     # texts standard error + the transcript must hold
set(unwanted "")     # texts neither may hold (a claim of success)
set(extra_env "")

if(CASE STREQUAL "wzq2k_run_outputs")
  # The run's profile file cannot be written: the end names it.
  set(files ${ex}/rutile/rutile.pcr ${ex}/rutile/rutile.dat)
  set(args ${WZQ2K})
  set(steps "command 40001\nanswer-file \"rutile.pcr\"\ncommand 40004\n")
  set(failing rutile.prf:4000)
  set(want_rc nonzero)
  set(want_err "Error writing file rutile.prf")
elseif(CASE STREQUAL "vigol_save")
  # Save cannot write the job: said in a box, no claim that it was saved.
  set(files ${ex}/rutile/rutile.pcr ${ex}/rutile/rutile.dat)
  set(args ${VIGOL} rutile.pcr)
  set(steps "command 40008\nanswer-box ok\ncommand 40005\n")
  set(failing rutile.pcr)
  set(want_rc any)
  set(want_err "rutile.pcr")
  set(unwanted "saved")
elseif(CASE STREQUAL "serapont_export")
  # The plot of a profile file saved as SVG under a name that cannot be
  # written (the kit writes its pictures itself, then renames them).
  set(files ${SRC}/plotter/datafiles/tests/rutile/rutile_prf3.prf)
  set(args ${SERAPONT} rutile_prf3.prf)
  set(steps "expect-box \"Loading preferences file\"\nanswer-box ok\ncommand 40044\nselect-radio 122 1021\npress 122 1\nanswer-file \"picture.svg\"\nanswer-file \"picture.svg\"\nanswer-box ok\ncommand 40005\n")
  set(blocked picture.svg)
  set(want_rc any)
  set(want_err "picture.svg")
elseif(CASE STREQUAL "serapont_profile")
  # The profile saved as an XY file under a name that cannot be written
  # (the overwrite question answered yes).
  set(files ${SRC}/plotter/datafiles/tests/rutile/rutile_prf3.prf)
  set(args ${SERAPONT} rutile_prf3.prf)
  set(steps [=[
expect-box "Loading preferences file"
answer-box ok
command 40209
press 183 1
answer-file "pattern.xys"
answer-box yes
answer-box ok
command 40005
]=])
  set(blocked pattern.xys)
  set(want_rc any)
  set(want_err "pattern.xys")
elseif(CASE STREQUAL "zq_studio_save")
  # Save as of a scene under a name that cannot be written.
  set(files ${SRC}/viewer3d/tests/data/rutile_job.kvs)
  set(args ${ZQ_STUDIO} rutile_job.kvs)
  set(steps "command 40005\nanswer-file \"scene.kvs\"\nanswer-box ok\ncommand 40007\n")
  set(blocked scene.kvs)
  set(want_rc any)
  set(want_err "scene.kvs")
elseif(CASE STREQUAL "zq_studio_picture")
  # Export Graphics under a name that cannot be written.
  set(files ${SRC}/viewer3d/tests/data/rutile_job.kvs)
  set(args ${ZQ_STUDIO} rutile_job.kvs)
  set(steps "command 40028\nanswer-file \"picture.bmp\"\nanswer-box ok\ncommand 40007\n")
  set(blocked picture.bmp)
  set(want_rc any)
  set(want_err "picture.bmp")
elseif(CASE STREQUAL "gtoluvern_job")
  # The .smb the form writes before Run cannot be put in place (a folder of
  # its name is in the way): TolUvern is not started on it.
  set(args ${GTOLUVERN})
  set(steps [=[
set-text 101 1002 "abc"
set-text 101 1006 "P -1"
set-cell 101 1007 1 1 "0.5"
set-cell 101 1007 2 1 "0"
set-cell 101 1007 3 1 "0"
set-int 101 1020 1
set-cell 101 1013 1 1 "Fe"
set-cell 101 1013 2 1 "0.1"
set-cell 101 1013 3 1 "0.2"
set-cell 101 1013 4 1 "0.3"
command 40002
answer-box ok
command 40004
answer-box no
]=])
  set(blocked abc.smb)
  set(want_rc any)
  set(want_err "abc.smb")
  set(extra_env GUIKIT_RUNNER=record)
elseif(CASE STREQUAL "grelland_pattern")
  # The template flow: the calculated pattern cannot be written, so the
  # plotter is not started on it.
  set(args ${GRELLAND})
  set(steps "command 40014\nanswer-file \"abc.cfl\"\ncommand 40009\nanswer-box ok\ncommand 40008\n")
  set(failing abc_velnar.dat)
  set(want_rc nonzero)
  set(want_err "abc_velnar.dat")
  set(extra_env GUIKIT_RUNNER=record)
elseif(CASE STREQUAL "gvark_nel_save")
  # Save as onto a name that cannot be written (a folder of its name).
  set(files ${SRC}/programs/gvark_nel/tests/pbso4.cfl)
  set(args ${GVARK_NEL} pbso4.cfl)
  set(steps "command 40009\nanswer-file \"copy.cfl\"\nanswer-box ok\ncommand 40004\n")
  set(blocked copy.cfl)
  set(want_rc any)
  set(want_err "copy.cfl")
elseif(CASE STREQUAL "vlumeria_exports")
  # The map exported as PostScript and as text, each under a name that
  # cannot be written.
  set(files ${SRC}/fourier/tests/data/rutile.bin)
  set(args ${VLUMERIA} rutile.bin)
  set(steps [=[
toolbar 0 40042
answer-file "map.ps"
answer-box ok
toolbar 0 40043
answer-file "map.asc"
answer-box ok
command 40024
]=])
  set(blocked map.ps map.asc)
  set(want_rc any)
  set(want_err "map.ps" "map.asc")
elseif(CASE STREQUAL "kavrel_postscript")
  # The plane view of an input exported as PostScript (CODE.ps) under a name
  # that cannot be written.
  set(files ${SRC}/visualiser/reciprocal_shell/tests/data/p21c.cfl ${SRC}/visualiser/reciprocal_shell/tests/data/p21c.hkl)
  set(args ${KAVREL})
  set(steps [=[
key "Ctrl+O"
answer-file "p21c.cfl"
command 40008
answer-box ok
close 0
]=])
  set(blocked p21c.ps)
  set(want_rc any)
  set(want_err "p21c.ps")
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()

foreach(f IN LISTS files)
  file(COPY ${f} DESTINATION ${dir})
endforeach()
foreach(f IN LISTS blocked)
  file(MAKE_DIRECTORY ${dir}/${f}/in_the_way)
endforeach()
foreach(f IN LISTS full_device)
  file(CREATE_LINK /dev/full ${dir}/${f} SYMBOLIC)
endforeach()
file(WRITE ${dir}/script.guikit "${steps}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env GUIKIT_BACKEND=headless GUIKIT_SCRIPT=${dir}/script.guikit
          GUIKIT_TRANSCRIPT=${dir}/transcript.txt GUIKIT_SCREEN=1280x1024 HOME=${dir}/home
          QUORVANE=${dir}/install QUORVANE_FAIL_WRITES=${failing} ${extra_env} ${args}
  WORKING_DIRECTORY ${dir} INPUT_FILE /dev/null
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 600)
set(transcript "")
if(EXISTS ${dir}/transcript.txt)
  file(READ ${dir}/transcript.txt transcript)
endif()
qv_case_report()
string(APPEND report "--- transcript\n${transcript}\n")
set(fails "")
# What the user is told: standard error and the message boxes.
set(said "${err}")
string(REGEX MATCHALL "[^\n]*(box|status)[^\n]*" boxes "${transcript}")
foreach(b IN LISTS boxes)
  string(APPEND said "\n${b}")
endforeach()
foreach(t IN LISTS want_err)
  string(FIND "${said}" "${t}" at)
  if(at EQUAL -1)
    list(APPEND fails "neither stderr nor a message box names \"${t}\"")
  endif()
endforeach()
foreach(t IN LISTS unwanted)
  string(FIND "${said}" "${t}" at)
  if(NOT at EQUAL -1)
    list(APPEND fails "claims \"${t}\"")
  endif()
endforeach()
string(FIND "${err}" "script.guikit:" step_failed)
string(FIND "${err}" "end of script:" unanswered)
if(NOT step_failed EQUAL -1 OR NOT unanswered EQUAL -1)
  list(APPEND fails "a step of the script failed")
endif()
if(want_rc STREQUAL "nonzero")
  if(NOT rc MATCHES "^[0-9]+$" OR rc EQUAL 0 OR rc GREATER_EQUAL 125)
    list(APPEND fails "status ${rc}, wanted a failure of the program's own")
  endif()
elseif(want_rc STREQUAL "any")
  if(NOT rc MATCHES "^[0-9]+$" OR rc GREATER_EQUAL 125)
    list(APPEND fails "status ${rc}")
  endif()
elseif(NOT rc STREQUAL "${want_rc}")
  list(APPEND fails "status ${rc}, wanted ${want_rc}")
endif()
qv_case_verdict()
message(STATUS "${report}")
file(REMOVE_RECURSE ${dir})
