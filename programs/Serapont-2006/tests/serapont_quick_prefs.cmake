# A window script of Serapont-2006 that opens the quick view on a folder of
# calculated-profile files and the preferences dialog, in a fresh folder
# with HOME and QUORVANE in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DDATA=<folder of .prf files>
#         -DBACKEND=headless|qt -P serapont_quick_prefs.cmake
# The program is started without a shell and without arguments. It
# must end with status 0, its transcript must name the backend
# and show no error box, and both snapshots must exist.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots)
qv_require_display()
file(GLOB prfs ${DATA}/rutile_prf1.prf ${DATA}/rutile_prf3.prf)
file(COPY ${prfs} DESTINATION ${dir}/series)
qv_run_window_script(NAME Serapont-2006 DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install
  COMMAND ${PROGRAM})
qv_refuse_error_boxes()
foreach(p quick_view.png transferred.png)
  if(NOT EXISTS ${dir}/snapshots/${p})
    message(FATAL_ERROR "no snapshot ${p}")
  endif()
endforeach()
