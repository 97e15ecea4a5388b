/*
 * Decodes the terminal's byte stream into PC keys with a state machine. Feed passes a byte to the
 * handler for the current state, which may queue a key, change the state or hand the byte to
 * another handler; finished keys wait in a ring buffer for TakeKey. A lone Esc looks just like the
 * start of a sequence, so the caller has to call Expire once Deadline has passed to settle what
 * the pending bytes meant. Sequences that match no key are still consumed whole and reported as an
 * unknown key, so their bytes are not taken for typing.
 */
#include "platform/host/key_decoder.h"

#include <algorithm>

#include "common/cp437.h"

namespace quill {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kSub = 0x1A;

// Alt+A to Alt+Z: the scan code of each letter's key.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
};

// Alt+1 to Alt+9 give 78h to 80h, Alt+0 gives 81h.
constexpr std::uint8_t AltDigitScanCode(std::uint8_t digit) {
  return digit == '0' ? 0x81 : static_cast<std::uint8_t>(0x78 + (digit - '1'));
}

constexpr bool IsLetter(std::uint8_t byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}
constexpr bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }
constexpr bool IsControl(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// F1 to F10 are consecutive scan codes; F11 and F12 are not.
constexpr std::uint8_t FunctionKey(int number) {
  if (number == 11) return scan::kF11;
  if (number == 12) return scan::kF12;
  return static_cast<std::uint8_t>(scan::kF1 + number - 1);
}

// The keys of "ESC [ n ~" as xterm, the Linux console, rxvt and tmux send
// them (rxvt ends shifted and control forms with $, ^ or @ instead of ~).
std::uint8_t TildeKey(int number) {
  switch (number) {
    case 1: return scan::kHome;
    case 2: return scan::kInsert;
    case 3: return scan::kDelete;
    case 4: return scan::kEnd;
    case 5: return scan::kPageUp;
    case 6: return scan::kPageDown;
    case 7: return scan::kHome;
    case 8: return scan::kEnd;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return FunctionKey(number - 10);
    // The numbering skips 16, hence the new offset: 15 - 10 is F5 and 17 - 11 is F6.
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return FunctionKey(number - 11);
    case 23: return scan::kF11;
    case 24: return scan::kF12;
    default: return kUnknownKeyScanCode;
  }
}

// Finals that cursor and function keys share between CSI and SS3; rxvt's
// lower-case arrows are its shifted (CSI) and control (SS3) forms.
std::uint8_t LetterKey(std::uint8_t final) {
  switch (final) {
    case 'A':
    case 'a': return scan::kUp;
    case 'B':
    case 'b': return scan::kDown;
    case 'C':
    case 'c': return scan::kRight;
    case 'D':
    case 'd': return scan::kLeft;
    case 'H': return scan::kHome;
    case 'F': return scan::kEnd;
    case 'P': return FunctionKey(1);
    case 'Q': return FunctionKey(2);
    case 'R': return FunctionKey(3);
    case 'S': return FunctionKey(4);
    default: return kUnknownKeyScanCode;
  }
}

}  // namespace

void KeyDecoder::Feed(std::uint8_t byte, std::int64_t nowMs) {
  // Each byte restarts the wait, so a sequence that arrives slowly expires only after a full delay
  // of silence.
  lastByteMs_ = nowMs;
  Process(byte);
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
  // Nothing is pending, so the caller needs no timeout.
  if (state_ == State::kGround) return std::nullopt;
  return lastByteMs_ + escDelayMs_;
}

void KeyDecoder::Expire(std::int64_t nowMs) {
  // A call that comes early, or with nothing pending, changes nothing.
  if (state_ == State::kGround || nowMs < lastByteMs_ + escDelayMs_) return;
  switch (state_) {
    case State::kEscape: Emit(kEsc); break;
    case State::kSs3:
      // ESC O with silence after it was Alt+O; once parameter bytes have come, it was a sequence
      // that broke off.
      if (parameterBytes_ == 0)
        EmitExtended(kLetterScanCodes['O' - 'A']);
      else
        EmitUnknown();
      break;
    case State::kDcsOrAltP: EmitExtended(kLetterScanCodes['P' - 'A']); break;
    case State::kUtf8:
      // The unfinished character is dropped, but the Esc before it still counts as a key.
      if (utf8AfterEscape_) Emit(kEsc);
      break;
    // This takes in ESC [ with nothing after it, so Alt+[ comes out as an unknown key.
    default: EmitUnknown(); break;
  }
  state_ = State::kGround;
  // Drops a half-read character so that its bytes cannot join the next one.
  utf8_.Reset();
}

