# Checks that every compile command of the build keeps floating-point results
# independent of the optimiser: -ffp-contract=off present, no fast-math.
# Run as: cmake -DCOMMANDS=<build>/compile_commands.json -P check_build_flags.cmake
file(READ ${COMMANDS} text)
# A command may hold escaped quotes (-DNAME=\"value\").
string(REGEX MATCHALL "\"command\": \"([^\"\\]|\\\\.)*\"" commands "${text}")
list(LENGTH commands n)
if(n EQUAL 0)
  message(FATAL_ERROR "no compile commands in ${COMMANDS}")
endif()
foreach(c IN LISTS commands)
  if(NOT c MATCHES "-ffp-contract=off")
    message(FATAL_ERROR "compile command without -ffp-contract=off: ${c}")
  endif()
  if(c MATCHES "fast-math|-Ofast")
    message(FATAL_ERROR "compile command with fast-math: ${c}")
  endif()
endforeach()
message(STATUS "${n} compile commands keep -ffp-contract=off and no fast-math")
