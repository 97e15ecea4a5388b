#include "shell/program.h"

#include "shell/program_menus.h"

namespace quill {

Program::Program(Platform platform, RunKind kind)
    : screen(platform.display, platform.console),
      keyboard(platform.console, screen),
      statusLine(screen, platform.clock),
      messages(screen, platform.console, statusLine),
      windows(screen),
      menu(screen, keyboard, statusLine, *this, kProgramMenus),
      quizFiles(platform, screen, windows, keyboard, statusLine, messages, quizState_),
      quizRun(platform, screen, windows, keyboard, statusLine, messages, quizState_, kind),
      shell(platform.console, platform.process, screen, windows, keyboard, statusLine, menu) {}

}  // namespace quill
