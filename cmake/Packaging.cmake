# What an install puts beside the two programs, the Debian package made of
# it (cpack), and the way back (the uninstall target).

# An install into a folder the user cannot write says what to do instead,
# before anything is copied.
file(RELATIVE_PATH QUILL_BUILD_FOLDER ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
if(QUILL_BUILD_FOLDER MATCHES "^\\.\\.")
  set(QUILL_BUILD_FOLDER ${PROJECT_BINARY_DIR})
endif()
set(quill_install_check [[
  set(quill_destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(quill_folder "${quill_destination}")
  while(NOT EXISTS "${quill_folder}" AND NOT quill_folder STREQUAL "/")
    get_filename_component(quill_folder "${quill_folder}" DIRECTORY)
  endwhile()
  execute_process(COMMAND test -w "${quill_folder}" RESULT_VARIABLE quill_not_writable)
  if(quill_not_writable)
    message(FATAL_ERROR
      "Cannot write to ${quill_destination}.\n"
      "Install for everyone as root (sudo cmake --install @QUILL_BUILD_FOLDER@), or for yourself alone:\n"
      "  cmake --install @QUILL_BUILD_FOLDER@ --prefix ~/.local")
  endif()
]])
string(CONFIGURE "${quill_install_check}" quill_install_check @ONLY)
install(CODE "${quill_install_check}")

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/completion/quilltool.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quilltool)

# Removes what the last `cmake --install` of this build put in place, as
# listed in its install_manifest.txt.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DQUILL_MANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
  COMMENT "Removing the installed files of Quillmark")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VENDOR "The Quillmark authors")
set(CPACK_PACKAGE_CONTACT "The Quillmark authors <quillmark@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen multiple-choice vocabulary tester for the terminal")
set(CPACK_PACKAGE_DESCRIPTION "quillmark gives a student a multiple-choice word test on an 80x25 text \
screen, judges each answer at once and keeps the result in a score log. quilltool, the teacher's tool, \
makes the tests from CSV, Aiken or GIFT text, checks them and lists the scores.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The database client libraries, which quilltool loads only when a command
# opens a database, so that dpkg-shlibdeps does not see them; added to what
# it finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlite3-0, libpq5")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# On purge, a set-group-ID override of the program goes with the package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
