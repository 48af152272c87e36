# A job made by the Simple Calculation Template and run by the refinement
# program:
#   cmake -DPROGRAM=<ViGOL> -DZQ2K=<zq2k> -DWORK=<scratch> -DFIXTURE=<dir>
#         -DSCRIPT=<case.guikit> [-DBACKEND=headless|qt] -P template_job.cmake
# The structure file of FIXTURE is copied into a fresh folder; ViGOL plays
# SCRIPT there on BACKEND (headless unless given; qt needs an X server, as
# under xvfb-run), its transcript naming that backend (the script saves the
# job under the structure file's name), then zq2k runs the saved job: it must end with status 0,
# print no error line, and its listing must show the imported cell, group
# and atoms.
cmake_minimum_required(VERSION 3.25)
get_filename_component(case ${SCRIPT} NAME_WE)
if(NOT DEFINED BACKEND)
  set(BACKEND headless)
endif()
if(BACKEND STREQUAL "qt" AND "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "no X server for the display test: run it under xvfb-run (packages xvfb and xauth)")
endif()
set(dir ${WORK}/${BACKEND}/${case})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install)
file(COPY ${FIXTURE}/rutile.txt DESTINATION ${dir})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env GUIKIT_BACKEND=${BACKEND} GUIKIT_SCRIPT=${SCRIPT}
          GUIKIT_TRANSCRIPT=${dir}/transcript.txt GUIKIT_SCREEN=1280x1024
          HOME=${dir}/home QUORVANE=${dir}/install ${PROGRAM}
  WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ViGOL (${BACKEND}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
endif()
file(STRINGS ${dir}/transcript.txt transcript)
list(GET transcript 0 first)
if(NOT first STREQUAL "backend ${BACKEND}")
  message(FATAL_ERROR "the transcript begins with '${first}', not 'backend ${BACKEND}'")
endif()
if(NOT EXISTS ${dir}/rutile.pcr)
  message(FATAL_ERROR "ViGOL saved no rutile.pcr")
endif()
execute_process(
  COMMAND ${ZQ2K} rutile
  WORKING_DIRECTORY ${dir}
  INPUT_FILE /dev/null
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(WRITE ${dir}/zq2k.log "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq2k ended with ${rc} on the saved job\n${out}\n${err}")
endif()
string(TOUPPER "${out}${err}" shouted)
if(shouted MATCHES "ERROR")
  message(FATAL_ERROR "zq2k printed an error line on the saved job:\n${out}\n${err}")
endif()
file(READ ${dir}/rutile.out listing)
foreach(want "Hermann-Mauguin Symbol: P 42/m n m"
             "Direct cell parameters:    4.5937   4.5937   2.9587  90.0000  90.0000  90.0000"
             "Ti     Ti                 0.00000   0.00000   0.00000   0.45000   0.12500"
             "O      O                  0.30480   0.30480   0.00000   0.60000   0.25000")
  string(FIND "${listing}" "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the listing of the saved job lacks '${want}'")
  endif()
endforeach()
file(STRINGS ${dir}/rutile.pcr job)
list(GET job 0 title)
if(NOT title STREQUAL "COMM Rutile TiO2")
  message(FATAL_ERROR "the saved job's title is '${title}'")
endif()
