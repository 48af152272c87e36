# One window script of zq_studio in a fresh folder with HOME and QUORVANE in
# it, on a scene file copied there:
#   cmake -DPROGRAM=<zq_studio> -DWORK=<scratch> -DSCRIPT=<file> -DCASE=<name>
#         -DBACKEND=headless|qt [-DSCENE=<file.kvs>] [-DARGUMENT=<name>]
#         [-DRENDER=<viewer3d_render_scene> -DCOMPARE=<ImageMagick compare>]
#         [-DUNCHANGED=ON] [-DEXPECT_FILE=<name> -DEXPECT_FILE_TEXT=<text>]
#         -P zq_studio_script.cmake
# With UNCHANGED the copy of the scene file must end byte for byte as
# SCENE; with EXPECT_FILE the program must have written that file in the
# folder, holding EXPECT_FILE_TEXT.
# The program is started without a shell and must end with status 0, its
# transcript naming the backend. With RENDER the view's snapshot (view.png)
# is compared with the off-screen Mesa picture of the same scene at the same
# size: their mean absolute difference must stay under 2/255 (exit 77, a
# skip, without ImageMagick's compare). A picture.png the script exports
# must be a 600 x 480 picture.
cmake_minimum_required(VERSION 3.25)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/install)
if(BACKEND STREQUAL "qt" AND "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "no X server for the display test: run it under xvfb-run (packages xvfb and xauth)")
endif()
set(argument "")
if(SCENE)
  get_filename_component(name ${SCENE} NAME)
  file(COPY ${SCENE} DESTINATION ${dir})
  set(argument ${name})
endif()
if(ARGUMENT)
  set(argument ${ARGUMENT})
endif()
set(env GUIKIT_BACKEND=${BACKEND} GUIKIT_SCRIPT=${SCRIPT} GUIKIT_TRANSCRIPT=${dir}/transcript.txt
        GUIKIT_SNAPSHOT_DIR=${dir} GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM} ${argument}
                WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq_studio (${BACKEND}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
endif()
file(STRINGS ${dir}/transcript.txt lines)
list(GET lines 0 first)
if(NOT first STREQUAL "backend ${BACKEND}")
  message(FATAL_ERROR "the transcript begins with '${first}', not 'backend ${BACKEND}'")
endif()
# A text the transcript must hold, as given.
if(EXPECT_TEXT)
  file(READ ${dir}/transcript.txt whole)
  string(FIND "${whole}" "${EXPECT_TEXT}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the transcript does not hold '${EXPECT_TEXT}'")
  endif()
endif()
if(UNCHANGED)
  file(SHA256 ${SCENE} want)
  file(SHA256 ${dir}/${name} got)
  if(NOT want STREQUAL got)
    file(READ ${dir}/${name} now)
    message(FATAL_ERROR "${name} was changed by the program; it now reads:\n${now}")
  endif()
endif()
if(EXPECT_FILE)
  if(NOT EXISTS ${dir}/${EXPECT_FILE})
    message(FATAL_ERROR "the program wrote no ${EXPECT_FILE}")
  endif()
  file(READ ${dir}/${EXPECT_FILE} written)
  string(FIND "${written}" "${EXPECT_FILE_TEXT}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${EXPECT_FILE} does not hold '${EXPECT_FILE_TEXT}'; it reads:\n${written}")
  endif()
endif()
if(EXISTS ${dir}/picture.png)
  file(READ ${dir}/picture.png head LIMIT 24 HEX)
  string(SUBSTRING ${head} 32 16 size)
  if(NOT size STREQUAL "00000258000001e0")
    message(FATAL_ERROR "the exported picture is not 600 x 480 (header ${head})")
  endif()
endif()
if(RENDER)
  if(NOT COMPARE)
    message(STATUS "ImageMagick's compare not found (package imagemagick): skipped")
    return()
  endif()
  execute_process(COMMAND ${RENDER} ${dir}/${argument} ${dir}/view.png ${dir}/mesa.png
                  WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the off-screen picture failed: ${err}")
  endif()
  execute_process(COMMAND ${COMPARE} -metric MAE ${dir}/view.png ${dir}/mesa.png null:
                  RESULT_VARIABLE rc ERROR_VARIABLE metric)
  string(REGEX MATCH "\\(([0-9.e+-]+)\\)" found "${metric}")
  if(NOT found)
    message(FATAL_ERROR "compare gave no metric: ${metric}")
  endif()
  set(mae ${CMAKE_MATCH_1})
  # 2/255 = 0.00784: CMake compares reals as texts of numbers with math(EXPR) only for integers.
  execute_process(COMMAND /usr/bin/python3 -c "import sys; sys.exit(0 if float('${mae}') < 2/255 else 1)"
                  RESULT_VARIABLE within)
  message(STATUS "mean absolute difference of the view and the off-screen picture: ${mae}")
  if(NOT within EQUAL 0)
    message(FATAL_ERROR "the view differs from the off-screen picture by ${mae} (2/255 allowed)")
  endif()
endif()
