/*
 * Joins picker and loader behind the Open command: a picked base name is bound to the loader, then
 * loaded.
 */
#pragma once

#include "messages/messages.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status_line.h"
#include "screen/windows.h"
#include "testfile/file_picker.h"
#include "testfile/test_loader.h"
#include "testfile/test_state.h"

namespace quill {

// The Open command: the file picker and the loading of a test.
class TestFiles {
 public:
  TestFiles(Platform platform, Screen& screen, Windows& windows, Keyboard& keyboard, StatusLine& statusLine,
            Messages& messages, TestState& state)
      : loader(platform.files, messages, statusLine, state),
        picker(platform.directory, screen, windows, keyboard, statusLine),
        state_(state) {}

  // Sets testLoaded after a successful load; when no name is given or the load fails, this method
  // does not write the flag.
  void OpenCommand();

  TestLoader loader;
  FilePicker picker;

 private:
  TestState& state_;
};

}  // namespace quill
