#pragma once

#include <gtest/gtest.h>

#include "platform/host/cell_style.h"
#include "platform/text_page.h"
#include "platform/vterm_screen.h"

namespace quill::testing {

// Success when every cell of the page's area of `screen` shows the glyph
// and the colours (in monochrome: bold, underline and reverse) that the
// cell of `page` stands for in `mode`; otherwise a failure naming the first
// few cells that differ. The expected colours are worked out here on their
// own rather than with the presenter's code.
::testing::AssertionResult ScreenShowsPage(const VtermScreen& screen, const TextPage& page, ColourMode mode);

}  // namespace quill::testing
