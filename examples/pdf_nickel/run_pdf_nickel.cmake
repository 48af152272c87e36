# Runs the nickel example in a folder of its own and checks it:
#   cmake -DKELMORA=<Kelmora> -DCHECK=<check_pdf_nickel> -DSRC=<example folder> -DDIR=<run folder> -P run_pdf_nickel.cmake
# The committed job and data are copied in, Kelmora runs there (no shell) as
# `Kelmora ni` with one empty line on its input, and must end with status 0.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${SRC}/ni.cfl ${SRC}/ni.gr DESTINATION ${DIR})
file(WRITE ${DIR}/enter.txt "\n")
execute_process(COMMAND ${KELMORA} ni WORKING_DIRECTORY ${DIR} INPUT_FILE ${DIR}/enter.txt
                OUTPUT_FILE ${DIR}/console.txt RESULT_VARIABLE rc TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Kelmora ended with status ${rc}; see ${DIR}/console.txt and ${DIR}/ni_pdf.out")
endif()
foreach(f ni_pdf.out ni.prf ni.cif ni.vesta ni_new.cfl)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "Kelmora left no ${f} in ${DIR}")
  endif()
endforeach()
execute_process(COMMAND ${CHECK} ${DIR} ${SRC} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the nickel example does not meet its checks")
endif()
