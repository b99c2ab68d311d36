# Runs as a test: the include lines of every library's folder, read as text,
# against the layer table (LAYERS, rows joined by "|"). A header of another
# folder is included as "<folder>/<name>.h" and only from a folder whose row
# names it; a path that climbs out ("../") is never used. This holds what the
# include paths cannot: a header the folder's own sources never compile, and
# a path relative to the file.
cmake_minimum_required(VERSION 3.20)  # IN_LIST
string(REPLACE "|" ";" rows "${LAYERS}")
set(folders)
foreach(row IN LISTS rows)
  if(row MATCHES "^kw_([a-z_]+):")
    list(APPEND folders ${CMAKE_MATCH_1})
  endif()
endforeach()

foreach(row IN LISTS rows)
  if(NOT row MATCHES "^kw_([a-z_]+):(.*)$")
    continue()  # a program: its main.cpp is held by its library's row
  endif()
  set(folder ${CMAKE_MATCH_1})
  string(REGEX REPLACE "[()]" "" allowed "${CMAKE_MATCH_2}")
  separate_arguments(allowed UNIX_COMMAND "${allowed}")
  file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
      if(path MATCHES "\\.\\./")
        message(SEND_ERROR "${folder}/: ${file} includes \"${path}\": a path out of its folder")
      elseif(path MATCHES "^([a-z_]+)/")
        set(used ${CMAKE_MATCH_1})
        if(used IN_LIST folders AND NOT used STREQUAL folder AND NOT used IN_LIST allowed)
          message(SEND_ERROR "${folder}/: ${file} includes \"${path}\", "
                             "of a library its row of KELWICK_LAYERS does not name")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
