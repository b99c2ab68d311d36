# Runs as a test: makes the Debian package with cpack from the build, lists it
# with dpkg-deb and checks that it holds the programs, the manual pages and
# the sample history notes where the manual pages say, with the module's
# version, and that the packaged programs run. Skipped on a machine without dpkg-deb.
cmake_minimum_required(VERSION 3.20)
if(NOT DPKG_DEB)
  message("SKIPPED: dpkg-deb is not installed, no package is made")
  return()
endif()

file(REMOVE_RECURSE "${OUT_DIR}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${OUT_DIR}"
                RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB debs "${OUT_DIR}/*.deb")
list(LENGTH debs count)
if(NOT code EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages (exit ${code}):\n${output}")
endif()

execute_process(COMMAND "${DPKG_DEB}" -c ${debs} RESULT_VARIABLE code OUTPUT_VARIABLE listing)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -c failed on ${debs}")
endif()
# The package's paths, each as "./usr/...", with the programs executable.
set(paths)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES " \\./(.*[^/])$")
    list(APPEND paths "/${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_1 MATCHES "^usr/bin/" AND NOT line MATCHES "^-rwxr-xr-x ")
      message(SEND_ERROR "not executable by all: ${line}")
    endif()
  endif()
endforeach()

# What the manual pages name under /usr is in the package.
set(named)
foreach(page IN LISTS PAGES)
  file(READ "${page}" text)
  string(REGEX MATCHALL "/usr/[A-Za-z0-9_./-]*[A-Za-z0-9_]" found "${text}")
  list(APPEND named ${found})
endforeach()
list(REMOVE_DUPLICATES named)
list(LENGTH named named_count)
if(named_count LESS 2)
  message(SEND_ERROR "the manual pages name ${named_count} installed paths: ${named}")
endif()
foreach(path /usr/bin/kelwick /usr/bin/kelwedit /usr/share/man/man1/kelwick.1
             /usr/share/man/man1/kelwedit.1 ${named})
  if(NOT path IN_LIST paths)
    message(SEND_ERROR "${path} is not in the package; it holds:\n${listing}")
  endif()
endforeach()

# The packaged (stripped) programs run.
file(MAKE_DIRECTORY "${OUT_DIR}/root")
execute_process(COMMAND "${DPKG_DEB}" -x ${debs} "${OUT_DIR}/root" RESULT_VARIABLE code)
foreach(program kelwick kelwedit)
  execute_process(COMMAND "${OUT_DIR}/root/usr/bin/${program}" --version INPUT_FILE /dev/null
                  RESULT_VARIABLE code OUTPUT_VARIABLE output)
  if(NOT code EQUAL 0 OR NOT output MATCHES "^${program} \\(Kelwick's House\\) ${VERSION}[,\n]")
    message(SEND_ERROR "the packaged ${program} --version: exit ${code}, output \"${output}\"")
  endif()
endforeach()

execute_process(COMMAND "${DPKG_DEB}" -f ${debs} Package Version Maintainer Depends Description
                OUTPUT_VARIABLE fields)
foreach(expected "Package: kelwick" "Version: ${VERSION}" "Maintainer: " "Depends: [^\n]*libc6"
                 "Description: ")
  if(NOT fields MATCHES "${expected}")
    message(SEND_ERROR "the package's fields lack \"${expected}\":\n${fields}")
  endif()
endforeach()
