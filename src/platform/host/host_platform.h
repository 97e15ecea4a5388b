#pragma once

#include <cstdint>

#include "platform/host/bell_speaker.h"
#include "platform/host/fd_output.h"
#include "platform/host/group_privilege.h"
#include "platform/host/local_clock.h"
#include "platform/host/presenter.h"
#include "platform/host/privileged_folder.h"
#include "platform/host/terminal_console.h"
#include "platform/host/terminal_profile.h"
#include "platform/host/terminal_session.h"
#include "platform/platform.h"

namespace quill {

// The platform on a POSIX host: the page shown on the terminal that
// standard input and output belong to, files in the current folder, the
// local clock. It puts the terminal into raw mode on construction; every
// way the process ends puts it back. The group of `privilege`, which must
// outlive the platform, is held only to list the folder and open its files.
//
// Make one for the process, in static storage, with the storage for large
// frames (see OutputBuffer) laid out past what is written sooner: there
// its pages cost memory only as far as such frames have filled them.
class HostPlatform final : public Display, public Process {
 public:
  // `speaker` makes the tones; without one the terminal's bell rings.
  HostPlatform(const GroupPrivilege& privilege, OutputBuffer::LargeStorage& largeFrames,
               Speaker* speaker = nullptr);
  HostPlatform(const HostPlatform&) = delete;
  HostPlatform& operator=(const HostPlatform&) = delete;

  Platform platform() { return {*this, console_, folder_.files(), folder_.directory(), clock_, *this}; }
  const TerminalProfile& profile() const { return profile_; }

  // Display
  std::uint8_t VideoModeByte() override { return static_cast<std::uint8_t>(profile_.videoModeByte()); }
  void SetTextMode(std::uint8_t mode) override;
  TextPage& Page() override { return page_; }
  std::uint8_t StartAttribute() override { return 0x07; }

 private:
  // Process
  void EndProcess(int exitCode) override { console_.End(exitCode); }
  void HoldEnd() override { console_.HoldEnd(); }
  void ReleaseEnd() override { console_.ReleaseEnd(); }
  bool Privileged() override { return privileged_; }

  TerminalProfile profile_;
  Presenter presenter_;
  TextPage page_{};
  FdSink sink_;
  BellSpeaker bell_;
  TerminalSession session_;
  TerminalConsole console_;
  PrivilegedFolder folder_;
  LocalClock clock_;
  bool privileged_;
};

// How this terminal is to be used, from the environment and the terminfo
// database. Where terminfo is looked up is taken from the environment only
// when the program is not privileged.
TerminalProfile DetectTerminalProfile();

// Whether this terminal, as TERM and the terminfo database describe it, can
// show the page (see PlacesCursor).
bool TerminalPlacesCursor();

}  // namespace quill