Key KeyDecoder::TakeKey() {
  // The caller must know that a key is waiting; an empty queue is not checked for here.
  Key key = keys_[first_];
  first_ = (first_ + 1) % kCapacity;
  --count_;
  return key;
}

void KeyDecoder::Emit(Key key) {
  if (count_ == kCapacity) return;  // the caller keeps room; see Feed
  keys_[(first_ + count_) % kCapacity] = key;
  ++count_;
}

void KeyDecoder::Process(std::uint8_t byte) {
  switch (state_) {
    case State::kGround: Ground(byte); break;
    case State::kEscape: Escape(byte); break;
    case State::kCsi: Csi(byte); break;
    // The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
    case State::kLinuxFunction:
      if (byte >= 'A' && byte <= 'E') {
        EmitExtended(FunctionKey(byte - 'A' + 1));
        state_ = State::kGround;
      } else if (IsControl(byte) || byte >= 0x80) {
        Abort(byte);
      } else {
        EmitUnknown();
        state_ = State::kGround;
      }
      break;
    case State::kSs3: Ss3(byte); break;
    case State::kDcsOrAltP:
      // A further byte shows that ESC P opened a control string and was not Alt+P. The state
      // changes first, so that this byte is read as part of the string.
      state_ = State::kString;
      Process(byte);
      break;
    case State::kString:
      if (byte == kEsc) {
        state_ = State::kStringEscape;
      } else if (byte == kBel || byte == kCan || byte == kSub) {
        EmitUnknown();
        state_ = State::kGround;
      }
      break;
    case State::kStringEscape:
      EmitUnknown();
      state_ = State::kGround;
      if (byte != '\\') Escape(byte);  // an Esc that starts something new
      break;
    case State::kMouse:
      // The report's bytes are counted and not looked at, since a coordinate may have the value of
      // a key.
      if (--mouseBytesLeft_ == 0) {
        EmitUnknown();
        state_ = State::kGround;
      }
      break;
    case State::kUtf8: Text(byte); break;
  }
}

void KeyDecoder::Ground(std::uint8_t byte) {
  switch (byte) {
    case kEsc: state_ = State::kEscape; return;
    // A line feed counts as Enter too, so Ctrl+J cannot be told apart from it.
    case '\r':
    case '\n': Emit('\r'); return;
    // Terminals differ in which of these two bytes the Backspace key sends.
    case 0x7F:
    case 0x08: Emit(0x08); return;
    case 0x00: EmitExtended(scan::kCtrlAt); return;
    default: break;
  }
  if (byte < 0x80) {
    Emit(byte);
    return;
  }
  utf8AfterEscape_ = false;
  state_ = State::kUtf8;
  Text(byte);
}

void KeyDecoder::Escape(std::uint8_t byte) {
  // Ground is set first, so the branches that finish a key at once need not set it.
  state_ = State::kGround;
  switch (byte) {
    case '[':
      state_ = State::kCsi;
      StartParameters();
      return;
    case 'O':
      state_ = State::kSs3;
      StartParameters();
      return;
    case 'P': state_ = State::kDcsOrAltP; return;
    case ']':
    case '_':
    case '^': state_ = State::kString; return;
    case kEsc:
      // A second Esc settles the first as a key of its own and begins a new wait for itself.
      Emit(kEsc);
      state_ = State::kEscape;
      return;
    default: break;
  }
  if (IsLetter(byte)) {
    // Setting bit 20h folds the case: q and Q both give index 16, scan code 10h. Capital O and P
    // do not get here, as they open sequences above.
    EmitExtended(kLetterScanCodes[(byte | 0x20) - 'a']);
  } else if (IsDigit(byte)) {
    EmitExtended(AltDigitScanCode(byte));
  } else if (IsControl(byte)) {
    Emit(kEsc);  // Esc, then a control key on its own
    Ground(byte);
  } else if (byte < 0x80) {
    EmitUnknown();  // Alt with a punctuation key
  } else {
    utf8AfterEscape_ = true;
    state_ = State::kUtf8;
    Text(byte);
  }
}

