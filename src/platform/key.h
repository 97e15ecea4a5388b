#pragma once

#include <cstdint>

namespace quill {

// What a key stands for: most keys are characters, the others have a name.
enum class KeyName : std::uint8_t {
  kCharacter,  // an ordinary key: Key::character() says which
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kShiftTab,
  kOther,  // Alt with a letter or digit, Ctrl+Space, or what no key of the keyboard sends
};

// One key as the console gives it, made once where the input is read.
class Key {
 public:
  constexpr Key() = default;
  static constexpr Key Character(std::uint8_t code) { return {KeyName::kCharacter, code}; }
  // The key of a name, with the scan code the PC keyboard gives it.
  static Key Named(KeyName name);
  // The key of a PC scan code, the code the PC keyboard gives after a 0:
  // how the platform's decoder and key scripts make the named keys.
  static Key FromScanCode(std::uint8_t scanCode);

  constexpr KeyName name() const { return static_cast<KeyName>(value_ >> 8); }
  constexpr bool IsCharacter() const { return value_ < 0x100; }
  constexpr bool Is(std::uint8_t character) const { return value_ == character; }
  constexpr bool Is(KeyName name) const { return this->name() == name; }
  // The character of an ordinary key; 0 for a named one.
  constexpr std::uint8_t character() const { return IsCharacter() ? static_cast<std::uint8_t>(value_) : 0; }
  // The PC keyboard's scan code of a named key; 0 for a character.
  constexpr std::uint8_t scanCode() const { return IsCharacter() ? 0 : static_cast<std::uint8_t>(value_); }
  // The last code the PC keyboard gives for the key: the character, or a
  // named key's scan code. Only the rules that take keys raw, as the PC's
  // keyboard delivered them, use it.
  constexpr std::uint8_t pcCode() const { return static_cast<std::uint8_t>(value_); }

  friend constexpr bool operator==(Key, Key) = default;

 private:
  constexpr Key(KeyName name, std::uint8_t code)
      : value_(static_cast<std::uint16_t>(static_cast<unsigned>(name) << 8 | code)) {}

  // The name above the character, or above the scan code of a named key:
  // one compare tells a character.
  std::uint16_t value_ = 0;
};

}  // namespace quill
