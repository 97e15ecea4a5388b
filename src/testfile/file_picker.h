#pragma once

#include "platform/platform.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/windows.h"
#include "shell/status_line.h"
#include "testfile/test_loader.h"
#include "testfile/test_state.h"

namespace quill {

// The first half of Open: lists the test files of the current folder, a
// page of fifty at a time, and asks for the base name of the one to open.
class FilePicker {
 public:
  FilePicker(Directory& directory, Screen& screen, Windows& windows, Keyboard& keyboard,
             StatusLine& statusLine, TestState& state, TestLoader& loader)
      : directory_(directory),
        screen_(screen),
        windows_(windows),
        keyboard_(keyboard),
        statusLine_(statusLine),
        state_(state),
        loader_(loader) {}

  // Sets fileChosen: true when a base name was given and bound for the
  // loader, false when the student gave none.
  void PickTestFile();

 private:
  void ListTestFiles();

  Directory& directory_;
  Screen& screen_;
  Windows& windows_;
  Keyboard& keyboard_;
  StatusLine& statusLine_;
  TestState& state_;
  TestLoader& loader_;
  SearchRecord search_{};
};

}  // namespace quill
