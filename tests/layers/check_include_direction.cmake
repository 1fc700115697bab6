# Fails when a file of src/ includes a header of a layer above its own.
#
# The layers, bottom to top (doc/architecture.md):
#   common    failure kinds, domain keys, ASCII rules: includes nothing of src/
#   storage   bytes, bits, streams, windows: common
#   codec     the name codec: storage, common
#   builder   writes an index: codec, storage, common
#   query     reads an index: codec, storage, common
#   boundary  the exported interface: everything below
# Builder and query sit side by side and never include each other. Any file
# may include the public header qvxconv.h. An include in quotes must name its
# folder ("storage/stream.h"); a folder of src/ that is not listed here fails
# the check until it is given its place.
#
# Usage: cmake -DSOURCE_DIR=<tree holding src/> -P check_include_direction.cmake

cmake_minimum_required(VERSION 3.25)

set(allowed_common common)
set(allowed_storage common storage)
set(allowed_codec common storage codec)
set(allowed_builder common storage codec builder)
set(allowed_query common storage codec query)
set(allowed_boundary common storage codec builder query boundary)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cc")
if(NOT files)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}/src")
endif()

set(wrong "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT DEFINED allowed_${layer})
    list(APPEND wrong "${file}: folder ${layer} has no place among the layers")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(header STREQUAL "qvxconv.h")
      continue()
    endif()
    if(NOT header MATCHES "^([a-z_]+)/")
      list(APPEND wrong "${file}: include \"${header}\" names no folder")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    if(NOT target IN_LIST allowed_${layer})
      list(APPEND wrong "${file}: ${layer} includes ${header} of ${target}")
    endif()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "includes that point the wrong way:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "include direction: ${count} files checked")
