# The detector-image mode of Serapont-2006 in a fresh folder with HOME and
# QUORVANE in it and the fake numors of the detector mode's tests under
# data/Y3K/, the data root VIDEDEZAVOR being the folder:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DSTORE=<folder of numors>
#         -DBACKEND=headless|qt -DPYTHON=<python3> -DREADER=<screen_colours.py> -P serapont_detector.cmake
# The program is started without a shell and must end with status 0; its
# transcript must name the backend and hold no error box; the snapshot of
# the graphics pane must hold the picture's black frame.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots ${dir}/data/Y3K)
qv_require_display()
file(COPY ${STORE}/001001 ${STORE}/001003 DESTINATION ${dir}/data/Y3K)
qv_run_window_script(NAME Serapont-2006 DIR ${dir} WORKDIR ${dir}
  ENV VIDEDEZAVOR=${dir} GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home
      QUORVANE=${dir}/install
  COMMAND ${PROGRAM})
qv_refuse_error_boxes()
execute_process(COMMAND ${PYTHON} ${READER} ${dir}/snapshots/frame.png 0 0 0 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "frame.png is blank or lacks the picture's black frame: ${out}${err}")
endif()
message(STATUS "frame.png: ${out}")
