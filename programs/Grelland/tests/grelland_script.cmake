# One window script of Grelland in a fresh folder with HOME in it:
#   cmake -DPROGRAM=<program> -DFAKE=<fake plotter> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name>
#         -DBACKEND=headless|qt -P grelland_script.cmake
# The program is started without a shell, with a recording stand-in of the
# plotter first on PATH. It must end with status 0, its transcript must name
# the backend, the pattern file and the listing must be written and the
# stand-in must have been started on the pattern in the work folder.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/bin)
file(COPY_FILE ${FAKE} ${dir}/bin/Serapont-2006)
qv_require_display()
qv_run_window_script(NAME Grelland DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_RUNNER=spawn GUIKIT_SCREEN=1280x1024 HOME=${dir}/home "PATH=${dir}/bin:$ENV{PATH}" GRELLAND_FAKE_RECORD=${dir}/plotter.txt
  COMMAND ${PROGRAM})
foreach(f abc.cfl abc_velnar.dat abc_velnar.xys abc.powder)
  if(NOT EXISTS ${dir}/${f})
    message(FATAL_ERROR "${f} was not written")
  endif()
endforeach()
# The stand-in runs on its own: wait for its record a little.
foreach(i RANGE 50)
  if(EXISTS ${dir}/plotter.txt)
    break()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
endforeach()
if(NOT EXISTS ${dir}/plotter.txt)
  message(FATAL_ERROR "the plotter was not started")
endif()
file(READ ${dir}/plotter.txt record)
# The plotter gets the .xys copy of the pattern, which it opens without a
# question about its format.
if(NOT record STREQUAL "dir=${dir}\narg=${dir}/bin/Serapont-2006\narg=abc_velnar.xys\n")
  message(FATAL_ERROR "the plotter was started as:\n${record}")
endif()
