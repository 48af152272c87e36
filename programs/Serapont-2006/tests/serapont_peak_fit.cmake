# A window script of Serapont-2006 that fits the peaks of a pattern named on
# its command line with a peak file beside it, in a fresh folder with HOME
# and QUORVANE in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DDATA=<pattern file>
#         -DPIK=<peak file> -DBACKEND=headless|qt -P serapont_peak_fit.cmake
# The program is started without a shell with the pattern's name as its
# argument. It must end with status 0, its transcript must name the backend
# and show no error box, the snapshot must exist, and the fit must have
# written its listing and a new peak file.
cmake_minimum_required(VERSION 3.25)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots)
if(BACKEND STREQUAL "qt" AND "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "no X server for the display test: run it under xvfb-run (packages xvfb and xauth)")
endif()
get_filename_component(name ${DATA} NAME)
get_filename_component(stem ${DATA} NAME_WE)
file(COPY ${DATA} ${PIK} DESTINATION ${dir})
set(env GUIKIT_BACKEND=${BACKEND} GUIKIT_SCRIPT=${SCRIPT} GUIKIT_TRANSCRIPT=${dir}/transcript.txt
        GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM} ${name}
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
foreach(f snapshots/fitted.png ${stem}_pf.out ${stem}-0200-0350.pik)
  if(NOT EXISTS ${dir}/${f})
    message(FATAL_ERROR "no ${f}")
  endif()
endforeach()
