/*
 * Joins the host's terminal, speaker, folder and clock into one platform, and works out how the
 * terminal can be used. Detection combines environment variables with the terminfo entry that TERM
 * names, and the resulting profile sets up the presenter and the console.
 */
#include "platform/host/host_platform.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/host/terminfo.h"

namespace quill {

namespace {

void FillBlank(TextPage& page) {
  // A cell is two bytes, the character and then its attribute; 07h is light grey on black.
  for (std::size_t i = 0; i < page.size(); i += 2) {
    page[i] = ' ';
    page[i + 1] = 0x07;
  }
}

std::vector<std::string> TerminfoFoldersFromEnvironment() {
  // Where a privileged program is not to take files from its caller's word.
  return TerminfoFolders(secure_getenv("TERMINFO"), secure_getenv("HOME"), secure_getenv("TERMINFO_DIRS"));
}

}  // namespace

TerminalProfile DetectTerminalProfile() {
  TerminalEnvironment environment;
  environment.term = std::getenv("TERM");
  environment.noColor = std::getenv("NO_COLOR");
  environment.colorTerm = std::getenv("COLORTERM");
  environment.escDelay = std::getenv("ESCDELAY");
  environment.screenReader = std::getenv("QUILLMARK_SCREEN_READER");
  std::optional<TerminfoFacts> facts;
  if (environment.term != nullptr) facts = LookUpTerminfo(environment.term, TerminfoFoldersFromEnvironment());
  TerminalProfile profile =
      ChooseTerminalProfile(environment, facts ? std::optional<int>(facts->colours) : std::nullopt);
  // Stays false when there is no terminfo entry to vouch for it.
  profile.eraseToBackground = facts && facts->backColourErase;
  return profile;
}

bool TerminalPlacesCursor() {
  const char* term = std::getenv("TERM");
  // Left empty when TERM is unset or has no entry, so that PlacesCursor can tell an unknown
  // terminal from one known to lack cursor addressing.
  std::optional<bool> cursorAddressing;
  if (term != nullptr) {
    if (std::optional<TerminfoFacts> facts = LookUpTerminfo(term, TerminfoFoldersFromEnvironment()))
      cursorAddressing = facts->cursorAddressing;
  }
  return PlacesCursor(term, cursorAddressing);
}

// Members are built in the header's order, not this list's. profile_ has to stay first there,
// since the presenter and the console take their settings from it.
HostPlatform::HostPlatform(const GroupPrivilege& privilege, OutputBuffer::LargeStorage& largeFrames,
                           Speaker* speaker)
    : profile_(DetectTerminalProfile()),
      presenter_(sink_, largeFrames, profile_.ColourModeFor(profile_.videoModeByte()),
                 QueryTerminalSize(STDOUT_FILENO), profile_.eraseToBackground),
      sink_(STDOUT_FILENO),
      bell_(STDOUT_FILENO),
      session_(STDIN_FILENO, STDOUT_FILENO),
      console_(session_, presenter_, page_, speaker != nullptr ? *speaker : bell_, profile_.escDelayMs,
               profile_.screenReader),
      folder_(".", privilege),
      privileged_(privilege.secure()) {
  FillBlank(page_);
  session_.Enter();
}

// Setting the mode already in use still wipes the page and puts the cursor back.
void HostPlatform::SetTextMode(std::uint8_t mode) {
  FillBlank(page_);
  console_.PlaceCursor({1, 1});
  console_.SetCursorShape(kUnderlineCursor);
  presenter_.SetColourMode(profile_.ColourModeFor(mode));
}

}  // namespace quill
