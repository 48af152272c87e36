# One window script of Serapont-2006 in a fresh folder with HOME and
# QUORVANE in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name>
#         -DBACKEND=headless|qt -DPYTHON=<python3> -DREADER=<screen_colours.py> -P serapont_script.cmake
# The program is started without a shell. It must end with status 0, its
# transcript must name the backend, and its snapshot of the title screen
# must hold the title screen's background (130, 200, 130). On the Qt backend
# the screen is grabbed as well (by grab_screen.py) while the program runs.
cmake_minimum_required(VERSION 3.25)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots)
if(BACKEND STREQUAL "qt" AND "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "no X server for the display test: run it under xvfb-run (packages xvfb and xauth)")
endif()
set(env GUIKIT_BACKEND=${BACKEND} GUIKIT_SCRIPT=${SCRIPT} GUIKIT_TRANSCRIPT=${dir}/transcript.txt
        GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install)
if(BACKEND STREQUAL "qt")
  get_filename_component(here ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${env} ${PYTHON} ${here}/../../tests/grab_screen.py ${dir}/screen.ppm 130 200 130 ${PROGRAM}
    WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM}
    WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Serapont-2006 (${BACKEND}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
endif()
file(STRINGS ${dir}/transcript.txt lines)
list(GET lines 0 first)
if(NOT first STREQUAL "backend ${BACKEND}")
  message(FATAL_ERROR "the transcript begins with '${first}', not 'backend ${BACKEND}'")
endif()
set(pictures ${dir}/snapshots/title.png)
if(BACKEND STREQUAL "qt")
  list(APPEND pictures ${dir}/screen.ppm)
endif()
foreach(p IN LISTS pictures)
  execute_process(COMMAND ${PYTHON} ${READER} ${p} 130 200 130 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${p} is blank or lacks the title screen's background (130, 200, 130): ${out}${err}")
  endif()
  message(STATUS "${p}: ${out}")
endforeach()
