# Runs as a test: a short run of one libFuzzer program over its seed corpus.
# What it finds goes into WORK_DIR (the first corpus directory is the one
# libFuzzer adds to), never into the seeds; a crash's input is kept there too.
file(MAKE_DIRECTORY ${WORK_DIR}/corpus)
execute_process(COMMAND ${FUZZER} -max_total_time=3 -timeout=10 -rss_limit_mb=1024
                        -artifact_prefix=${WORK_DIR}/ -print_final_stats=1
                        ${WORK_DIR}/corpus ${SEEDS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); its input is kept in ${WORK_DIR}")
endif()
