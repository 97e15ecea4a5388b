#pragma once

#include "menu/menu_list.h"
#include "menu/menu_state.h"
#include "screen/screen.h"

namespace quill {

// The framed one-line menu bar on rows 2 to 4: laid out from the bar list,
// drawn with one item highlighted, and closed again.
class MenuBar {
 public:
  MenuBar(Screen& screen, MenuState& state, const MenuLists& lists)
      : screen_(screen), state_(state), lists_(lists) {}

  // Resets the menu state, hides the cursor and draws the bar with item 1
  // highlighted.
  void BuildMenuBar();
  // Redraws the item row with no item highlighted and puts back the cursor
  // shape that was in force when the bar was built. The frame stays.
  void CloseBar();
  // Draws a text on the bar's row from `column`. Plain: all in attr.
  // Highlighted: the leading blanks in attr, the rest in attrMenuHot.
  void DrawBarItem(MenuText text, int column, bool highlighted, std::uint8_t attr);

 private:
  // Steps of BuildMenuBar.
  int LayOutBar(int firstColumn);
  void DrawBarFrame();
  void AttachSubmenus();

  Screen& screen_;
  MenuState& state_;
  const MenuLists& lists_;
};

}  // namespace quill
