# Run by `cmake --install` when QUILL_CLASS_GROUP is set: makes the
# installed quillmark set-group-ID to that group, so that the program alone
# may read a class's tests and append to its score log. Given:
#   QUILL_CLASS_GROUP  the group (create it first: groupadd --system quill)
#   QUILL_PROGRAM      the installed program
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "Staged install: ${QUILL_PROGRAM} is left as it is; "
                 "the package must make it set-group-ID ${QUILL_CLASS_GROUP} when installed (chgrp, chmod 2755)")
  return()
endif()
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  message(FATAL_ERROR "QUILL_CLASS_GROUP=${QUILL_CLASS_GROUP}: making quillmark set-group-ID needs root; "
                      "run: sudo cmake --install <build folder>")
endif()
execute_process(COMMAND getent group "${QUILL_CLASS_GROUP}" RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
if(NOT missing EQUAL 0)
  message(FATAL_ERROR "There is no group ${QUILL_CLASS_GROUP}; create it first: groupadd --system ${QUILL_CLASS_GROUP}")
endif()
execute_process(COMMAND chown "root:${QUILL_CLASS_GROUP}" "${QUILL_PROGRAM}" RESULT_VARIABLE failed)
if(NOT failed EQUAL 0)
  message(FATAL_ERROR "Cannot give ${QUILL_PROGRAM} to root:${QUILL_CLASS_GROUP}")
endif()
# After the owner: a change of owner clears the set-ID bits.
execute_process(COMMAND chmod 2755 "${QUILL_PROGRAM}" RESULT_VARIABLE failed)
if(NOT failed EQUAL 0)
  message(FATAL_ERROR "Cannot make ${QUILL_PROGRAM} set-group-ID")
endif()
execute_process(COMMAND findmnt -n -o OPTIONS -T "${QUILL_PROGRAM}" OUTPUT_VARIABLE options ERROR_QUIET)
if(options MATCHES "nosuid")
  message(WARNING "${QUILL_PROGRAM} is on a file system mounted nosuid: its set-group-ID bit has no effect there")
endif()
message(STATUS "Set-group-ID ${QUILL_CLASS_GROUP}: ${QUILL_PROGRAM}")
