# The generic-graphics window of Serapont-2006 in a fresh folder with HOME
# and QUORVANE in it, the data file beside it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DDATA=<file.gdf>
#         -DBACKEND=headless|qt -DPYTHON=<python3> -DREADER=<screen_colours.py> -P serapont_generic.cmake
# The program is started without a shell and must end with status 0; its
# transcript must name the backend and hold no error box; both snapshots
# of the window must hold the chart's black frame.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots)
qv_require_display()
file(COPY ${DATA} DESTINATION ${dir})
qv_run_window_script(NAME Serapont-2006 DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install
  COMMAND ${PROGRAM})
qv_refuse_error_boxes()
foreach(p generic.png generic_resized.png)
  execute_process(COMMAND ${PYTHON} ${READER} ${dir}/snapshots/${p} 0 0 0 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${p} is blank or lacks the chart's black frame: ${out}${err}")
  endif()
  message(STATUS "${p}: ${out}")
endforeach()
