# Runs the structure-search job once per seed, each in a folder of its own:
#   cmake -DTREVALON=<Trevalon> -DSRC=<this folder> -DDIR=<run folder> -DRUNS=<n> -P run_structure_search.cmake
# Folder DIR/seedNN receives zso.hkl and zso.cfl with "SEEDVAL  NN"; Trevalon
# runs there by argument vector, its final wait answered by the end of input.
# The committed files are never written.
cmake_minimum_required(VERSION 3.25)
file(READ ${SRC}/zso.cfl job)
foreach(seed RANGE 1 ${RUNS})
  if(seed LESS 10)
    set(dir ${DIR}/seed0${seed})
  else()
    set(dir ${DIR}/seed${seed})
  endif()
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${SRC}/zso.hkl DESTINATION ${dir})
  string(REGEX REPLACE "SEEDVAL  [0-9]+" "SEEDVAL  ${seed}" seeded "${job}")
  file(WRITE ${dir}/zso.cfl "${seeded}")
  execute_process(COMMAND ${TREVALON} zso WORKING_DIRECTORY ${dir} INPUT_FILE /dev/null
                  OUTPUT_FILE ${dir}/console.txt ERROR_FILE ${dir}/console.txt RESULT_VARIABLE rc TIMEOUT 600)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Trevalon ended with status ${rc} for seed ${seed}; see ${dir}/console.txt")
  endif()
  foreach(f zso.out zso_sol.cfl zso_gen.cif zso.vesta)
    if(NOT EXISTS ${dir}/${f})
      message(FATAL_ERROR "Trevalon left no ${f} in ${dir}")
    endif()
  endforeach()
endforeach()
