# One window script of KavRel in a fresh folder holding a copy of the test
# inputs, with HOME in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DDATA=<inputs>
#         -DCASE=<name> -DBACKEND=headless|qt -P kavrel_script.cmake
# The program must end with status 0, its transcript must name the backend,
# and the settings file must name the folder it ran in.
cmake_minimum_required(VERSION 3.25)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/run)
file(COPY ${DATA}/ DESTINATION ${dir}/run FILES_MATCHING PATTERN "*.cfl" PATTERN "*.hkl" PATTERN "*.ang")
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
  message(FATAL_ERROR "KavRel (${BACKEND}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
endif()
file(STRINGS ${dir}/transcript.txt lines)
list(GET lines 0 first)
if(NOT first STREQUAL "backend ${BACKEND}")
  message(FATAL_ERROR "the transcript begins with '${first}', not 'backend ${BACKEND}'")
endif()
file(STRINGS ${dir}/home/.zqs/kavr.set settings)
list(GET settings 1 second)
if(NOT second STREQUAL "  LastDirectory = ${dir}/run")
  message(FATAL_ERROR "the settings file holds '${second}'")
endif()
