# Runs one CLI command and checks its exit status and output.
# -DCMD=<program|arg|...> -DRC=<status> [-DOUT=<regex on stdout>] [-DERR=<regex on stderr>]
string(REPLACE "|" ";" CMD "${CMD}")
list(REMOVE_ITEM CMD "")
execute_process(COMMAND ${CMD} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED OUT AND NOT out MATCHES "${OUT}")
  message(FATAL_ERROR "stdout does not match '${OUT}':\n${out}")
endif()
if(DEFINED ERR AND NOT err MATCHES "${ERR}")
  message(FATAL_ERROR "stderr does not match '${ERR}':\n${err}")
endif()
