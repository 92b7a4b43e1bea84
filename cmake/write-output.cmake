# Runs PROGRAM with the arguments ARGS (a ;-list) and writes what it writes
# on standard output into OUTPUT; fails when the program does.
# Usage: cmake -DPROGRAM=... -DARGS=... -DOUTPUT=... -P write-output.cmake
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${PROGRAM} ${ARGS} failed: ${status}")
endif()
