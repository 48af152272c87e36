# Runs VenoKal on the example in a fresh folder and compares its three
# outputs with the expected ones, and its R-internal with cctbx's value.
#   -DVENOKAL=<program> -DJOB=<this folder> -DDIR=<scratch folder> [-DR_INT=<value>]
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${JOB}/coso4.red ${JOB}/coso4.col DESTINATION ${DIR})
execute_process(COMMAND ${VENOKAL} coso4 WORKING_DIRECTORY ${DIR} INPUT_FILE /dev/null
                RESULT_VARIABLE rc OUTPUT_VARIABLE console)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "VenoKal ended with status ${rc}:\n${console}")
endif()
foreach(ext out int rej)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/coso4.${ext} ${JOB}/expected/coso4.${ext}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "coso4.${ext} differs from ${JOB}/expected/coso4.${ext}")
  endif()
endforeach()
file(READ ${JOB}/expected/r_internal.txt r_int)
string(STRIP "${r_int}" r_int)
if(DEFINED R_INT)  # a reference given on the command line, to see the check fail
  set(r_int ${R_INT})
endif()
file(STRINGS ${DIR}/coso4.out line REGEX "R-internal for equivalent reflections")
string(REGEX REPLACE ".*: *" "" listed "${line}")
if(NOT listed STREQUAL r_int)
  message(FATAL_ERROR "R-internal ${listed} against cctbx's ${r_int}")
endif()
