#pragma once

#include <optional>

#include "common/counted_string.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status_line.h"
#include "screen/windows.h"

namespace quill {

// The first half of Open: lists the test files of the current folder, a
// page of fifty at a time, and asks for the base name of the one to open.
class FilePicker {
 public:
  FilePicker(Directory& directory, Screen& screen, Windows& windows, Keyboard& keyboard,
             StatusLine& statusLine)
      : directory_(directory),
        screen_(screen),
        windows_(windows),
        keyboard_(keyboard),
        statusLine_(statusLine) {}

  // The base name the student typed; nothing when none was given.
  std::optional<CountedString<8>> PickTestFile();

 private:
  void ListQuizFiles();

  Directory& directory_;
  Screen& screen_;
  Windows& windows_;
  Keyboard& keyboard_;
  StatusLine& statusLine_;
  SearchRecord search_{};
};

}  // namespace quill
