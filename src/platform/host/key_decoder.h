#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/utf8.h"
#include "platform/key.h"
#include "platform/scan_codes.h"

namespace quill {

inline constexpr int kDefaultEscDelayMs = 25;
inline constexpr int kMaxEscDelayMs = 50;

// Turns the bytes a terminal sends into keys: an ordinary key as its
// character, any other as the key of its PC scan code (an escape sequence
// or Alt combination that no PC key sends as the unknown key).
//
// Timing: a terminal sends a whole escape sequence at once, a person never
// types that fast, so an Esc (or an ambiguous start such as ESC O, which is
// also Alt+O) that nothing follows within the Esc delay is taken as the key
// itself. Time is given by the caller in milliseconds of a steady clock;
// Feed only notes it, Expire settles what is left unfinished. The caller
// calls Expire only after taking every byte received so far, so a sequence
// whose bytes arrive in separate reads decodes as if read at once.
class KeyDecoder {
 public:
  static constexpr std::size_t kCapacity = 256;
  // The most keys one fed byte (or one Expire) can add.
  static constexpr std::size_t kMostKeysPerByte = 6;

  explicit KeyDecoder(int escDelayMs = kDefaultEscDelayMs) : escDelayMs_(escDelayMs) {}

  // One byte received at `nowMs`. Needs Room() >= kMostKeysPerByte.
  void Feed(std::uint8_t byte, std::int64_t nowMs);
  // Settles an unfinished sequence if its Esc delay has run out by `nowMs`.
  void Expire(std::int64_t nowMs);
  // When Expire will settle the unfinished sequence, if there is one.
  std::optional<std::int64_t> Deadline() const;

  bool HasKey() const { return count_ != 0; }
  Key TakeKey();
  std::size_t Room() const { return kCapacity - count_; }

 private:
  enum class State {
    kGround,
    kEscape,         // ESC
    kCsi,            // ESC [
    kLinuxFunction,  // ESC [ [
    kSs3,            // ESC O
    kDcsOrAltP,      // ESC P
    kString,         // OSC, DCS, APC, PM: up to BEL or ESC backslash
    kStringEscape,   // ESC inside a string
    kMouse,          // the three bytes after ESC [ M
    kUtf8,           // inside a multi-byte character
  };

  void Process(std::uint8_t byte);
  void Ground(std::uint8_t byte);
  void Escape(std::uint8_t byte);
  void Csi(std::uint8_t byte);
  void Ss3(std::uint8_t byte);
  void Text(std::uint8_t byte);
  void StartParameters();
  void Parameter(std::uint8_t byte);
  void FinishCsi(std::uint8_t final);
  void FinishSs3(std::uint8_t final);
  // Ends an unfinished sequence on a byte that cannot belong to it; the byte
  // is then read afresh.
  void Abort(std::uint8_t byte);

  void Emit(Key key);
  void Emit(std::uint8_t character) { Emit(Key::Character(character)); }
  void EmitExtended(std::uint8_t scanCode) { Emit(Key::FromScanCode(scanCode)); }
  void EmitUnknown() { EmitExtended(kUnknownKeyScanCode); }

  static constexpr int kMaxParameters = 4;

  int escDelayMs_;
  State state_ = State::kGround;
  std::int64_t lastByteMs_ = 0;
  Utf8Decoder utf8_;
  bool utf8AfterEscape_ = false;
  std::array<int, kMaxParameters> parameters_{};
  int parameterIndex_ = 0;
  int parameterBytes_ = 0;
  bool privateMarker_ = false;
  bool intermediate_ = false;
  int mouseBytesLeft_ = 0;

  std::array<Key, kCapacity> keys_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace quill
