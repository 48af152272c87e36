# The editor's main road on a copy of the rutile example:
#   cmake -DPROGRAM=<ViGOL> -DZQ2K=<zq2k> -DCHECK=<check_rutile> -DJOB=<examples/rutile>
#         -DWORK=<scratch> -DSCRIPT=<case.guikit> -DEXPECT=pass|fail|none [-DTITLE=<title>]
#         [-DVARIED=<count>] -P main_road.cmake
# ViGOL plays SCRIPT headless on rutile.pcr with the spawning runner and the
# build's zq2k first on PATH, so that its Run command starts the real
# refinement program on the job it saved. Then the job's title line holds the
# title (TITLE, by default the new title of the title cases), the run's
# listing shows it, the run varies VARIED parameters when given, and the
# example's own check of the run's results passes (EXPECT pass) or fails
# (EXPECT fail: the script changed a parameter besides the title; none: not
# checked). Nothing is started through a shell.
cmake_minimum_required(VERSION 3.25)
get_filename_component(case ${SCRIPT} NAME_WE)
set(dir ${WORK}/${case})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install)
file(COPY ${JOB}/rutile.pcr ${JOB}/rutile.dat DESTINATION ${dir})
get_filename_component(zq2k_dir ${ZQ2K} DIRECTORY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "PATH=${zq2k_dir}:$ENV{PATH}" GUIKIT_BACKEND=headless GUIKIT_RUNNER=spawn
          GUIKIT_SCRIPT=${SCRIPT} GUIKIT_TRANSCRIPT=${dir}/transcript.txt GUIKIT_SCREEN=1280x1024
          HOME=${dir}/home QUORVANE=${dir}/install ${PROGRAM} rutile.pcr
  WORKING_DIRECTORY ${dir}
  INPUT_FILE /dev/null
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
  TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ViGOL ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
endif()
foreach(f rutile.out rutile.sum rutile.prf)
  if(NOT EXISTS ${dir}/${f})
    file(READ ${dir}/transcript.txt transcript)
    message(FATAL_ERROR "the run left no ${f}: zq2k did not run on the saved job\n${transcript}")
  endif()
endforeach()
# The title is the job's first line (a single-pattern job writes it after
# "COMM "); the refinement's rewrite keeps it.
file(STRINGS ${dir}/rutile.pcr first LIMIT_COUNT 1)
string(REGEX REPLACE "^COMM +" "" title "${first}")
string(STRIP "${title}" title)
if(NOT DEFINED TITLE)
  set(TITLE "Rutile from the editor")
endif()
if(NOT title STREQUAL TITLE)
  message(FATAL_ERROR "the rewritten job's title line is '${first}'")
endif()
file(READ ${dir}/rutile.out listing)
string(FIND "${listing}" "${TITLE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "rutile.out does not show the title")
endif()
if(DEFINED VARIED AND NOT listing MATCHES "Number of Least-Squares parameters varied: +${VARIED}\n")
  message(FATAL_ERROR "the run does not vary ${VARIED} parameters (rutile.out)")
endif()
if(EXPECT STREQUAL "none")
  return()
endif()
execute_process(COMMAND ${CHECK} ${dir} --reference ${JOB}/data/rutile_reference.txt
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(EXPECT STREQUAL "pass" AND NOT rc EQUAL 0)
  message(FATAL_ERROR "check_rutile fails on the run of the job the editor saved (${rc}):\n${out}${err}")
endif()
if(EXPECT STREQUAL "fail" AND rc EQUAL 0)
  message(FATAL_ERROR "check_rutile passes although the script changed a parameter:\n${out}")
endif()
message(STATUS "check_rutile status ${rc} as expected (${EXPECT})")
