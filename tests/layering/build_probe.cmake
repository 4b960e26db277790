# Builds TARGET in BUILD_DIR. Without HIDDEN it must build; with HIDDEN the
# build must fail because the compiler cannot find that header.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT DEFINED HIDDEN)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build:\n${output}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} built: its layer can see ${HIDDEN}")
endif()
string(FIND "${output}" "${HIDDEN}" named)
string(REGEX MATCH "No such file or directory|file not found" missing "${output}")
if(named EQUAL -1 OR NOT missing)
  message(FATAL_ERROR "${TARGET} failed for another reason than a hidden ${HIDDEN}:\n${output}")
endif()
