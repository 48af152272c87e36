# A window script of Serapont-2006 that opens a pattern file named on its
# command line and drives the reflection generator's window, in a fresh folder with HOME and QUORVANE in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DDATA=<pattern file>
#         -DBACKEND=headless|qt -P serapont_hkl_gen.cmake
# The program is started without a shell with the file's name as its
# argument. It must end with status 0, its transcript must name the backend
# and show no error box, and both snapshots must exist.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots)
qv_require_display()
get_filename_component(name ${DATA} NAME)
file(COPY ${DATA} DESTINATION ${dir})
qv_run_window_script(NAME Serapont-2006 DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install
  COMMAND ${PROGRAM} ${name})
qv_refuse_error_boxes()
foreach(p hkl_started.png hkl_slider.png)
  if(NOT EXISTS ${dir}/snapshots/${p})
    message(FATAL_ERROR "no snapshot ${p}")
  endif()
endforeach()
