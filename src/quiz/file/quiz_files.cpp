#include "quiz/file/quiz_files.h"

namespace quill {

void QuizFiles::OpenCommand() {
  std::optional<CountedString<8>> baseName = picker.PickTestFile();
  if (!baseName) return;
  // Binding only keeps the name, so it cannot fail; a name that matches no
  // file is reported when the loader opens it.
  loader.BindQuizFile(*baseName);
  if (loader.LoadTest()) state_.testLoaded = true;
}

}  // namespace quill
