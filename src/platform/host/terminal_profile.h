#pragma once

#include <optional>

#include "platform/host/cell_style.h"

namespace quill {

// The environment variables that decide how the terminal is used; null
// where unset.
struct TerminalEnvironment {
  const char* term = nullptr;       // TERM
  const char* noColor = nullptr;    // NO_COLOR: set and not empty, no colours
  const char* colorTerm = nullptr;  // COLORTERM: "truecolor" or "24bit" for 24-bit colours
  const char* escDelay = nullptr;   // ESCDELAY: the Esc delay in milliseconds
  // QUILLMARK_SCREEN_READER: set, and neither empty nor "0", to rest the
  // hidden cursor on what to read.
  const char* screenReader = nullptr;
};

struct TerminalProfile {
  bool colour = true;
  bool trueColour = false;
  int escDelayMs = 0;
  // Erasing fills with the current background (terminfo's "bce"); not
  // taken for granted where the entry is missing.
  bool eraseToBackground = false;
  // The hidden cursor rests where the program says the student's attention
  // belongs, for a screen reader that follows the cursor.
  bool screenReader = false;

  // What the display kind gives on this terminal: 3 for colour, 7 for
  // monochrome, as the BIOS mode byte would.
  int videoModeByte() const { return colour ? 3 : 7; }
  // How text mode `mode` is shown here: mode 7 in monochrome always, any
  // other mode in colour where the terminal has it.
  ColourMode ColourModeFor(int mode) const;
};

// `terminfoColours` is the terminal's "colors" from the terminfo database,
// if its entry was found. A terminal without an entry is taken for one with
// colours unless TERM is unset or "dumb".
TerminalProfile ChooseTerminalProfile(const TerminalEnvironment& environment,
                                      std::optional<int> terminfoColours);

// Whether the page can be drawn on terminal `term` at all: it must place
// the cursor, or the page would come out as escape codes among the text.
// TERM unset, empty or "dumb" cannot, nor can a terminal whose terminfo
// entry has no cursor addressing; one without an entry is taken to.
bool PlacesCursor(const char* term, std::optional<bool> terminfoCursorAddressing);

// The Esc delay that ESCDELAY asks for: whole milliseconds from 0 up to the
// most the console waits; the default where it is unset or not a number.
int EscDelayFrom(const char* value);

}  // namespace quill
