# Runs the Laue example in a folder of its own:
#   cmake -DZQ2K=<zq2k> -DSRC=<examples/laue> -DDIR=<run folder> -P run_laue.cmake
# The folder is emptied of the job's files of an earlier run, the control
# file and the two intensity files are copied into it, and zq2k runs there
# (no shell) as `zq2k laue laue_1.int laue.log`. The committed files are
# never written.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${DIR})
file(GLOB old ${DIR}/laue.* ${DIR}/laue_*.* ${DIR}/laue1.* ${DIR}/correction_file.inf ${DIR}/exp_wavelength_histogram.dat)
if(old)
  file(REMOVE ${old})
endif()
file(COPY ${SRC}/laue.pcr ${SRC}/laue_1.int ${SRC}/laue_2.int DESTINATION ${DIR})
execute_process(COMMAND ${ZQ2K} laue laue_1.int laue.log WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq2k ended with status ${rc}; see ${DIR}/laue.log and ${DIR}/laue.out")
endif()
foreach(f laue.out laue.sum laue.prf laue.pcr correction_file.inf exp_wavelength_histogram.dat)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "zq2k left no ${f} in ${DIR}")
  endif()
endforeach()
