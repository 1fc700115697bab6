# Fails when a file of host/ includes a header of a room above its own, or
# anything of the front ends (tools/, python/, bench/) or of the library's
# internals beyond its text rules.
#
# The rooms, bottom to top (doc/architecture.md):
#   text    how people's texts are read: the library's text rules only
#   input   tables in: text
#   info    the index summary, the default index: text
#   build   rows checked, records for the library, the companion: input, text, geo
#   check   the address checker: input, text
#   answers lookups' outcomes as text and JSON: check, info, input, text, geo
#   geo     the geography companion file: nothing else of the host
# Geo sits below build, which writes the companion file beside an index.
# Build and check sit side by side and never include each other. Any file may
# include the public header qvxconv.h and the library's text rules
# (common/ascii.h, query/lookup_texts.h). An include in quotes names its room ("host/text/...").
#
# Usage: cmake -DSOURCE_DIR=<tree holding host/> -P check_host_direction.cmake

cmake_minimum_required(VERSION 3.25)

set(allowed_text text)
set(allowed_input text input)
set(allowed_info text info)
set(allowed_build text input build geo)
set(allowed_check text input check)
set(allowed_answers text input info check geo answers)
set(allowed_geo geo)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/host" "${SOURCE_DIR}/host/*.h" "${SOURCE_DIR}/host/*.cc")
if(NOT files)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}/host")
endif()

set(wrong "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" room "${file}")
  if(NOT DEFINED allowed_${room})
    list(APPEND wrong "${file}: room ${room} has no place among the rooms")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/host/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(header MATCHES "^(qvxconv\\.h|common/ascii\\.h|query/lookup_texts\\.h)$")
      continue()
    endif()
    if(NOT header MATCHES "^host/([a-z_]+)/")
      list(APPEND wrong "${file}: include \"${header}\" is not of the host layer")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    if(NOT target IN_LIST allowed_${room})
      list(APPEND wrong "${file}: ${room} includes ${header} of ${target}")
    endif()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "includes that point the wrong way:\n  ${text}")
endif()
