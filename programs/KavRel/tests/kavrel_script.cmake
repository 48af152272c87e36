# One window script of KavRel in a fresh folder holding a copy of the test
# inputs, with HOME in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DDATA=<inputs>
#         -DCASE=<name> -DBACKEND=headless|qt -P kavrel_script.cmake
# The program must end with status 0, its transcript must name the backend,
# and the settings file must name the folder it ran in.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/run)
file(COPY ${DATA}/ DESTINATION ${dir}/run FILES_MATCHING PATTERN "*.cfl" PATTERN "*.hkl" PATTERN "*.ang")
qv_require_display()
qv_run_window_script(NAME KavRel DIR ${dir} WORKDIR ${dir}/run
  ENV GUIKIT_SCREEN=1280x1024 HOME=${dir}/home
  COMMAND ${PROGRAM})
file(STRINGS ${dir}/home/.zqs/kavr.set settings)
list(GET settings 1 second)
if(NOT second STREQUAL "  LastDirectory = ${dir}/run")
  message(FATAL_ERROR "the settings file holds '${second}'")
endif()
