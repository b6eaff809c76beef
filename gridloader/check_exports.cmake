# Passes when `nm -D --defined-only MODULE` lists one symbol: the text symbol
# gridLoading.
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}: ${err}")
endif()
string(STRIP "${symbols}" symbols)
if(NOT symbols MATCHES "^[0-9a-fA-F]+ T gridLoading$")
  message(FATAL_ERROR "${MODULE} must export gridLoading alone; nm -D --defined-only shows:\n${symbols}")
endif()
message(STATUS "exports: ${symbols}")
