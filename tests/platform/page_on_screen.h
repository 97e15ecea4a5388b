#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/host/cell_style.h"
#include "platform/text_page.h"
#include "platform/vterm_screen.h"

namespace quill::testing {

// Success when every cell of the page's area of `screen` shows the glyph
// and the colours (in monochrome: bold, underline and reverse) that the
// cell of `page` stands for in `mode`; otherwise a failure naming the first
// few cells that differ. The expected colours are worked out here on their
// own rather than with the presenter's code.
//
// A blank shows no ink, so its foreground (in monochrome its boldness,
// unless underlined or reversed) is not compared, but at `exactAt`: the
// cell under a visible cursor, which some terminals draw in that colour.
::testing::AssertionResult ScreenShowsPage(const VtermScreen& screen, const TextPage& page, ColourMode mode,
                                           std::optional<CursorPos> exactAt = std::nullopt);

}  // namespace quill::testing
