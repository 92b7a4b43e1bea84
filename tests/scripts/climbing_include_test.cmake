# Builds TARGET of the build tree BUILD, a source that includes HEADER of a
# layer its own does not know: the build must fail, and for that header
# alone, which the compiler cannot find (GCC: "HEADER: No such file or
# directory", Clang: "'HEADER' file not found").
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${TARGET}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled: ${HEADER} is reached from a layer below it")
endif()
string(FIND "${output}" "${HEADER}: No such file or directory" gcc)
string(FIND "${output}" "'${HEADER}' file not found" clang)
if(gcc EQUAL -1 AND clang EQUAL -1)
  message(FATAL_ERROR "${TARGET} failed for another reason than ${HEADER} being out of reach:\n${output}")
endif()
