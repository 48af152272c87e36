# A window script of Serapont-2006 that fits the peaks of a pattern named on
# its command line with a peak file beside it, in a fresh folder with HOME
# and QUORVANE in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DDATA=<pattern file>
#         -DPIK=<peak file> -DBACKEND=headless|qt -P serapont_peak_fit.cmake
# The program is started without a shell with the pattern's name as its
# argument. It must end with status 0, its transcript must name the backend
# and show no error box, the snapshot must exist, and the fit must have
# written its listing and a new peak file.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots)
qv_require_display()
get_filename_component(name ${DATA} NAME)
get_filename_component(stem ${DATA} NAME_WE)
file(COPY ${DATA} ${PIK} DESTINATION ${dir})
qv_run_window_script(NAME Serapont-2006 DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install
  COMMAND ${PROGRAM} ${name})
qv_refuse_error_boxes()
foreach(f snapshots/fitted.png ${stem}_pf.out ${stem}-0200-0350.pik)
  if(NOT EXISTS ${dir}/${f})
    message(FATAL_ERROR "no ${f}")
  endif()
endforeach()
