/*
 * Turns environment strings and terminfo answers handed in by the caller into choices about
 * colour, cursor use and Esc timing, reading no variable itself.
 */
#include "platform/host/terminal_profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/host/key_decoder.h"

namespace quill {

namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

bool IsDumb(const char* term) { return !IsSet(term) || std::string_view(term) == "dumb"; }

}  // namespace

ColourMode TerminalProfile::ColourModeFor(int mode) const {
  if (!colour || mode == 7) return ColourMode::kMonochrome;
  return trueColour ? ColourMode::kTrueColour : ColourMode::kStandard;
}

bool PlacesCursor(const char* term, std::optional<bool> terminfoCursorAddressing) {
  return !IsDumb(term) && terminfoCursorAddressing.value_or(true);
}

int EscDelayFrom(const char* value) {
  if (!IsSet(value)) return kDefaultEscDelayMs;
  // strtol reports overflow through errno but never clears it, so a stale error would make a good
  // number look bad.
  errno = 0;
  char* end = nullptr;
  long ms = std::strtol(value, &end, 10);
  // Text without digits leaves `end` at its start, and "50ms" leaves it at the "m": both give the
  // default, as does overflow.
  if (errno != 0 || *end != '\0' || ms < 0) return kDefaultEscDelayMs;
  // Clamped while still a long, so the narrowing cannot wrap.
  return static_cast<int>(std::min<long>(ms, kMaxEscDelayMs));
}

TerminalProfile ChooseTerminalProfile(const TerminalEnvironment& environment,
                                      std::optional<int> terminfoColours) {
  TerminalProfile profile;
  profile.escDelayMs = EscDelayFrom(environment.escDelay);
  profile.screenReader = IsSet(environment.screenReader) && std::string_view(environment.screenReader) != "0";
  std::string_view colorTerm = IsSet(environment.colorTerm) ? environment.colorTerm : "";
  bool declaresTrueColour = colorTerm == "truecolor" || colorTerm == "24bit";
  // The order is the precedence: these two beat COLORTERM, which beats terminfo, so "truecolor"
  // gives colour even where terminfo says 2.
  if (IsSet(environment.noColor) || IsDumb(environment.term)) {
    profile.colour = false;
  } else if (declaresTrueColour) {
    profile.colour = true;
  } else {
    profile.colour = !terminfoColours || *terminfoColours >= 8;
  }
  profile.trueColour = profile.colour && declaresTrueColour;
  return profile;
}

}  // namespace quill
