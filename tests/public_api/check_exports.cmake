# Fails unless the library's dynamic symbol table defines exactly
# OpenQVXConverter and OpenQVXIDXCreator.
execute_process(COMMAND nm -D --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* +[A-Za-z] +(.+)$")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT names)
if(NOT names STREQUAL "OpenQVXConverter;OpenQVXIDXCreator")
  message(FATAL_ERROR "exported symbols: ${names}")
endif()
message(STATUS "exported: ${names}")
