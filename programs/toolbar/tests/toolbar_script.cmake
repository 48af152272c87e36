# One window script of the toolbar in a fresh folder with HOME and a copy of
# a job in it, the recording stand-in first on PATH under the editor's name:
#   cmake -DPROGRAM=<toolbar> -DFAKE=<stand-in> -DWORK=<scratch> -DSCRIPT=<file> -DJOB=<job.pcr>
#         -DBACKEND=headless|qt -P toolbar_script.cmake
# The program is started without a shell on the copied job. It must end with
# status 0, its transcript must name the backend, the stand-in must have
# been started on the job's control file, and ziv.set must be left in HOME.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
get_filename_component(case ${SCRIPT} NAME_WE)
set(dir ${WORK}/${BACKEND}/${case})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/bin ${dir}/install)
qv_require_display()
file(COPY ${JOB} DESTINATION ${dir})
get_filename_component(job_file ${JOB} NAME)
file(COPY_FILE ${FAKE} ${dir}/bin/ViGOL)
qv_run_window_script(NAME toolbar DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_SCREEN=1280x1024 GUIKIT_RUNNER=spawn HOME=${dir}/home QUORVANE=${dir}/install FAKE_LOG=${dir}/starts.log "PATH=${dir}/bin:$ENV{PATH}"
  COMMAND ${PROGRAM} ${dir}/${job_file})
# The stand-in runs beside the toolbar, which may have ended first.
foreach(i RANGE 50)
  if(EXISTS ${dir}/starts.log)
    break()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
endforeach()
if(NOT EXISTS ${dir}/starts.log)
  message(FATAL_ERROR "the toolbar button started nothing")
endif()
file(READ ${dir}/starts.log log)
string(ASCII 31 us)
if(NOT log MATCHES "ViGOL${us}${job_file}${us}cwd=")
  message(FATAL_ERROR "the editor was not started on ${job_file}: ${log}")
endif()
if(NOT EXISTS ${dir}/home/.zqs/ziv.set)
  message(FATAL_ERROR "ziv.set was not written at exit")
endif()
