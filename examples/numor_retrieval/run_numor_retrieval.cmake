# Runs the shipped Pul_Varo on the example in a fresh folder and checks it:
#   cmake -DPUL_VARO=<program> -DCHECK=<checker> -DDATA=<data folder> -DDIR=<run folder> -P run_numor_retrieval.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${DATA}/store ${DATA}/y8r.cal ${DATA}/y5r.cal ${DATA}/run.inp DESTINATION ${DIR})
execute_process(COMMAND ${PUL_VARO} -fil run.inp WORKING_DIRECTORY ${DIR} INPUT_FILE ${DATA}/answers.txt
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Pul_Varo ended with status ${rc}\n${out}\n${err}")
endif()
execute_process(COMMAND ${CHECK} ${DIR} ${DATA}/expected.txt RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the example's checks failed:\n${err}")
endif()
