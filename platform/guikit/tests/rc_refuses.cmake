# Runs the build-time resource step on a malformed file: it must exit 1 and
# print "<file>:<line>: <what>".
#   cmake -DRC=<guikit_rc> -DFILE=<file.kitrc> -DWANT=<message> -P rc_refuses.cmake
execute_process(COMMAND ${RC} --check ${FILE} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "guikit_rc exited ${rc}, not 1: ${err}${out}")
endif()
string(FIND "${err}" "${WANT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "guikit_rc said '${err}', not '${WANT}'")
endif()
