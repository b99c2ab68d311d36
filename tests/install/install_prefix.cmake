# Runs as a test: installs the build into a fresh PREFIX, checks every file
# the install promises, and runs the installed programs' --version and
# --help without a terminal.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

foreach(file ${BINDIR}/kelwick ${BINDIR}/kelwedit ${MANDIR}/man1/kelwick.1 ${MANDIR}/man1/kelwedit.1
             ${DOCDIR}/examples/KELWHIST.TXT)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(SEND_ERROR "not installed: ${file}")
  endif()
endforeach()

foreach(program kelwick kelwedit)
  foreach(word --version -V)
    execute_process(COMMAND "${PREFIX}/${BINDIR}/${program}" ${word} INPUT_FILE /dev/null
                    RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT code EQUAL 0 OR NOT errors STREQUAL "" OR
       NOT output MATCHES "^${program} \\(Kelwick's House\\) ${VERSION}[,\n]")
      message(SEND_ERROR "installed ${program} ${word}: exit ${code}, output \"${output}\", "
                         "errors \"${errors}\"")
    endif()
  endforeach()
  execute_process(COMMAND "${PREFIX}/${BINDIR}/${program}" --help INPUT_FILE /dev/null
                  RESULT_VARIABLE code OUTPUT_VARIABLE output)
  if(NOT code EQUAL 0 OR NOT output MATCHES "^Usage: ${program} ")
    message(SEND_ERROR "installed ${program} --help: exit ${code}, output \"${output}\"")
  endif()
endforeach()
