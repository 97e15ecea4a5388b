# Checks that includes between the subsystems of src/ follow the layer table
# of cmake/Layers.cmake: each folder may include its own files and those of
# the layers it uses, never another. The table allows no cycle. The build
# enforces the same table (each layer's library sees only those folders);
# this check also names every edge. Run as:
#   cmake -DSOURCE_DIR=<repository> -P check_include_layers.cmake
if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include("${SOURCE_DIR}/cmake/Layers.cmake")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp"
     "${SOURCE_DIR}/src/*.h.in")

# The layer of a folder: the longest layer that is the folder or holds it.
function(layer_of folder out)
  set(found "")
  foreach(layer IN LISTS QUILL_LAYERS)
    string(LENGTH "${layer}" length)
    string(LENGTH "${found}" foundLength)
    if((folder STREQUAL layer OR folder MATCHES "^${layer}/") AND length GREATER foundLength)
      set(found "${layer}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(faults 0)
set(edges "")
foreach(source IN LISTS sources)
  get_filename_component(folder "${source}" DIRECTORY)
  # "test" in a file's name means a test of the code; what the program
  # gives is a quiz (src/quiz/), so no program file is named test_*.
  get_filename_component(name "${source}" NAME)
  if(name MATCHES "^test_")
    message(SEND_ERROR "${source}: test_ names a test of the code; a program file may not start with it")
    math(EXPR faults "${faults} + 1")
  endif()
  layer_of("${folder}" from)
  if(from STREQUAL "")
    message(SEND_ERROR "${source}: folder ${folder} has no place in the layer table")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" lines REGEX "^#include \"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
    get_filename_component(toFolder "${included}" DIRECTORY)
    if(toFolder STREQUAL "")
      continue()
    endif()
    layer_of("${toFolder}" to)
    if(to STREQUAL from)
      continue()
    endif()
    list(FIND QUILL_LAYER_USES_${from} "${to}" allowed)
    if(to STREQUAL "" OR allowed EQUAL -1)
      message(SEND_ERROR "${source} includes ${included}: ${from} may not depend on ${toFolder}")
      math(EXPR faults "${faults} + 1")
    endif()
    list(APPEND edges "${from} -> ${to}")
  endforeach()
endforeach()

list(REMOVE_DUPLICATES edges)
list(SORT edges)
list(LENGTH sources fileCount)
string(REPLACE ";" "\n  " shown "${edges}")
message(STATUS "${fileCount} files; subsystem includes:\n  ${shown}")
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layer table")
endif()
