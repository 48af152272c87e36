# One window script of gvark_nel in a fresh folder with HOME in it:
#   cmake -DPROGRAM=<program> -DFAKE=<fake vark_nel> -DWORK=<scratch> -DJOB=<job file> -DSCRIPT=<file>
#         -DCASE=<name> -DBACKEND=headless|qt -P gvark_nel_script.cmake
# The program is started without a shell on a copy of the job, with a
# recording stand-in of vark_nel first on PATH. It must end with status 0,
# its transcript must name the backend and the result window, and the
# stand-in must have been started as [vark_nel, pbso4] in the job's folder.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/bin ${dir}/job)
file(COPY_FILE ${FAKE} ${dir}/bin/vark_nel)
file(COPY_FILE ${JOB} ${dir}/job/pbso4.cfl)
qv_require_display()
qv_run_window_script(NAME gvark_nel DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_RUNNER=spawn GUIKIT_SCREEN=1280x1024 HOME=${dir}/home "PATH=${dir}/bin:$ENV{PATH}" BV_FAKE_RECORD=${dir}/vark_nel.txt
  COMMAND ${PROGRAM} ${dir}/job/pbso4.cfl)
file(READ ${dir}/transcript.txt transcript)
foreach(part "Vark_Nel Text Editor" "dialog 105 shown")
  string(FIND "${transcript}" "${part}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the transcript does not name '${part}':\n${transcript}")
  endif()
endforeach()
if(NOT EXISTS ${dir}/vark_nel.txt)
  message(FATAL_ERROR "vark_nel was not started:\n${transcript}")
endif()
file(READ ${dir}/vark_nel.txt record)
if(NOT record STREQUAL "dir=${dir}/job\narg=vark_nel\narg=pbso4\n")
  message(FATAL_ERROR "vark_nel was started as:\n${record}")
endif()
file(READ ${dir}/job/pbso4.bvs result)
if(NOT result MATCHES "^Fake Vark_Nel result for pbso4.cfl \\(read\\)")
  message(FATAL_ERROR "pbso4.bvs holds:\n${result}")
endif()
