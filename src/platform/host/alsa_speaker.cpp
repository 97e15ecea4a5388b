#if QUILL_HAVE_ALSA

#include "platform/host/alsa_speaker.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/host/alsa_library.h"
#include "platform/host/tone_generator.h"

namespace quill {
namespace {

constexpr unsigned kRate = 48000;
constexpr unsigned kLatencyMicroseconds = 12000;  // the whole device buffer
constexpr int kWaitMilliseconds = 50;

// ALSA reports its own errors on stderr, which would write over the screen.
// Ours are handled where they occur.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Closes the device through the loaded library.
class PcmHandle {
 public:
  PcmHandle(const AlsaLibrary& alsa, snd_pcm_t* pcm) : alsa_(alsa), pcm_(pcm) {}
  ~PcmHandle() { alsa_.close(pcm_); }
  PcmHandle(const PcmHandle&) = delete;
  PcmHandle& operator=(const PcmHandle&) = delete;
  snd_pcm_t* get() const { return pcm_; }

 private:
  const AlsaLibrary& alsa_;
  snd_pcm_t* pcm_;
};

}  // namespace

// The open device and the thread that keeps it fed. While a tone sounds,
// and for a quarter of a second after, the thread writes one period at a
// time as room appears; then it stops the device and sleeps until the next
// tone.
class AlsaSpeaker::Stream {
 public:
  // Nothing when the device cannot be opened or set up.
  static std::unique_ptr<Stream> Open(const AlsaLibrary& alsa, const std::string& device);

  Stream(const AlsaLibrary& alsa, std::unique_ptr<PcmHandle> pcm, snd_pcm_uframes_t bufferFrames,
         snd_pcm_uframes_t periodFrames)
      : alsa_(alsa),
        pcm_(std::move(pcm)),
        bufferFrames_(bufferFrames),
        lingerFrames_(bufferFrames + kRate / 4),
        period_(periodFrames),
        thread_([this] { Run(); }) {}

  ~Stream() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  // Sounds hertz, or silence for 0. False once the device has failed.
  bool Play(int hertz) {
    if (broken_) return false;
    {
      std::lock_guard lock(mutex_);
      wantedHz_ = hertz;
    }
    wake_.notify_one();
    return true;
  }

 private:
  void Run();
  // Writes what the device has room for, up to a period. Returns the frames
  // written, or -1 when the device cannot go on.
  long Feed();
  long Recover(long error) {
    if (error == -EAGAIN) return 0;
    return alsa_.recover(pcm_->get(), static_cast<int>(error), 1) < 0 ? -1 : 0;
  }
  // Keeps a device that takes samples faster than it plays them (the null
  // device does) from running the thread flat out.
  void Pace(long frames);

  const AlsaLibrary& alsa_;
  std::unique_ptr<PcmHandle> pcm_;
  const snd_pcm_uframes_t bufferFrames_;
  const snd_pcm_uframes_t lingerFrames_;
  ToneGenerator tone_{kRate};
  std::vector<std::int16_t> period_;
  std::span<const std::int16_t> pending_;  // rendered, not yet taken by the device
  std::chrono::steady_clock::time_point started_;
  std::uint64_t fedFrames_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  int wantedHz_ = 0;   // guarded by mutex_
  bool quit_ = false;  // guarded by mutex_
  std::atomic<bool> broken_{false};

