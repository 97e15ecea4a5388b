# The include check on small trees of its own: each case is one file with
# one #include, which the layer table allows or refuses. Run as:
#   cmake -DSOURCE_DIR=<repository> -P include_layers_faults.cmake
string(RANDOM LENGTH 12 suffix)
set(base "/tmp/quill-layers-${suffix}")
if(DEFINED ENV{TMPDIR})
  set(base "$ENV{TMPDIR}/quill-layers-${suffix}")
endif()

# from: the file that includes; included: what it includes; allowed: whether
# the table lets it.
set(cases
    "shell/a.cpp|tool/b.h|NO"              # the program cannot reach the tool
    "tool/a.cpp|screen/b.h|NO"             # nor the tool the program's screen
    "tool/a.cpp|quiz/run/b.h|YES"          # the tool reads the record formats
    "tool/a.cpp|tool/db/b.h|YES"
    "tool/db/a.cpp|tool/b.h|NO"            # the stores know nothing of the commands
    "menu/x/a.cpp|menu/b.h|YES"            # a folder inside a layer is the layer
    "screen/a.cpp|platform/host/b.h|NO"    # the host only for the program's entry
    "shell/a.cpp|platform/host/b.h|YES"
    "platform/a.cpp|screen/b.h|NO"         # nothing runs back up
    "quiz/run/a.cpp|quiz/file/b.h|YES"
    "quiz/run/test_a.cpp|quiz/file/b.h|NO" # test_ names only the code's tests
    "quiz/file/a.cpp|quiz/run/b.h|NO"
    "unknown/a.cpp|common/b.h|NO")         # every folder has its place
set(failures 0)
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 from)
  list(GET parts 1 included)
  list(GET parts 2 allowed)
  set(tree "${base}/${n}")
  math(EXPR n "${n} + 1")
  file(MAKE_DIRECTORY "${tree}/cmake")
  file(COPY "${SOURCE_DIR}/cmake/Layers.cmake" DESTINATION "${tree}/cmake")
  file(WRITE "${tree}/src/${from}" "#include \"${included}\"\n")
  file(WRITE "${tree}/src/${included}" "#pragma once\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${SOURCE_DIR}/scripts/check_include_layers.cmake
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if((allowed STREQUAL "YES" AND NOT result EQUAL 0) OR (allowed STREQUAL "NO" AND result EQUAL 0))
    message(SEND_ERROR "${from} including ${included}: expected allowed=${allowed}, the check gave ${result}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
file(REMOVE_RECURSE "${base}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) judged wrongly")
endif()
