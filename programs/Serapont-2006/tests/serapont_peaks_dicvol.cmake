# A window script of Serapont-2006 that detects the peaks of a pattern named
# on its command line and saves them as a DICVOL06 file, in a fresh folder
# with HOME and QUORVANE in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DDATA=<pattern file>
#         -DBACKEND=headless|qt -P serapont_peaks_dicvol.cmake
# The program is started without a shell. It must end with status 0, its
# transcript must name the backend and show no error box, and the DICVOL06
# file must hold its header and at least five peak lines (the seven
# K-alpha1 lines of rutile from 20 to 60 degrees).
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
if(NOT EXISTS ${dir}/rutile_free.dic)
  message(FATAL_ERROR "no DICVOL06 file written")
endif()
file(STRINGS ${dir}/rutile_free.dic dic)
list(GET dic 0 head)
if(NOT head STREQUAL "# Input file for WDICVOL06")
  message(FATAL_ERROR "the DICVOL06 file begins with '${head}'")
endif()
list(LENGTH dic n)
if(n LESS 15)
  message(FATAL_ERROR "the DICVOL06 file holds ${n} lines: fewer than five peaks")
endif()
