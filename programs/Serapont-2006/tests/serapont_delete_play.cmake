# A window script of Serapont-2006 that opens three pattern files from the
# File menu, deletes one and plays the others, in a fresh folder with HOME
# and QUORVANE in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DDATA=<folder of a.dat, b.dat, c.dat>
#         -DBACKEND=headless|qt -P serapont_delete_play.cmake
# The program is started without a shell. It must end with status 0, its
# transcript must name the backend, show no error box and ask to delete
# b.dat alone. The picture while playing shows one profile, so it differs
# from the one before; leaving the player restores the selection and the
# styles, so the picture after it is the one before, pixel for pixel. The
# buffer file saved from dialog 119 lists the two kept files in their order.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots)
qv_require_display()
file(COPY ${DATA}/a.dat ${DATA}/b.dat ${DATA}/c.dat DESTINATION ${dir})
qv_run_window_script(NAME Serapont-2006 DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install
  COMMAND ${PROGRAM})
set(asked FALSE)
qv_refuse_error_boxes()
foreach(line IN LISTS lines)
  if(line MATCHES "^box \"Warning\"")
    if(NOT line MATCHES "\"The following profiles will be delete:\\\\r\\\\rb\\.dat\\\\r\\\\rAre you sure\\?\" -> 1$")
      message(FATAL_ERROR "the confirmation is not about b.dat alone answered Yes: ${line}")
    endif()
    set(asked TRUE)
  endif()
endforeach()
if(NOT asked)
  message(FATAL_ERROR "the transcript holds no confirmation of the deletion")
endif()
foreach(p three two playing left)
  if(NOT EXISTS ${dir}/snapshots/${p}.png)
    message(FATAL_ERROR "no snapshot ${p}.png")
  endif()
  file(SHA256 ${dir}/snapshots/${p}.png ${p})
endforeach()
if(playing STREQUAL two)
  message(FATAL_ERROR "the picture while playing is the picture of both profiles")
endif()
if(NOT left STREQUAL two)
  message(FATAL_ERROR "the picture after the player differs from the one before it")
endif()
if(NOT EXISTS ${dir}/kept.buf)
  message(FATAL_ERROR "no buffer file kept.buf")
endif()
file(READ ${dir}/kept.buf kept)
if(NOT kept STREQUAL "./c.dat\n./a.dat\n")
  message(FATAL_ERROR "kept.buf holds '${kept}', not the kept c.dat and a.dat")
endif()
