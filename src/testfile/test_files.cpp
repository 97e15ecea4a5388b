#include "testfile/test_files.h"

namespace quill {

void TestFiles::OpenCommand() {
  picker.PickTestFile();
  if (!state_.fileChosen) return;
  loader.LoadTest();
  if (state_.fileChosen) state_.testLoaded = true;
}

}  // namespace quill
