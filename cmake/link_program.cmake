# The program FROM made available as TO (the build's bin/ folder): a hard
# link, so the program started from there finds its peers beside it and the
# test build's programs take no second copy of their disk; a copy where the
# file system cannot link. An older TO is replaced.
if(NOT FROM OR NOT TO)
  message(FATAL_ERROR "link_program.cmake: FROM and TO are required")
endif()
get_filename_component(dir ${TO} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(REMOVE ${TO})
file(CREATE_LINK ${FROM} ${TO} RESULT failed COPY_ON_ERROR)
if(failed)
  message(FATAL_ERROR "${TO}: the program ${FROM} could not be linked or copied there: ${failed}")
endif()
