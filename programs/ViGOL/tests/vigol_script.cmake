# One window script of ViGOL in a fresh folder with HOME, QUORVANE and a
# copy of a job in it:
#   cmake -DPROGRAM=<ViGOL> -DWORK=<scratch> -DSCRIPT=<file> -DJOB=<job.pcr>
#         -DBACKEND=headless|qt [-DDATA=<data file>] [-DSHOWN=<caption>] [-DEXPECT_IN_JOB=<text>|<text>...]
#         [-DPCR_TOOL=<pcr_tool> -DCOMPARE=<compare_dumps> "-DOPTIONS=<options>"] -P vigol_script.cmake
# The program is started without a shell on the copied job. It must end
# with status 0, and its transcript must name the backend and show the
# dialog captioned SHOWN (General Information unless given); with
# EXPECT_IN_JOB the job file, saved by the script, must hold each of those
# texts. With PCR_TOOL the refinement program's reader dumps the job as
# given and as saved, and compare_dumps checks that the tables differ only
# where OPTIONS (compare_dumps options separated by "@@") allow and as they
# want. DATA is a data file of another name than the job's, copied under
# the job's name.
cmake_minimum_required(VERSION 3.25)
get_filename_component(case ${SCRIPT} NAME_WE)
set(dir ${WORK}/${BACKEND}/${case})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install)
if(BACKEND STREQUAL "qt" AND "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "no X server for the display test: run it under xvfb-run (packages xvfb and xauth)")
endif()
get_filename_component(job_dir ${JOB} DIRECTORY)
get_filename_component(job_name ${JOB} NAME_WE)
file(COPY ${JOB} DESTINATION ${dir})
set(data_files "")
foreach(data dat int)
  if(EXISTS ${job_dir}/${job_name}.${data})
    list(APPEND data_files ${job_dir}/${job_name}.${data})
  endif()
endforeach()
if(DEFINED DATA)
  get_filename_component(data_ext ${DATA} LAST_EXT)
  file(COPY_FILE ${DATA} ${dir}/${job_name}${data_ext})
  set(data_files ${dir}/${job_name}${data_ext})
endif()
if(data_files)
  file(COPY ${data_files} DESTINATION ${dir})
endif()
set(env GUIKIT_BACKEND=${BACKEND} GUIKIT_SCRIPT=${SCRIPT} GUIKIT_TRANSCRIPT=${dir}/transcript.txt
        GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM} ${job_name}.pcr
  WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ViGOL (${BACKEND}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
endif()
file(STRINGS ${dir}/transcript.txt lines)
list(GET lines 0 first)
if(NOT first STREQUAL "backend ${BACKEND}")
  message(FATAL_ERROR "the transcript begins with '${first}', not 'backend ${BACKEND}'")
endif()
if(NOT DEFINED SHOWN)
  set(SHOWN "General Information")
endif()
file(READ ${dir}/transcript.txt text)
if(NOT text MATCHES "${SHOWN}")
  message(FATAL_ERROR "the ${SHOWN} dialog was not shown:\n${text}")
endif()
if(NOT EXISTS ${dir}/home/.zqs/vigol.set)
  message(FATAL_ERROR "the settings file was not written at exit")
endif()
if(DEFINED EXPECT_IN_JOB)
  file(READ ${dir}/${job_name}.pcr saved)
  string(REPLACE "|" ";" wanted "${EXPECT_IN_JOB}")
  foreach(w IN LISTS wanted)
    string(FIND "${saved}" "${w}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the saved job does not hold '${w}':\n${saved}")
    endif()
  endforeach()
endif()
if(DEFINED PCR_TOOL)
  # The job as given, beside its data file (the reader takes the data
  # file's kind from the file it finds).
  file(MAKE_DIRECTORY ${dir}/given)
  file(COPY ${JOB} ${data_files} DESTINATION ${dir}/given)
  foreach(side given saved)
    if(side STREQUAL "given")
      set(at ${dir}/given)
    else()
      set(at ${dir})
    endif()
    execute_process(
      COMMAND ${PCR_TOOL} dump ${job_name}.pcr
      WORKING_DIRECTORY ${at}
      INPUT_FILE /dev/null OUTPUT_FILE ${dir}/${side}.json
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "pcr_tool could not read the job (${side}): ${rc}\n${err}")
    endif()
  endforeach()
  string(REPLACE "@@" ";" options "${OPTIONS}")
  execute_process(
    COMMAND ${COMPARE} ${dir}/given.json ${dir}/saved.json ${options}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the saved job differs from what the dialogs changed (${rc}):\n${out}${err}")
  endif()
endif()
