# Runs as a test: each manual page of PAGES renders at 80 columns with man's
# warnings on, and none is given. Skipped on a machine without man (man-db).
cmake_minimum_required(VERSION 3.20)
if(NOT MAN)
  message("SKIPPED: man is not installed, the manual pages are not rendered")
  return()
endif()

foreach(page IN LISTS PAGES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LANG=C.UTF-8 "${MAN}" --warnings -l "${page}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE warnings)
  if(NOT code EQUAL 0 OR NOT warnings STREQUAL "" OR output STREQUAL "")
    message(SEND_ERROR "${page}: exit ${code}, warnings:\n${warnings}")
  endif()
endforeach()
