/*
 * Chooses the speaker by its options at run time and by QUILL_HAVE_ALSA at build time. The
 * environment is read into an options struct first, so a caller can also fill one in itself. The
 * bell callback is moved on to the speaker that may ring it; the WAV recorder is not given it.
 */
#include "platform/host/host_speaker.h"

#include <cstdlib>
#include <utility>

#include "platform/host/wav_speaker.h"
#if QUILL_HAVE_ALSA
#include "platform/host/alsa_speaker.h"
#endif

namespace quill {
namespace {

#if !QUILL_HAVE_ALSA
// Without sound support: each tone is one ring of the terminal bell.
class RingingSpeaker final : public Speaker {
 public:
  explicit RingingSpeaker(std::function<void()> ringBell) : ringBell_(std::move(ringBell)) {}
  void On(int hertz) override {
    // Calling an empty std::function would throw, so a missing callback makes the tone silent.
    if (hertz > 0 && ringBell_) ringBell_();
  }
  void Off() override {}

 private:
  std::function<void()> ringBell_;
};
#endif

// Both name a file or a device: a privileged program takes neither.
void ReadVariable(const char* name, std::string& into) {
  // secure_getenv returns null in a privileged program, so the test below treats that case like an
  // unset variable.
  const char* value = secure_getenv(name);
  if (value != nullptr && *value != '\0') into = value;
}

}  // namespace

HostSpeakerOptions HostSpeakerOptionsFromEnvironment() {
  HostSpeakerOptions options;
  ReadVariable("QUILLMARK_SPEAKER_WAV", options.wavPath);
  ReadVariable("QUILLMARK_ALSA_DEVICE", options.alsaDevice);
  return options;
}

std::unique_ptr<Speaker> MakeHostSpeaker(const HostSpeakerOptions& options, std::function<void()> ringBell) {
  if (!options.wavPath.empty()) return std::make_unique<WavSpeaker>(options.wavPath);
#if QUILL_HAVE_ALSA
  return std::make_unique<AlsaSpeaker>(options.alsaDevice, std::move(ringBell));
#else
  return std::make_unique<RingingSpeaker>(std::move(ringBell));
#endif
}

std::unique_ptr<Speaker> MakeHostSpeaker(std::function<void()> ringBell) {
  return MakeHostSpeaker(HostSpeakerOptionsFromEnvironment(), std::move(ringBell));
}

bool HostSpeakerHasAlsa() {
#if QUILL_HAVE_ALSA
  return true;
#else
  return false;
#endif
}

}  // namespace quill
