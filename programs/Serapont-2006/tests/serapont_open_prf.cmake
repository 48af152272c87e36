# A window script of Serapont-2006 that opens the calculated-profile file
# named on its command line and a second one from the File menu, in a fresh
# folder with HOME and QUORVANE in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DDATA=<.prf file>
#         -DSECOND=<.prf file> -DBACKEND=headless|qt -P serapont_open_prf.cmake
# The second file is copied in as second.prf. The program is started without
# a shell with the first file's name as its argument. It must end with
# status 0, its transcript must name the backend, hold the overwrite
# question and no error box, and both snapshots must exist.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots)
qv_require_display()
get_filename_component(name ${DATA} NAME)
file(COPY ${DATA} DESTINATION ${dir})
file(COPY_FILE ${SECOND} ${dir}/second.prf)
qv_run_window_script(NAME Serapont-2006 DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install
  COMMAND ${PROGRAM} ${name})
set(asked FALSE)
qv_refuse_error_boxes()
foreach(line IN LISTS lines)
  if(line MATCHES "^box \"Warning\".*The main window contain a PRF profile:.*${name}.*-> 1$")
    set(asked TRUE)
  endif()
endforeach()
if(NOT asked)
  message(FATAL_ERROR "the transcript holds no overwrite question about ${name} answered Yes")
endif()
foreach(p first.png second.png)
  if(NOT EXISTS ${dir}/snapshots/${p})
    message(FATAL_ERROR "no snapshot ${p}")
  endif()
endforeach()
