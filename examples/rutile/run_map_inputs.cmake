# Runs the rutile job with the map-program outputs of the final output, each
# in a folder of its own under DIR, from the committed rutile.pcr with the
# items changed (the committed files are never written):
#   fou2   Fou 2: the SHELX file rutile.ins
#   fou3   Fou 3: the Fourier template rutile.inp
#   fou7   Fou 7: the Superflip input rutile.spf and edma.input
#   jdi1   Jdi 1: the magnetic-atoms file rutile1.atm (Ti 2 and O 4 images)
#   cmake -DZQ2K=<zq2k> -DJOB=<examples/rutile> -DDIR=<folder> -P run_map_inputs.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${JOB}/rutile.pcr pcr)
set(out_line "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0")
set(phase_line "   2   0   0 0.0 0.0 0.0   0   0   0   0   0          0.000   0   5   0")
foreach(line "${out_line}" "${phase_line}")
  string(FIND "${pcr}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "rutile.pcr: the line '${line}' is not the expected one")
  endif()
endforeach()

function(run_variant name text)
  set(dir ${DIR}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/rutile.pcr "${text}")
  file(COPY ${JOB}/rutile.dat DESTINATION ${dir})
  execute_process(COMMAND ${ZQ2K} rutile rutile.dat zq2k.log WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc TIMEOUT 600)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: zq2k ended with status ${rc}; see ${dir}/zq2k.log and ${dir}/rutile.out")
  endif()
endfunction()

# The lines `file` must hold, each a regular expression matched whole.
function(expect_lines name file)
  set(path ${DIR}/${name}/${file})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${name}: zq2k left no ${file}")
  endif()
  file(STRINGS ${path} lines)
  foreach(want ${ARGN})
    set(found FALSE)
    foreach(l IN LISTS lines)
      if(l MATCHES "^${want}$")
        set(found TRUE)
        break()
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "${name}: ${file} has no line matching '${want}'")
    endif()
  endforeach()
  message(STATUS "${name}: ${file}")
endfunction()

function(with_fou fou result)
  string(REPLACE "${out_line}" "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   ${fou}   0   0" text "${pcr}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

with_fou(2 text)
run_variant(fou2 "${text}")
expect_lines(fou2 rutile.ins "TITL .*" "CELL   1\\.5000    4\\.5937    4\\.5937    2\\.9587.*" "LATT   1" "SFAC  TI  O" "UNIT    2   4"
             "HKLF 3" "END  ")
file(STRINGS ${DIR}/fou2/rutile.ins ins)
list(FILTER ins INCLUDE REGEX "^SYMM ")
list(LENGTH ins n)
if(NOT n EQUAL 7)
  message(FATAL_ERROR "fou2: rutile.ins has ${n} SYMM lines, not 7")
endif()

with_fou(3 text)
run_variant(fou3 "${text}")
expect_lines(fou3 rutile.inp "Spgr P 42/m n m.*" "Fourier Fobs " "File  fou rutile\\.fou"
             "Form    h k l   A  B  fo " "Atom  Ti +0\\.00000   0\\.00000   0\\.00000   1\\.00000"
             "Atom  O +0\\.30[0-9]+   0\\.30[0-9]+   0\\.00000   1\\.00000" "Scan   5" "End ")

with_fou(7 text)
run_variant(fou7 "${text}")
expect_lines(fou7 rutile.spf "cell     4\\.59.*" "# Space group  P 42/m n m" "composition   Ti2  O4"
             "x  y  z +" "fbegin  rutile\\.fou" "endf")
expect_lines(fou7 edma.input "composition   Ti2  O4" "inputfile superflip\\.xplor" "endsymmetry")

string(REPLACE "${phase_line}" "   2   0   0 0.0 0.0 0.0   0   0   0   0   0          0.000   0   5   1
!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains
   0   1   0   0   0   0  1.0000  0.0000  0.0000  0.0000    1      0      0      0" text "${pcr}")
run_variant(jdi1 "${text}")
expect_lines(jdi1 rutile1.atm "TITLE  Atom coordinates of phase no:  1" "SPGR P 42/m n m.*" "Ti_1 .*" "Ti_2 .*"
             "O_4 .*")
file(STRINGS ${DIR}/jdi1/rutile1.atm atm)
list(LENGTH atm n)
if(NOT n EQUAL 9)
  message(FATAL_ERROR "jdi1: rutile1.atm has ${n} lines, not 3 + 2 + 4")
endif()
