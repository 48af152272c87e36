# Runs the rutile job once per pattern output of the final output, each in a
# folder of its own under DIR, from the committed rutile.pcr with the items
# of that output changed (the committed files are never written):
#   prf7   Prf 7: the Grace project rutile.agr
#   prf2   Prf 2: the IGOR text file under the profile-file name rutile.prf
#   prf5   Prf 5 and prf4 Prf 4: the plot-file pair rutile.pl1, rutile.pl2
#   mic    Ipr 1, Res 1 (rutile.irf: the truth's U V W as the instrument),
#          Npr 7, |Jvi| 5, the sample's U = 0.02 and Y = 0.05 fixed: the
#          pattern blocks in rutile.out, rutile1.mic, the size and strain
#          files with their diagrams; then CHECK (check_pattern_outputs)
#          holds the .mic and .siz values to Scherrer's size and the
#          Gaussian strain of U.
#   cmake -DZQ2K=<zq2k> -DCHECK=<check_pattern_outputs> -DJOB=<examples/rutile> -DDIR=<folder>
#         -P run_pattern_outputs.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${JOB}/rutile.pcr pcr)
set(out_line "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0")
string(FIND "${pcr}" "${out_line}" at)
if(at LESS 0)
  message(FATAL_ERROR "rutile.pcr: the output-switch line is not the expected one")
endif()

function(run_variant name text files)
  set(dir ${DIR}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/rutile.pcr "${text}")
  file(COPY ${JOB}/rutile.dat DESTINATION ${dir})
  if(name STREQUAL "mic")
    file(WRITE ${dir}/rutile.irf "Rutile: the instrument's widths, U V W X Y Z\n  0.0800 -0.1500  0.1000  0.0000  0.0000  0.0000\n")
  endif()
  execute_process(COMMAND ${ZQ2K} rutile rutile.dat zq2k.log WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc TIMEOUT 600)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: zq2k ended with status ${rc}; see ${dir}/zq2k.log and ${dir}/rutile.out")
  endif()
  foreach(f ${files})
    if(NOT EXISTS ${dir}/${f})
      message(FATAL_ERROR "${name}: zq2k left no ${f} in ${dir}")
    endif()
  endforeach()
  message(STATUS "${name}: ${files}")
endfunction()

foreach(prf 7 2 5 4)
  string(REPLACE "${out_line}" "   0   0   1   0   1   0   0   0   0   ${prf}  10   0   0   0   0   0   0" text "${pcr}")
  if(prf EQUAL 7)
    run_variant(prf7 "${text}" "rutile.agr")
  elseif(prf EQUAL 2)
    run_variant(prf2 "${text}" "rutile.prf")
    file(STRINGS ${DIR}/prf2/rutile.prf first LIMIT_COUNT 1)
    if(NOT first STREQUAL "IGOR")
      message(FATAL_ERROR "prf2: rutile.prf is not an IGOR text file")
    endif()
  else()
    run_variant(prf${prf} "${text}" "rutile.pl1;rutile.pl2")
  endif()
endforeach()

# The microstructure job.
set(text "${pcr}")
foreach(pair
    "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0|   1   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0"
    "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0|   1   7   1   0   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0\nrutile.irf"
    "0.000   0   5   0|0.000   0   7   1\n  -5   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000   0   0   0   0"
    "   0.1120  -0.0900   0.1350   0.0000   0.0000   0.0000   0.0000    0\n    71.00    81.00    91.00|   0.0200   0.0000   0.0000   0.0000   0.0500   0.0000   0.0000    0\n     0.00     0.00     0.00"
    "      14    !Number of refined parameters|      10    !Number of refined parameters"
    # Shape1 has no part in Npr 7; the codes after it renumbered without a
    # hole.
    "    51.00    61.00     0.00|    51.00     0.00     0.00"
    "   101.00   101.00   111.00|    61.00    61.00    71.00"
    "     0.00     0.00     0.00   131.00|     0.00     0.00     0.00    91.00"
    "   121.00   121.00     0.00   141.00|    81.00    81.00     0.00   101.00")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(FIND "${text}" "${from}" at)
  if(at LESS 0)
    message(FATAL_ERROR "rutile.pcr: no '${from}' to change")
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
endforeach()
run_variant(mic "${text}"
            "rutile1.mic;rutile_size_1.siz;rutile_strain_1.str;rutile_size_1.bin;rutile_size_1.vts;rutile_size_1.ggrid;rutile_strain_1.bin;rutile_strain_1.vts;rutile_strain_1.ggrid")
file(STRINGS ${DIR}/mic/rutile.out blocks REGEX "^1 2THETA   YOBS    YCALC VARIANCE ")
list(LENGTH blocks nblocks)
if(NOT nblocks EQUAL 12)
  message(FATAL_ERROR "mic: ${nblocks} pattern-block headers in rutile.out, not 12 (2801 points: 11 blocks and a partial one)")
endif()
execute_process(COMMAND ${CHECK} ${DIR}/mic 1.5 0.05 0.02 RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mic: the .mic or .siz values are not Scherrer's size and U's strain (status ${rc})")
endif()
