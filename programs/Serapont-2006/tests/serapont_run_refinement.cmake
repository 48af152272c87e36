# A window script of Serapont-2006 that runs the refinement program from the
# Run menu, in a fresh folder with HOME and QUORVANE in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name> -DFAKES=<dir>
#         -DDATA=<.prf file> -DBACKEND=headless|qt -P serapont_run_refinement.cmake
# The folder holds run1.pcr and run1.dat; the recording fakes of FAKES come
# first on PATH and the commands are started for real, so the fake wzq2k
# copies DATA to run1.prf. The program must end with status 0, the fake must
# have received [wzq2k, run1, run1] in the folder, the transcript must name
# the backend and hold no error box, and the snapshot must exist.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/window_script.cmake)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install ${dir}/snapshots)
qv_require_display()
file(WRITE ${dir}/run1.pcr "COMM rutile\n!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n   0   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n")
file(WRITE ${dir}/run1.dat "data\n")
qv_run_window_script(NAME Serapont-2006 DIR ${dir} WORKDIR ${dir}
  ENV GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 GUIKIT_RUNNER=spawn HOME=${dir}/home QUORVANE=${dir}/install "PATH=${FAKES}:$ENV{PATH}" QV_FAKE_LOG=${dir}/fake.log QV_FAKE_PRF=${DATA}
  COMMAND ${PROGRAM})
qv_refuse_error_boxes()
if(NOT EXISTS ${dir}/fake.log)
  message(FATAL_ERROR "the fake refinement program was not run")
endif()
file(STRINGS ${dir}/fake.log calls)
file(REAL_PATH ${dir} real_dir)
set(want "prog=wzq2k;arg=run1;arg=run1;cwd=${real_dir};end")
if(NOT "${calls}" STREQUAL "${want}")
  message(FATAL_ERROR "the fake received '${calls}', not '${want}'")
endif()
if(NOT EXISTS ${dir}/run1.prf OR NOT EXISTS ${dir}/snapshots/run.png)
  message(FATAL_ERROR "no run1.prf or no snapshot run.png")
endif()
