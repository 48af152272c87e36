# One dialog change saved by ViGOL and read back by the refinement
# program's reader:
#   cmake -DPROGRAM=<ViGOL> -DPCR_TOOL=<pcr_tool> -DCOMPARE=<compare_dumps>
#         -DWORK=<scratch> -DFIXTURE=<dir of three.pcr> -DSCRIPT=<case.guikit>
#         "-DOPTIONS=<compare_dumps options>" ["-DCODES=<line>@@<line>..."]
#         -P saved_file.cmake
# The job is copied twice; ViGOL saves one copy unchanged and plays SCRIPT
# on the other, both headless and started without a shell; pcr_tool dumps
# both saved files, and compare_dumps checks that they differ only where
# OPTIONS allow and as they want. Each line of CODES (a regular expression)
# must match a line of `pcr_tool codes` of the changed file and none of the
# base file's.
cmake_minimum_required(VERSION 3.25)
get_filename_component(case ${SCRIPT} NAME_WE)
set(dir ${WORK}/${case})
file(REMOVE_RECURSE ${dir})
file(WRITE ${dir}/unchanged.guikit "command 40008\ncommand 40005\n")
file(GLOB job_files ${FIXTURE}/three*)
foreach(side base changed)
  file(MAKE_DIRECTORY ${dir}/${side}/home ${dir}/${side}/install)
  file(COPY ${job_files} DESTINATION ${dir}/${side})
  if(side STREQUAL "base")
    set(script ${dir}/unchanged.guikit)
  else()
    set(script ${SCRIPT})
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env GUIKIT_BACKEND=headless GUIKIT_SCRIPT=${script}
            GUIKIT_TRANSCRIPT=${dir}/${side}/transcript.txt GUIKIT_SCREEN=1280x1024
            HOME=${dir}/${side}/home QUORVANE=${dir}/${side}/install ${PROGRAM} three.pcr
    WORKING_DIRECTORY ${dir}/${side}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ViGOL (${side}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
  endif()
  execute_process(
    COMMAND ${PCR_TOOL} dump three.pcr
    WORKING_DIRECTORY ${dir}/${side}
    INPUT_FILE /dev/null OUTPUT_FILE ${dir}/${side}.json
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pcr_tool could not read the file saved (${side}): ${rc}\n${err}")
  endif()
endforeach()
string(REPLACE "@@" ";" options "${OPTIONS}")
execute_process(
  COMMAND ${COMPARE} ${dir}/base.json ${dir}/changed.json ${options}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the saved file differs from what the dialog changed (${rc}):\n${out}${err}")
endif()
if(DEFINED CODES AND NOT CODES STREQUAL "")
  foreach(side base changed)
    execute_process(
      COMMAND ${PCR_TOOL} codes three.pcr
      WORKING_DIRECTORY ${dir}/${side}
      INPUT_FILE /dev/null OUTPUT_VARIABLE codes_${side}
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "pcr_tool codes could not read the file saved (${side}): ${rc}\n${err}")
    endif()
  endforeach()
  string(REPLACE "@@" ";" code_lines "${CODES}")
  foreach(line IN LISTS code_lines)
    if(NOT codes_changed MATCHES "${line}")
      message(FATAL_ERROR "pcr_tool codes of the saved file has no line '${line}':\n${codes_changed}")
    endif()
    if(codes_base MATCHES "${line}")
      message(FATAL_ERROR "pcr_tool codes of the job saved unchanged already has '${line}'")
    endif()
  endforeach()
endif()
