# One window script of Moltheo in a fresh folder with HOME in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name>
#         -DBACKEND=headless|qt -P moltheo_script.cmake
# The program must end with status 0, its transcript must name the backend,
# and it must write no file.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/run)
qv_require_display()
qv_run_window_script(NAME Moltheo DIR ${dir} WORKDIR ${dir}/run
  ENV GUIKIT_SCREEN=1280x1024 HOME=${dir}/home
  COMMAND ${PROGRAM})
file(GLOB written ${dir}/run/*)
if(written)
  message(FATAL_ERROR "Moltheo wrote files: ${written}")
endif()
