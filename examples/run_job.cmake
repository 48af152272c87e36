# Runs one job of an example in a folder of its own:
#   cmake -DZQ2K=<zq2k> -DPCR=<control file> -DDATA=<data file> -DDIR=<run folder> -P run_job.cmake
# The folder is emptied of the job's files of an earlier run, the committed
# control and data files are copied into it, and zq2k runs there (no shell)
# as `zq2k <code> <data file> <code>.log`. The committed files are never
# written.
cmake_minimum_required(VERSION 3.25)
get_filename_component(code ${PCR} NAME_WE)
get_filename_component(data ${DATA} NAME)
file(MAKE_DIRECTORY ${DIR})
file(GLOB old ${DIR}/${code}.* ${DIR}/${code}_*.*)
if(old)
  file(REMOVE ${old})
endif()
file(COPY ${PCR} ${DATA} DESTINATION ${DIR})
execute_process(COMMAND ${ZQ2K} ${code} ${data} ${code}.log WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq2k ended with status ${rc}; see ${DIR}/${code}.log and ${DIR}/${code}.out")
endif()
foreach(f ${code}.out ${code}.prf ${code}.pcr)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "zq2k left no ${f} in ${DIR}")
  endif()
endforeach()
