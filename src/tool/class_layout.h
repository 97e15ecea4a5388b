#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/class_file_names.h"

namespace quill::tool {

// The class folder: the program installed set-group-ID to a group of its
// own, which no user belongs to; the folder and its files owned by the
// teacher and that group.
//
//   folder      2751  the group lists it, everyone may enter it (to run
//                     the program there) but not list it; new files take
//                     the group
//   *.TST       0640  the teacher writes, the group (the program) reads
//   QUILL.SCR   0660  the group (the program) appends
//   QUILL.ANS   0660
//   QUILL.PRA   0640  the tests that may be practised, kept as a test
//   QUILL.SPL  02770  the spool: finished runs waiting for the logs; the
//                     group (the program) writes it, no one else enters
inline constexpr mode_t kClassFolderMode = 02751;
inline constexpr mode_t kClassQuizMode = 0640;
inline constexpr mode_t kClassLogMode = 0660;
inline constexpr mode_t kClassSpoolMode = 02770;

enum class ClassFileKind { kQuiz, kLog, kOther };

// The names in an open folder but "." and "..", sorted; none when it
// cannot be listed, with the errno in `error` when one is given (0 when
// listed).
std::vector<std::string> NamesIn(int folderFd, int* error = nullptr);

// What the program takes a name in its folder for, in any case.
ClassFileKind KindOfName(const std::string& name);

// The users who have the group without being `except`: listed in it or
// having it as their own group.
std::vector<std::string> MembersOf(gid_t group, uid_t except);

// The regular files of the folder that `check` reads: tests, score logs and
// answers logs (.TST, .SCR, .ANS), in name order, with the folder before each name.
std::vector<std::string> ProgramFilesIn(const std::string& folder);

// The ways the folder lets someone other than its owner read the answers,
// change a test or forge, wipe or read the scores, one line each. Who can
// read a file is told on each file only in a class folder (set-group-ID);
// elsewhere, in one line for the folder.
std::vector<std::string> FolderWarnings(const std::string& folder);
std::vector<std::string> FolderWarningsAt(int folderFd);

// The same for one file of the program in its folder (who can read it only
// in a class folder).
std::vector<std::string> FileWarnings(const std::string& path);

}  // namespace quill::tool
