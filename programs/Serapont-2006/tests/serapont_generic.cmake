# The generic-graphics window of Serapont-2006 in a fresh folder with HOME
# and QUORVANE in it, the data file beside it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DDATA=<file.gdf>
#         -DBACKEND=headless|qt -DPYTHON=<python3> -DREADER=<screen_colours.py> -P serapont_generic.cmake
# The program is started without a shell and must end with status 0; its
# transcript must name the backend and hold no error box; both snapshots
# of the window must hold the chart's black frame.
cmake_minimum_required(VERSION 3.25)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots)
if(BACKEND STREQUAL "qt" AND "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "no X server for the display test: run it under xvfb-run (packages xvfb and xauth)")
endif()
file(COPY ${DATA} DESTINATION ${dir})
set(env GUIKIT_BACKEND=${BACKEND} GUIKIT_SCRIPT=${SCRIPT} GUIKIT_TRANSCRIPT=${dir}/transcript.txt
        GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM}
  WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Serapont-2006 (${BACKEND}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
endif()
file(STRINGS ${dir}/transcript.txt lines)
list(GET lines 0 first)
if(NOT first STREQUAL "backend ${BACKEND}")
  message(FATAL_ERROR "the transcript begins with '${first}', not 'backend ${BACKEND}'")
endif()
foreach(line IN LISTS lines)
  if(line MATCHES "^box \"Error Message\"" OR line MATCHES "failure")
    message(FATAL_ERROR "the transcript holds: ${line}")
  endif()
endforeach()
foreach(p generic.png generic_resized.png)
  execute_process(COMMAND ${PYTHON} ${READER} ${dir}/snapshots/${p} 0 0 0 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${p} is blank or lacks the chart's black frame: ${out}${err}")
  endif()
  message(STATUS "${p}: ${out}")
endforeach()