  std::thread thread_;  // last: it runs on everything above
};

std::unique_ptr<AlsaSpeaker::Stream> AlsaSpeaker::Stream::Open(const AlsaLibrary& alsa,
                                                               const std::string& device) {
  alsa.errorSetHandler(&IgnoreAlsaError);
  snd_pcm_t* raw = nullptr;
  // Non-blocking, so that a device held by someone else fails at once.
  if (alsa.open(&raw, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  auto pcm = std::make_unique<PcmHandle>(alsa, raw);
  snd_pcm_uframes_t bufferFrames = 0;
  snd_pcm_uframes_t periodFrames = 0;
  if (alsa.setParams(pcm->get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                     kLatencyMicroseconds) < 0 ||
      alsa.getParams(pcm->get(), &bufferFrames, &periodFrames) < 0 || periodFrames == 0) {
    return nullptr;
  }
  try {
    return std::make_unique<Stream>(alsa, std::move(pcm), bufferFrames, periodFrames);
  } catch (const std::system_error&) {  // no thread to be had
    return nullptr;
  }
}

void AlsaSpeaker::Stream::Run() {
  bool running = false;  // the device is playing, tone or trailing silence
  snd_pcm_uframes_t quiet = 0;
  int sounding = 0;
  for (;;) {
    int wanted = 0;
    {
      std::unique_lock lock(mutex_);
      if (!running) wake_.wait(lock, [this] { return quit_ || wantedHz_ != 0; });
      if (quit_) return;
      wanted = wantedHz_;
    }
    if (!running) {
      running = true;
      quiet = 0;
      started_ = std::chrono::steady_clock::now();
      fedFrames_ = 0;
    }
    if (wanted != sounding) {
      tone_.Start(wanted);  // 0 fades out
      sounding = wanted;
    }
    const long fed = Feed();
    if (fed < 0) {
      broken_ = true;
      return;
    }
    quiet = tone_.Idle() && pending_.empty() ? quiet + static_cast<snd_pcm_uframes_t>(fed) : 0;
    if (quiet >= lingerFrames_) {
      alsa_.drop(pcm_->get());
      if (alsa_.prepare(pcm_->get()) < 0) {
        broken_ = true;
        return;
      }
      running = false;
    }
  }
}

long AlsaSpeaker::Stream::Feed() {
  const int ready = alsa_.wait(pcm_->get(), kWaitMilliseconds);
  if (ready < 0) return Recover(ready);
  const snd_pcm_sframes_t room = alsa_.availUpdate(pcm_->get());
  if (room < 0) return Recover(room);
  if (room == 0) return 0;
  if (pending_.empty()) {
    const std::span<std::int16_t> next(period_.data(),
                                       std::min(period_.size(), static_cast<std::size_t>(room)));
    tone_.Fill(next);
    pending_ = next;
  }
  const auto frames = std::min<snd_pcm_uframes_t>(pending_.size(), static_cast<snd_pcm_uframes_t>(room));
  const snd_pcm_sframes_t written = alsa_.writei(pcm_->get(), pending_.data(), frames);
  if (written < 0) return Recover(written);
  pending_ = pending_.subspan(static_cast<std::size_t>(written));
  Pace(written);
  return written;
}

void AlsaSpeaker::Stream::Pace(long frames) {
  fedFrames_ += static_cast<std::uint64_t>(frames);
  const auto elapsed = std::chrono::steady_clock::now() - started_;
  const auto played = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * kRate / 1'000'000);
  const std::uint64_t ahead = fedFrames_ > played ? fedFrames_ - played : 0;
  if (ahead > 2 * bufferFrames_) {
    std::this_thread::sleep_for(std::chrono::microseconds((ahead - bufferFrames_) * 1'000'000 / kRate));
  }
}

AlsaSpeaker::AlsaSpeaker(std::string device, std::function<void()> ringBell)
    : device_(std::move(device)), ringBell_(std::move(ringBell)) {}

AlsaSpeaker::~AlsaSpeaker() = default;

void AlsaSpeaker::On(int hertz) {
  if (hertz <= 0) return Off();
  if (!opened_) {
    opened_ = true;
    alsa_ = AlsaLibrary::Load();
    if (alsa_) stream_ = Stream::Open(*alsa_, device_);
  }
  if (stream_ && stream_->Play(hertz)) return;
  if (ringBell_) ringBell_();
}

void AlsaSpeaker::Off() {
  if (stream_) stream_->Play(0);
}

}  // namespace quill

#endif  // QUILL_HAVE_ALSA
