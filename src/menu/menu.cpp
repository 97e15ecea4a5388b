#include "menu/menu.h"

namespace quill {

// Until the menu bar is drawn: 'E' ends the program, every other key waits on.
void Menu::MenuLoop() {
  statusLine_.ShowClock();
  std::uint8_t k = keyboard_.ReadCommandKey();
  if (k == 'E' || k == 'e') commands_.ExitProgram();
  (void)screen_;
}

}  // namespace quill
