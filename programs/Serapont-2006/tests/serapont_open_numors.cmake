# A window script of Serapont-2006 that opens two Y5R numors as profiles and
# exports the first, in a fresh folder with HOME, QUORVANE and TEMP in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DNUMORS=<folder of 000801, 000802>
#         -DBACKEND=headless|qt -P serapont_open_numors.cmake
# The program must end with status 0 and its transcript hold no error box.
# The exported file must hold the numor's 1400 cells in its two positions,
# 10.00 and 10.05 degrees, interleaved on a grid of 0.05 degrees: 2800
# points from 10 to 149.95 degrees, each a cell's count with the square
# root of the count as its sigma (cell 1: 219 and 224, cell 1400: 299 and
# 292, as 000801 holds them).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots ${dir}/tmp ${dir}/rutile/data/Y5R)
qv_require_display()
file(COPY ${NUMORS}/000801 ${NUMORS}/000802 DESTINATION ${dir}/rutile/data/Y5R)
qv_run_window_script(NAME Serapont-2006 DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install
      TEMP=${dir}/tmp
  COMMAND ${PROGRAM})
qv_refuse_error_boxes()
if(NOT EXISTS ${dir}/numor_801.xys)
  message(FATAL_ERROR "no exported file numor_801.xys")
endif()
file(STRINGS ${dir}/numor_801.xys text)
set(points "")
foreach(line IN LISTS text)
  if(line MATCHES "^ *([0-9.]+) +([0-9.]+) +([0-9.]+)$")
    list(APPEND points "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}")
  endif()
endforeach()
list(LENGTH points n)
if(NOT n EQUAL 2800)
  message(FATAL_ERROR "numor_801.xys holds ${n} points, not the 2800 of the numor's two positions")
endif()
foreach(check IN ITEMS "0;10.0000 219.0000 14.7986" "1;10.0500 224.0000 14.9666" "2798;149.9000 299.0000 17.2916"
                       "2799;149.9500 292.0000 17.0880")
  list(GET check 0 k)
  list(GET check 1 want)
  list(GET points ${k} got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "point ${k} of numor_801.xys is '${got}', not '${want}'")
  endif()
endforeach()
if(NOT EXISTS ${dir}/snapshots/numors.png)
  message(FATAL_ERROR "no snapshot numors.png")
endif()
