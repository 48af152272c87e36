# A window script of Serapont-2006 that views the headers of two numors of
# the plotter's numor store, in a fresh folder with HOME, QUORVANE and TEMP
# in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DSTORE=<numor_store>
#         -DBACKEND=headless|qt -P serapont_numor_header.cmake
# The commands are started for real (gzip -d unpacks the compressed numor).
# The program must end with status 0; the transcript must name the backend,
# show the viewer window and hold no error box; a headerinfo.tmp of the
# user's in the folder must be left byte for byte (the headers were once
# written over it and the file deleted), the scratch directory empty and the
# store byte for byte as it was.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots ${dir}/tmp)
qv_require_display()
file(COPY ${STORE}/ DESTINATION ${dir}/store)
set(users_header "notes of the user's\nrun 100: sample A\n")
file(WRITE ${dir}/headerinfo.tmp "${users_header}")
file(GLOB_RECURSE stored RELATIVE ${dir}/store ${dir}/store/*)
set(before "")
foreach(f IN LISTS stored)
  file(SHA256 ${dir}/store/${f} h)
  list(APPEND before "${f}=${h}")
endforeach()
qv_run_window_script(NAME Serapont-2006 DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 GUIKIT_RUNNER=spawn HOME=${dir}/home
      QUORVANE=${dir}/install TEMP=${dir}/tmp
  COMMAND ${PROGRAM})
set(viewer FALSE)
qv_refuse_error_boxes()
foreach(line IN LISTS lines)
  if(line MATCHES "Internal Viewer Window")
    set(viewer TRUE)
  endif()
endforeach()
if(NOT viewer)
  message(FATAL_ERROR "the viewer window was not opened")
endif()
if(NOT EXISTS ${dir}/headerinfo.tmp)
  message(FATAL_ERROR "headerinfo.tmp of the user's was deleted")
endif()
file(READ ${dir}/headerinfo.tmp kept)
if(NOT kept STREQUAL users_header)
  message(FATAL_ERROR "headerinfo.tmp of the user's was replaced by:\n${kept}")
endif()
file(GLOB left ${dir}/tmp/*)
if(left)
  message(FATAL_ERROR "the scratch directory still holds ${left}")
endif()
set(after "")
file(GLOB_RECURSE stored RELATIVE ${dir}/store ${dir}/store/*)
foreach(f IN LISTS stored)
  file(SHA256 ${dir}/store/${f} h)
  list(APPEND after "${f}=${h}")
endforeach()
if(NOT "${before}" STREQUAL "${after}")
  message(FATAL_ERROR "the store changed:\n${before}\n${after}")
endif()
if(NOT EXISTS ${dir}/snapshots/numor_header.png)
  message(FATAL_ERROR "no snapshot numor_header.png")
endif()
