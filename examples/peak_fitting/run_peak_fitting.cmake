# The shipped peak-fitting example: Serapont-2006 plays fit_clean.guikit
# headless on clean.xy in a fresh folder (HOME and QUORVANE there), then
# check_peak_fit.py reads what the fit wrote against the pattern's truth.
#   cmake -DPROGRAM=<Serapont-2006> -DPYTHON=<python3> -DEXAMPLE=<this folder> -DDIR=<scratch> -P run_peak_fitting.cmake
cmake_minimum_required(VERSION 3.25)
set(BACKEND headless)
set(SCRIPT ${EXAMPLE}/fit_clean.guikit)
include(${EXAMPLE}/../../cmake/window_script.cmake)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/home ${DIR}/install)
file(COPY ${EXAMPLE}/clean.xy DESTINATION ${DIR})
qv_run_window_script(NAME Serapont-2006 DIR ${DIR} WORKDIR ${DIR}
  ENV HOME=${DIR}/home QUORVANE=${DIR}/install
  COMMAND ${PROGRAM} clean.xy)
qv_refuse_error_boxes()
execute_process(COMMAND ${PYTHON} ${EXAMPLE}/check_peak_fit.py ${DIR} ${EXAMPLE}/truth.txt
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "check_peak_fit.py: ${err}")
endif()
