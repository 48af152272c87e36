# A pattern of 1,100,000 points from the refinement program to the plotter,
# in a fresh folder with HOME and QUORVANE in it:
#   cmake -DPROGRAM=<Serapont-2006> -DZQ2K=<zq2k> -DJOB=<folder of rutile.pcr> -DPYTHON=<python3>
#         -DTOOL=<million_points.py> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name>
#         -DBACKEND=headless|qt -P serapont_million_points.cmake
# zq2k calculates the rutile pattern on 1,100,000 points (quorvane.dim
# beside the job gives the arrays room), the tool makes its counts an
# X,Y,sigma file and zq2k refines it for a cycle: the listing gives the
# point count and N-P+C whole, line 2 of the calculated-profile file keeps
# the point count apart from the phase count, and a value that does not read
# on line 1,000,006 is named with its line. The plotter then opens the
# refinement's file from its command line: status 0, no error box, the
# snapshot written. (A million points ran the point count into the phase
# count and the plotter refused the file, "Error in number of columns".)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots)
qv_require_display()

file(WRITE ${dir}/quorvane.dim "MaxPOINT = 1200000 !\nMaxREFLX = 20000 !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n")
# The rutile job with its lines replaced: line 3 (the job line) and line 9
# (cycles and range).
function(job_file name job_line range_line)
  file(STRINGS ${JOB}/rutile.pcr lines)
  list(REMOVE_AT lines 2)
  list(INSERT lines 2 "${job_line}")
  list(REMOVE_AT lines 8)
  list(INSERT lines 8 "${range_line}")
  list(JOIN lines "\n" body)
  file(WRITE ${dir}/${name}.pcr "${body}\n")
endfunction()
function(zq2k code data status)
  execute_process(COMMAND ${ZQ2K} ${code} ${data} WORKING_DIRECTORY ${dir} INPUT_FILE /dev/null
                  OUTPUT_VARIABLE zout ERROR_VARIABLE zerr RESULT_VARIABLE rc TIMEOUT 240)
  if(NOT rc EQUAL ${status})
    message(FATAL_ERROR "zq2k ${code} ${data} ended with ${rc}, not ${status}\n-- stdout --\n${zout}\n-- stderr --\n${zerr}")
  endif()
  set(zerr "${zerr}" PARENT_SCOPE)
endfunction()

set(range "    10.0000   0.000100   119.9999   0.000   0.000")
job_file(calc "   3   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0"
         " 30  0.05  1.00  1.00  1.00  1.00${range}")
zq2k(calc calc 0)
execute_process(COMMAND ${PYTHON} ${TOOL} ${dir}/calc.prf ${dir}/scan.dat RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "calc.prf does not hold its points")
endif()
job_file(scan "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0"
         "  1  0.05  1.00  1.00  1.00  1.00${range}")
zq2k(scan scan 0)

file(READ ${dir}/scan.out listing)
foreach(want "No. of points: 1100000\n" " => N-P\\+C: 10999[0-9][0-9]")
  if(NOT listing MATCHES "${want}")
    message(FATAL_ERROR "scan.out lacks /${want}/")
  endif()
endforeach()
file(STRINGS ${dir}/scan.prf head LIMIT_COUNT 2)
list(GET head 1 line2)
if(NOT line2 MATCHES "^  1 1100000 ")
  message(FATAL_ERROR "line 2 of scan.prf runs its counts together: '${line2}'")
endif()

# The plotter opens the file.
qv_run_window_script(NAME Serapont-2006 DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install
  COMMAND ${PROGRAM} scan.prf)
qv_refuse_error_boxes()
if(NOT EXISTS ${dir}/snapshots/million.png)
  message(FATAL_ERROR "no snapshot million.png")
endif()

# A value that does not read on line 1,000,006 of the data file.
file(READ ${dir}/scan.dat data)
string(FIND "${data}" "  109.9999 " at)
if(at EQUAL -1)
  message(FATAL_ERROR "scan.dat has no point at 109.9999")
endif()
math(EXPR at "${at} + 10")
string(SUBSTRING "${data}" 0 ${at} before)
math(EXPR after_at "${at} + 9")
string(SUBSTRING "${data}" ${after_at} -1 after)
file(WRITE ${dir}/scan.dat "${before}     12x4${after}")
zq2k(scan scan 1)
foreach(want " => scan.dat: line 1000006: field 2 (intensity): '12x4' is not a number"
             " => Please check your input file at line: 1000006 !")
  string(FIND "${zerr}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "zq2k's standard error lacks \"${want}\":\n${zerr}")
  endif()
endforeach()
# The files of a million points go; the listings and the snapshot stay.
file(REMOVE ${dir}/calc.prf ${dir}/scan.dat ${dir}/scan.prf)
message(STATUS "case ${CASE}: ok")
