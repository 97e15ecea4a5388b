/*
 * Connects the subsystems to the platform and to each other.
 */
#include "shell/program.h"

#include "shell/program_menus.h"

namespace quill {

// Members are built in the order the header declares them, so windows_ and quizState_ do not exist
// yet when their references are passed; no earlier constructor may call into them.
Program::Program(Platform platform, RunKind kind)
    : screen_(platform.display, platform.console),
      keyboard_(platform.console, screen_),
      statusLine_(screen_, platform.clock),
      messages_(screen_, platform.console, statusLine_),
      menu_(screen_, keyboard_, statusLine_, *this, kProgramMenus),
      quizFiles_(platform, screen_, windows_, keyboard_, statusLine_, messages_, quizState_),
      quizRun_(platform, screen_, windows_, keyboard_, statusLine_, messages_, quizState_, kind),
      shell_(platform.console, platform.process, screen_, windows_, keyboard_, statusLine_, menu_),
      windows_(screen_) {}

}  // namespace quill
