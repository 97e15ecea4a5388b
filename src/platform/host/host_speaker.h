#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/speaker.h"

namespace quill {

struct HostSpeakerOptions {
  // Not empty: record to this WAV file and play nothing.
  std::string wavPath;
  // The ALSA playback device.
  std::string alsaDevice = "default";
};

// QUILLMARK_SPEAKER_WAV gives wavPath and QUILLMARK_ALSA_DEVICE gives
// alsaDevice; an unset or empty variable leaves the default, and so does
// either in a privileged program.
HostSpeakerOptions HostSpeakerOptionsFromEnvironment();

// The WAV recorder when a path is given; otherwise the ALSA device, which
// rings the bell instead when it cannot be opened; in a build without
// ALSA, the bell alone. ringBell writes BEL to the terminal.
std::unique_ptr<Speaker> MakeHostSpeaker(const HostSpeakerOptions& options, std::function<void()> ringBell);

// As above, with the options from the environment.
std::unique_ptr<Speaker> MakeHostSpeaker(std::function<void()> ringBell);

// Whether this build plays through ALSA.
bool HostSpeakerHasAlsa();

}  // namespace quill