void KeyDecoder::Text(std::uint8_t byte) {
  switch (utf8_.Feed(byte)) {
    case Utf8Decoder::Result::kNeedMore: return;
    case Utf8Decoder::Result::kCharacter:
      state_ = State::kGround;
      // Without Alt, a character that has no CP437 code from 80h up gives no key at all.
      if (utf8AfterEscape_) {
        EmitUnknown();  // Alt with a character beyond ASCII
      } else if (auto code = UnicodeToCp437(utf8_.character(), LookAlikes::kTaken); code && *code >= 0x80) {
        // Characters whose glyph sits on a control code are not typed as
        // that control key.
        Emit(*code);
      }
      return;
    case Utf8Decoder::Result::kMalformed:
      state_ = State::kGround;
      if (utf8AfterEscape_) Emit(kEsc);
      return;
    case Utf8Decoder::Result::kMalformedRetry:
      state_ = State::kGround;
      if (utf8AfterEscape_) Emit(kEsc);
      // This byte broke off the character without belonging to it, so it is read again from the
      // start; otherwise its key would be lost.
      Ground(byte);
      return;
  }
}

void KeyDecoder::StartParameters() {
  parameters_.fill(0);
  parameterIndex_ = 0;
  parameterBytes_ = 0;
  privateMarker_ = false;
  intermediate_ = false;
}

void KeyDecoder::Parameter(std::uint8_t byte) {
  ++parameterBytes_;
  if (IsDigit(byte)) {
    // Parameters beyond the array are counted but not stored. The cap of 9999 keeps a long run of
    // digits from overflowing the int.
    if (parameterIndex_ < kMaxParameters) {
      parameters_[parameterIndex_] = std::min(parameters_[parameterIndex_] * 10 + (byte - '0'), 9999);
    }
  } else if (byte == ';' || byte == ':') {
    ++parameterIndex_;
  } else {
    privateMarker_ = true;  // < = > ?
  }
}

// The broken sequence gives one unknown key. An Esc then starts a new sequence, CAN and SUB are
// swallowed because they only cancel, and another byte is read afresh as a key.
void KeyDecoder::Abort(std::uint8_t byte) {
  EmitUnknown();
  state_ = State::kGround;
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte != kCan && byte != kSub) {
    Ground(byte);
  }
}

void KeyDecoder::Csi(std::uint8_t byte) {
  // The order of the tests matters: $ lies among the intermediates 20h to 2Fh and [ among the
  // finals 40h to 7Eh, so each is tried before its range.
  if (byte >= 0x30 && byte <= 0x3F) {
    Parameter(byte);
  } else if (byte == '$' && !privateMarker_ && !intermediate_) {
    FinishCsi(byte);  // rxvt's shifted editing keys end in $
  } else if (byte >= 0x20 && byte <= 0x2F) {
    intermediate_ = true;
  } else if (byte == '[' && parameterBytes_ == 0 && !intermediate_) {
    state_ = State::kLinuxFunction;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    FinishCsi(byte);
  } else {
    Abort(byte);
  }
}

void KeyDecoder::FinishCsi(std::uint8_t final) {
  state_ = State::kGround;
  if (final == 'M' && parameterBytes_ == 0 && !intermediate_) {
    state_ = State::kMouse;  // a mouse report: three raw bytes follow
    mouseBytesLeft_ = 3;
    return;
  }
  if (privateMarker_ || intermediate_) {
    EmitUnknown();
  } else if (final == '~' || final == '$' || final == '^' || final == '@') {
    // Later parameters, which carry modifiers, are ignored: ESC [ 3 ; 5 ~ gives plain Delete.
    EmitExtended(TildeKey(parameters_[0]));
  } else if (final == 'Z') {
    EmitExtended(scan::kShiftTab);
  } else {
    EmitExtended(LetterKey(final));
  }
}

void KeyDecoder::Ss3(std::uint8_t byte) {
  if (IsDigit(byte) || byte == ';') {
    Parameter(byte);  // old xterm modifier forms such as ESC O 5 C
  } else if (byte >= 0x40 && byte <= 0x7E) {
    FinishSs3(byte);
  } else if (byte >= 0x20 && byte < 0x40) {
    EmitUnknown();
    state_ = State::kGround;
  } else {
    Abort(byte);
  }
}

void KeyDecoder::FinishSs3(std::uint8_t final) {
  state_ = State::kGround;
  // The keypad in application mode.
  if (final == 'M') {
    Emit('\r');
  } else if (final >= 'j' && final <= 'y') {
    static constexpr char kKeypad[] = "*+,-./0123456789";
    // The finals run in step with the string: j is *, p is 0 and y is 9.
    Emit(static_cast<std::uint8_t>(kKeypad[final - 'j']));
  } else if (final == 'X') {
    Emit('=');
  } else {
    // Parameters read on the way are not used, so ESC O 5 C gives plain Right.
    EmitExtended(LetterKey(final));
  }
}

}  // namespace quill
