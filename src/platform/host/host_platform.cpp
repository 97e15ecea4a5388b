#include "platform/host/host_platform.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/host/terminfo.h"

namespace quill {

namespace {

void FillBlank(TextPage& page) {
  for (std::size_t i = 0; i < page.size(); i += 2) {
    page[i] = ' ';
    page[i + 1] = 0x07;
  }
}

}  // namespace

TerminalProfile DetectTerminalProfile() {
  TerminalEnvironment environment;
  environment.term = std::getenv("TERM");
  environment.noColor = std::getenv("NO_COLOR");
  environment.colorTerm = std::getenv("COLORTERM");
  environment.escDelay = std::getenv("ESCDELAY");
  std::optional<TerminfoFacts> facts;
  if (environment.term != nullptr) {
    facts = LookUpTerminfo(environment.term, TerminfoFolders(secure_getenv("TERMINFO"), secure_getenv("HOME"),
                                                             secure_getenv("TERMINFO_DIRS")));
  }
  TerminalProfile profile =
      ChooseTerminalProfile(environment, facts ? std::optional<int>(facts->colours) : std::nullopt);
  profile.eraseToBackground = facts && facts->backColourErase;
  return profile;
}

HostPlatform::HostPlatform(const GroupPrivilege& privilege, Speaker* speaker)
    : profile_(DetectTerminalProfile()),
      sink_(STDOUT_FILENO),
      presenter_(sink_, profile_.ColourModeFor(profile_.videoModeByte()), QueryTerminalSize(STDOUT_FILENO),
                 profile_.eraseToBackground),
      bell_(STDOUT_FILENO),
      session_(STDIN_FILENO, STDOUT_FILENO),
      console_(session_, presenter_, page_, speaker != nullptr ? *speaker : bell_, profile_.escDelayMs),
      folder_(".", privilege) {
  FillBlank(page_);
  session_.Enter();
}

void HostPlatform::SetTextMode(std::uint8_t mode) {
  FillBlank(page_);
  console_.PlaceCursor({1, 1});
  console_.SetCursorShape(kUnderlineCursor);
  presenter_.SetColourMode(profile_.ColourModeFor(mode));
}

}  // namespace quill
