cmake_minimum_required(VERSION 3.25)
# groff with every warning on: anything on standard error fails the page.
execute_process(COMMAND ${GROFF} -ww -mandoc -z "${PAGE}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "${PAGE}: groff says (${rc}):\n${err}")
endif()
