# Fails when a file of a tree (src/ or host/) includes a header of a layer
# above its own, or a header from outside that the tree may not see. The
# tree, its layers and what each may include are in LAYERS
# (library_layers.cmake, host_layers.cmake).
#
# Usage: cmake -DSOURCE_DIR=<folder holding the tree> -DLAYERS=<file>
#              -P check_layer_direction.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT LAYERS)
  message(FATAL_ERROR "SOURCE_DIR and LAYERS must be set")
endif()
include("${LAYERS}")
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/${tree}" "${SOURCE_DIR}/${tree}/*.h"
     "${SOURCE_DIR}/${tree}/*.cc")
if(NOT files)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}/${tree}")
endif()

set(wrong "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT DEFINED allowed_${layer})
    list(APPEND wrong "${file}: folder ${layer} has no place among the layers")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${tree}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(header MATCHES "${free_headers}")
      continue()
    endif()
    if(NOT header MATCHES "${layer_of_header}")
      list(APPEND wrong "${file}: include \"${header}\" ${not_a_layer}")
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
message(STATUS "include direction of ${tree}/: ${count} files checked")
