# Runs as a test: configures a build tree of its own with clang and
# KELWICK_FUZZ, and builds the libFuzzer programs and the libraries they use,
# nothing else.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR}
                        -DCMAKE_CXX_COMPILER=${CLANGXX} -DKELWICK_FUZZ=ON -DKELWICK_TESTS=OFF
                        -DCMAKE_BUILD_TYPE=RelWithDebInfo
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the libFuzzer build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target kelwick_fuzzers -j${JOBS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the libFuzzer programs failed")
endif()
