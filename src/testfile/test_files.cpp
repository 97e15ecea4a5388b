#include "testfile/test_files.h"

namespace quill {

void TestFiles::OpenCommand() {
  std::optional<CountedString<8>> baseName = picker.PickTestFile();
  if (!baseName) return;
  // Binding only keeps the name, so it cannot fail; a name that matches no
  // file is reported when the loader opens it.
  loader.BindTestFile(*baseName);
  if (loader.LoadTest()) state_.testLoaded = true;
}

}  // namespace quill
