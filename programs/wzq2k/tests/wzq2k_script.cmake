# One window script of wzq2k, played in a fresh copy of the example job:
#   cmake -DWZQ2K=<program> -DJOB=<folder of rutile.pcr, rutile.dat> -DWORK=<scratch>
#         -DSCRIPT=<file> -DCASE=<name> -DBACKEND=headless|qt -P wzq2k_script.cmake
# The program is started without a shell (execute_process). It must end
# with status 0 (a failed step ends it with 3), its transcript must begin by
# naming the backend, and its snapshots land in <case>/snapshots.
cmake_minimum_required(VERSION 3.25)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/snapshots)
file(COPY ${JOB}/rutile.pcr ${JOB}/rutile.dat DESTINATION ${dir})
if(BACKEND STREQUAL "qt" AND "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "no X server for the display test: run it under xvfb-run (packages xvfb and xauth)")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env GUIKIT_BACKEND=${BACKEND} GUIKIT_SCRIPT=${SCRIPT}
          GUIKIT_TRANSCRIPT=${dir}/transcript.txt GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024
          HOME=${dir}/home ${WZQ2K}
  WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "wzq2k (${BACKEND}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
endif()
file(STRINGS ${dir}/transcript.txt lines)
list(GET lines 0 first)
if(NOT first STREQUAL "backend ${BACKEND}")
  message(FATAL_ERROR "the transcript begins with '${first}', not 'backend ${BACKEND}'")
endif()
if(CASE STREQUAL "zoom_after_run")
  foreach(f rutile.out snapshots/after_run.png snapshots/after_zoom.png)
    if(NOT EXISTS ${dir}/${f})
      message(FATAL_ERROR "${f} was not written\n${err}")
    endif()
  endforeach()
  file(SHA256 ${dir}/snapshots/after_run.png a)
  file(SHA256 ${dir}/snapshots/after_zoom.png b)
  if(a STREQUAL b)
    message(FATAL_ERROR "the zoom drag left the plot as it was")
  endif()
endif()
