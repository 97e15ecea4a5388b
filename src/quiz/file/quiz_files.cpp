#include "quiz/file/quiz_files.h"

namespace quill {

void QuizFiles::OpenCommand() {
  std::optional<CountedString<8>> baseName = picker_.PickTestFile();
  if (!baseName) return;
  // Binding only keeps the name, so it cannot fail; a name that matches no
  // file is told of when the loader has failed to open it.
  loader_.BindQuizFile(*baseName);
  const Error error = loader_.LoadTest();
  messages_.Report(error);
  // After a message the status line has been redrawn, clock and all.
  statusLine_.ShowClock();
  if (!error) state_.testLoaded = true;
}

}  // namespace quill
