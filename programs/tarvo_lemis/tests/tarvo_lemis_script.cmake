# One window script of tarvo_lemis in a fresh folder with HOME in it and the
# committed reflection files copied in:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DDATA=<folder>
#         -DCASE=<name> -DBACKEND=headless|qt -P tarvo_lemis_script.cmake
# The program must end with status 0, its transcript must name the backend,
# and the run must write its listing with the group P 21/c in it.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/run)
file(COPY ${DATA}/ DESTINATION ${dir}/run)
qv_require_display()
qv_run_window_script(NAME tarvo_lemis DIR ${dir} WORKDIR ${dir}/run
  ENV GUIKIT_SCREEN=1280x1024 HOME=${dir}/home
  COMMAND ${PROGRAM})
if(NOT EXISTS ${dir}/run/p21c.spg)
  message(FATAL_ERROR "the run wrote no p21c.spg")
endif()
file(READ ${dir}/run/p21c.spg listing)
string(FIND "${listing}" "        14                   P 1 21/c 1" at)
if(at EQUAL -1)
  message(FATAL_ERROR "P 21/c is not among the accepted groups of p21c.spg:\n${listing}")
endif()
