# The project symbols of the built libraries, checked against what CMake links.
#
#   cmake -DLAYOUT=<build>/layout.txt -DARCHIVES=<build>/layout_archives.txt
#         -DNM=<nm> -DBUILD=<build> -P check_symbols.cmake
#
# LAYOUT is written by qv_write_layout() (one line a library folder:
# "<folder> <name> <linked project libraries> <namespaces>"), ARCHIVES by
# qv_write_layout() at generation time (one line a static library:
# "<name> <archive>"). Only symbols of the project (mangled names inside
# namespace qv) are looked at. The check fails when
#   - a library has an undefined project symbol that no library defines
#     (it is left to the program or a test to supply), or that only libraries
#     its target does not link, directly or through the libraries it links,
#     define (a call up the stages that the link order hides);
#   - two libraries both give a strong definition of one symbol;
#   - an object of a program or a test (anything built outside a qv_
#     library) gives a strong definition of a symbol a library defines: a
#     stage replaced by a second definition instead of through its table.
# The archives and objects are read with one nm call each (POSIX output with
# file names, external symbols only); names with blanks are not supported.
cmake_minimum_required(VERSION 3.25)

foreach(v LAYOUT ARCHIVES NM BUILD)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "check_symbols.cmake: -D${v}=... is required")
  endif()
endforeach()
find_program(CXXFILT NAMES c++filt)

