#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace quill::tool {

struct ClassSetupRequest {
  std::string folder;
  std::string group = "quill";
  // The owner of the folder and its files; by default the folder's owner.
  std::optional<std::string> teacher;
};

// Lays a class folder out (see class_layout.h): creates the folder when it
// is missing and the score log QUILL.SCR and answers log QUILL.ANS when
// they are, sets the owner, group and mode of the folder, of every test
// and of both logs, then reports what a student could still do outside
// the program. No link is followed and no file with a second name is
// touched, so a link or a hard link cannot turn the change onto a file
// elsewhere. Run as root, or as the teacher when they hold the group.
int ClassSetup(const ClassSetupRequest& request, std::ostream& out, std::ostream& err);

// Where the Debian package lists the files it installed.
inline constexpr const char* kPackageFileList = "/var/lib/dpkg/info/quillmark.list";

// The warning, one line or two, when `program` is not set-group-ID to the
// group or is on a file system mounted nosuid, with the way to put it right
// for how it was installed: the dpkg-statoverride line where `packageList`
// names it, the CMake option otherwise. Empty when all is well or there is
// no such program.
std::string InstalledProgramWarning(const std::string& program, const std::string& group,
                                    const std::string& packageList);

// Prints that warning for the quillmark beside this quilltool.
void CheckInstalledProgram(const std::string& group, std::ostream& out);

}  // namespace quill::tool
