# The automatic path on simulated laboratory patterns (lab/, made by
# make_lab_family.py): the first laboratory three, and the later kinds (a
# strong narrow peak, a high background in neutron-like steps, a dense
# pattern of 45 peaks, shoulders beside peaks four times higher), each also
# in other units without sigmas. Serapont-2006 plays fit_clean.guikit
# headless on each in a fresh folder, which must end on the box of a sound
# fit; the refined job file it wrote is then loaded again (Profile fitting >
# Enable, Load PIK file, up to the fitting dialog) with no error box;
# check_lab_fit.py compares the fit's weighted sum of squares with fityk's
# minimum from the true peaks and holds, against the truth, the window over
# every true peak, every peak above 5 deviations found, no area of 0 or
# less and no background point inside a true peak's extent. On a pattern of
# background and noise only, no peak is found and no fit started.
cmake_minimum_required(VERSION 3.25)
set(BACKEND headless)
include(${EXAMPLE}/../../cmake/window_script.cmake)
file(REMOVE_RECURSE ${DIR})
foreach(name lab_six lab_fine_step lab_coarse lab_strong_narrow lab_high_background lab_dense lab_shoulder
             lab_strong_narrow_units lab_high_background_units lab_dense_units lab_shoulder_units)
  set(case ${DIR}/${name})
  file(MAKE_DIRECTORY ${case}/home ${case}/install)
  file(COPY ${EXAMPLE}/lab/${name}.xy DESTINATION ${case})
  set(SCRIPT ${EXAMPLE}/fit_clean.guikit)
  qv_run_window_script(NAME Serapont-2006 DIR ${case} WORKDIR ${case}
    ENV HOME=${case}/home QUORVANE=${case}/install
    COMMAND ${PROGRAM} ${name}.xy)
  qv_refuse_error_boxes()
  file(GLOB piks RELATIVE ${case} ${case}/${name}-*.pik)
  list(LENGTH piks n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "${name}: expected one refined job file, found '${piks}'")
  endif()
  file(WRITE ${case}/load_pik.guikit
       "expect-box \"Loading preferences file\"\nanswer-box ok\ncommand 40095\ncommand 40224\nanswer-file \"${piks}\"\n"
       "expect-shown 170\npress 170 2\ncommand 40005\n")
  set(SCRIPT ${case}/load_pik.guikit)
  qv_run_window_script(NAME Serapont-2006 DIR ${case} WORKDIR ${case}
    ENV HOME=${case}/home QUORVANE=${case}/install
    COMMAND ${PROGRAM} ${name}.xy)
  qv_refuse_error_boxes()
  execute_process(COMMAND ${PYTHON} ${EXAMPLE}/check_lab_fit.py ${case} ${EXAMPLE}/lab/fityk_${name}.txt
                          ${EXAMPLE}/lab/${name}_truth.txt
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${name}: ${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "check_lab_fit.py ${name}: ${err}")
  endif()
endforeach()

# A pattern of background and noise only: no peak found, no fit started
# (no result box, no fitted curve).
set(case ${DIR}/lab_noise_only)
file(MAKE_DIRECTORY ${case}/home ${case}/install)
file(COPY ${EXAMPLE}/lab/lab_noise_only.xy DESTINATION ${case})
set(SCRIPT ${EXAMPLE}/no_peak.guikit)
qv_run_window_script(NAME Serapont-2006 DIR ${case} WORKDIR ${case}
  ENV HOME=${case}/home QUORVANE=${case}/install
  COMMAND ${PROGRAM} lab_noise_only.xy)
foreach(line IN LISTS lines)
  if(line MATCHES "^box \"(Information|Warning) Message\"")
    message(FATAL_ERROR "lab_noise_only: the transcript holds: ${line}")
  endif()
endforeach()
if(EXISTS ${case}/LM_fit.xy OR EXISTS ${case}/peak.aps)
  message(FATAL_ERROR "lab_noise_only: a fit or a peak list was written")
endif()
