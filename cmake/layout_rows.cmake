# One row of the layout file that qv_write_layout() writes, for the layout
# checks: "<folder> <name> <links, comma-separated, or -> <namespaces,
# comma-separated>". Sets row_folder, row_name, row_links (a list) and
# row_namespaces (a list, <name> when the row has none); row_folder is empty
# for a blank row.
macro(qv_layout_row row)
  string(REPLACE " " ";" row_parts "${row}")
  list(LENGTH row_parts row_n)
  set(row_folder "")
  set(row_name "")
  set(row_links "")
  set(row_namespaces "")
  if(row_n GREATER 1)
    list(GET row_parts 0 row_folder)
    list(GET row_parts 1 row_name)
    set(row_namespaces ${row_name})
  endif()
  if(row_n GREATER 2)
    list(GET row_parts 2 row_links)
    string(REPLACE "," ";" row_links "${row_links}")
    if(row_links STREQUAL "-")
      set(row_links "")
    endif()
  endif()
  if(row_n GREATER 3)
    list(GET row_parts 3 row_namespaces)
    string(REPLACE "," ";" row_namespaces "${row_namespaces}")
  endif()
endmacro()
