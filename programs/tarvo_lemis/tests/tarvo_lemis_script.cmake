# One window script of tarvo_lemis in a fresh folder with HOME in it and the
# committed reflection files copied in:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DDATA=<folder>
#         -DCASE=<name> -DBACKEND=headless|qt -P tarvo_lemis_script.cmake
# The program must end with status 0, its transcript must name the backend,
# and the run must write its listing with the group P 21/c in it.
cmake_minimum_required(VERSION 3.25)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/run)
file(COPY ${DATA}/ DESTINATION ${dir}/run)
if(BACKEND STREQUAL "qt" AND "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "no X server for the display test: run it under xvfb-run (packages xvfb and xauth)")
endif()
set(env GUIKIT_BACKEND=${BACKEND} GUIKIT_SCRIPT=${SCRIPT} GUIKIT_TRANSCRIPT=${dir}/transcript.txt
        GUIKIT_SCREEN=1280x1024 HOME=${dir}/home)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM}
  WORKING_DIRECTORY ${dir}/run
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tarvo_lemis (${BACKEND}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
endif()
file(STRINGS ${dir}/transcript.txt lines)
list(GET lines 0 first)
if(NOT first STREQUAL "backend ${BACKEND}")
  message(FATAL_ERROR "the transcript begins with '${first}', not 'backend ${BACKEND}'")
endif()
if(NOT EXISTS ${dir}/run/p21c.spg)
  message(FATAL_ERROR "the run wrote no p21c.spg")
endif()
file(READ ${dir}/run/p21c.spg listing)
string(FIND "${listing}" "        14                   P 1 21/c 1" at)
if(at EQUAL -1)
  message(FATAL_ERROR "P 21/c is not among the accepted groups of p21c.spg:\n${listing}")
endif()
