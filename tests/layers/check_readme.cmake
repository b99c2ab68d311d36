# The README's list of the layers against the layer table: every library row
# of KELWICK_LAYERS (passed as LAYERS, rows joined by "|") and the README's
# lines "folder/  what it links" must say the same: the folders in the same
# order, each with the same libraries (in any order, commas or not).
file(READ "${README}" readme)
string(FIND "${readme}" "The layers, each with the libraries it links:" start)
if(start LESS 0)
  message(FATAL_ERROR "${README}: no list of the layers")
endif()
string(SUBSTRING "${readme}" ${start} -1 readme)
string(REGEX MATCH "```\n([^`]*)```" block "${readme}")
string(REGEX REPLACE "\n$" "" block "${CMAKE_MATCH_1}")
string(REPLACE "\n" ";" readme_lines "${block}")
set(listed)
# "folder/ a b c" with the libraries sorted.
function(layer_line folder libraries out)
  separate_arguments(libraries UNIX_COMMAND "${libraries}")
  list(SORT libraries)
  list(JOIN libraries " " libraries)
  string(STRIP "${folder} ${libraries}" line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS readme_lines)
  string(REPLACE "," " " line "${line}")
  string(REPLACE "(none)" "" line "${line}")
  if(line MATCHES "^([a-z_]+/)(.*)$")
    layer_line("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" line)
    list(APPEND listed "${line}")
  endif()
endforeach()

string(REPLACE "|" ";" rows "${LAYERS}")
set(expected)
foreach(row IN LISTS rows)
  if(row MATCHES "^kw_([a-z_]+):(.*)$")
    layer_line("${CMAKE_MATCH_1}/" "${CMAKE_MATCH_2}" line)
    list(APPEND expected "${line}")
  endif()
endforeach()

if(NOT listed STREQUAL expected)
  string(REPLACE ";" "\n  " listed "${listed}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "README.md lists the layers as\n  ${listed}\n"
                      "but KELWICK_LAYERS in CMakeLists.txt says\n  ${expected}")
endif()