set(failures 0)
macro(fault text)
  message("SYMBOLS: ${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# The readable form of a mangled name, for the messages.
function(demangle sym out)
  set(text ${sym})
  if(CXXFILT)
    execute_process(COMMAND ${CXXFILT} ${sym} OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# What each library links.
include(${CMAKE_CURRENT_LIST_DIR}/layout_rows.cmake)
file(STRINGS ${LAYOUT} rows)
set(names "")
foreach(row IN LISTS rows)
  qv_layout_row("${row}")
  if(row_folder STREQUAL "")
    continue()
  endif()
  list(APPEND names ${row_name})
  set(folder_of_${row_name} ${row_folder})
  set(links_of_${row_name} ${row_links})
endforeach()

# Everything a library reaches through its links (itself included).
foreach(name IN LISTS names)
  set(reach ${name})
  set(todo ${links_of_${name}})
  while(todo)
    list(POP_FRONT todo next)
    list(FIND reach ${next} at)
    if(at GREATER_EQUAL 0)
      continue()
    endif()
    list(APPEND reach ${next})
    list(APPEND todo ${links_of_${next}})
  endwhile()
  set(reach_of_${name} ${reach})
endforeach()

# The archives, and which archive is which library.
file(STRINGS ${ARCHIVES} archive_rows)
set(archives "")
foreach(row IN LISTS archive_rows)
  string(REPLACE " " ";" parts "${row}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  if(NOT EXISTS ${path})
    message("SYMBOLS: ${path} is not built; build every target before this check")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  list(APPEND archives ${path})
  set(lib_of_${path} ${name})
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} symbol fault(s)")
endif()

# One line a symbol: "<file>[<member>]: <name> <type> ...". Project symbols
# are the mangled names inside namespace qv: _ZN2qv..., _ZNK2qv...,
# _ZTWN2qv..., _ZGVN2qv..., _ZZN2qv...
set(qv_symbol "_Z[A-Z]*N[rVKO]*2qv[A-Za-z0-9_.]*")
set(nm_out ${BUILD}/layout_symbols_archives.txt)
execute_process(COMMAND ${NM} -A -P -g ${archives} OUTPUT_FILE ${nm_out} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "check_symbols.cmake: ${NM} failed on the archives (${rc})")
endif()
file(STRINGS ${nm_out} lines REGEX "^[^ ]+\\[[^]]+\\]: ${qv_symbol} [A-Za-z] ")

set(all_defined "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^ []+)\\[[^]]+\\]: (${qv_symbol}) ([A-Za-z]) ")
    continue()
  endif()
  set(lib ${lib_of_${CMAKE_MATCH_1}})
  set(sym ${CMAKE_MATCH_2})
  set(type ${CMAKE_MATCH_3})
  if(type STREQUAL "U")
    list(APPEND needs_of_${lib} ${sym})
  elseif(type MATCHES "^[TDBRGS]$")
    list(APPEND strong_${sym} ${lib})
    list(APPEND defs_${sym} ${lib})
    list(APPEND all_defined ${sym})
  elseif(type MATCHES "^[WVu]$")
    list(APPEND defs_${sym} ${lib})
  endif()
endforeach()

# Every undefined project symbol of a library is defined by a library it reaches.
foreach(name IN LISTS names)
  if(NOT DEFINED needs_of_${name})
    continue()
  endif()
  set(needs ${needs_of_${name}})
  list(REMOVE_DUPLICATES needs)
  foreach(sym IN LISTS needs)
    set(owners ${defs_${sym}})
    list(REMOVE_DUPLICATES owners)
    list(FIND owners ${name} own)
    if(own GREATER_EQUAL 0)
      continue()
    endif()
    set(reached FALSE)
    foreach(o IN LISTS owners)
      list(FIND reach_of_${name} ${o} at)
      if(at GREATER_EQUAL 0)
        set(reached TRUE)
        break()
      endif()
    endforeach()
    if(reached)
      continue()
    endif()
    demangle(${sym} readable)
    if(NOT owners)
      fault("qv_${name} (${folder_of_${name}}) calls ${readable}, which no library defines")
    else()
      list(JOIN owners ", qv_" shown)
      fault("qv_${name} (${folder_of_${name}}) calls ${readable}, defined only in qv_${shown}, which qv_${name} does not link")
    endif()
  endforeach()
endforeach()

# One strong definition a symbol across the libraries.
list(REMOVE_DUPLICATES all_defined)
foreach(sym IN LISTS all_defined)
  set(owners ${strong_${sym}})
  list(REMOVE_DUPLICATES owners)
  list(LENGTH owners n)
  if(n GREATER 1)
    demangle(${sym} readable)
    list(JOIN owners " and qv_" shown)
    fault("${readable} is defined in qv_${shown}")
  endif()
endforeach()

# Objects built outside the libraries (programs, tests, fuzz targets, object
# libraries of test recorders) define no symbol that a library defines.
file(GLOB_RECURSE objects LIST_DIRECTORIES false ${BUILD}/*.o)
set(outside "")
foreach(o IN LISTS objects)
  if(NOT o MATCHES "/CMakeFiles/qv_[A-Za-z0-9_]+\\.dir/" AND o MATCHES "/CMakeFiles/")
    list(APPEND outside ${o})
  endif()
endforeach()
if(outside)
  set(nm_obj ${BUILD}/layout_symbols_objects.txt)
  execute_process(COMMAND ${NM} -A -P -g --defined-only ${outside} OUTPUT_FILE ${nm_obj} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "check_symbols.cmake: ${NM} failed on the objects (${rc})")
  endif()
  file(STRINGS ${nm_obj} lines REGEX "^[^ ]+: ${qv_symbol} [TDBRGS] ")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^ ]+): (${qv_symbol}) ")
      continue()
    endif()
    set(obj ${CMAKE_MATCH_1})
    set(sym ${CMAKE_MATCH_2})
    if(DEFINED strong_${sym})
      set(owners ${strong_${sym}})
      list(REMOVE_DUPLICATES owners)
      list(JOIN owners ", qv_" shown)
      file(RELATIVE_PATH shown_obj ${BUILD} ${obj})
      demangle(${sym} readable)
      fault("${shown_obj} defines ${readable}, which qv_${shown} defines too: programs link a library's routines, and tests replace a stage through its table, never by a second definition")
    endif()
  endforeach()
endif()

list(LENGTH archives n_archives)
list(LENGTH outside n_objects)
message("Checked the project symbols of ${n_archives} libraries and ${n_objects} objects outside them")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} symbol fault(s)")
endif()
