# Runs PROGRAM (with ARGS, a list) and fails unless it exits with EXIT and its
# standard error holds MESSAGE: a refusal is told apart from a crash or any
# other failure. The test's environment reaches the program.
#   cmake -DPROGRAM=... [-DARGS=...] -DEXIT=2 -DMESSAGE=... -P expect_refusal.cmake
foreach(var PROGRAM EXIT MESSAGE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "expect_refusal.cmake needs -D${var}=...")
  endif()
endforeach()
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code STREQUAL EXIT)
  message(FATAL_ERROR "${PROGRAM} ended with \"${code}\", not exit status ${EXIT}:\n${out}${err}")
endif()
string(FIND "${err}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} exited ${EXIT} without saying \"${MESSAGE}\" on standard error:\n${out}${err}")
endif()
message(STATUS "refused as expected: ${MESSAGE}")
