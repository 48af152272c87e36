# The layout check of one windowed program on the Qt backend:
#   cmake -DPROGRAM=<program> -DNAME=<name> -DSCRIPT=<file.guikit> -DWORK=<scratch>
#         -DSHOTS=<folder of the pictures> [-DJOB=<file copied into the run folder>]
#         [-DARG=<the program's argument>] [-DINSTALL=ON] -P layout_check.cmake
# With INSTALL, QUORVANE names an empty installation folder of its own.
# The script's check-layout step writes its pictures under SHOTS; the
# program must end with status 0 (a layout fault fails the step, which ends
# it with status 3 and the faults on standard error).
cmake_minimum_required(VERSION 3.25)
set(BACKEND qt)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${NAME})
file(REMOVE_RECURSE ${dir} ${SHOTS}/${NAME})
file(MAKE_DIRECTORY ${dir}/home ${dir}/run ${dir}/install ${SHOTS})
qv_require_display()
if(JOB)
  file(COPY ${JOB} DESTINATION ${dir}/run)
endif()
set(install "")
if(INSTALL)
  set(install QUORVANE=${dir}/install)
endif()
qv_run_window_script(NAME ${NAME} DIR ${dir} WORKDIR ${dir}/run
  ENV GUIKIT_SNAPSHOT_DIR=${SHOTS} HOME=${dir}/home ${install}
  COMMAND ${PROGRAM} ${ARG})
