/*
 * Translates between key names and PC scan codes by searching one table in both directions, so the
 * two lookups cannot disagree. A code without a name becomes kOther but keeps its value, which
 * pcCode() still returns; a name without a code gets kUnknownKeyScanCode.
 */
#include "platform/key.h"

#include <array>

#include "platform/scan_codes.h"

namespace quill {

namespace {

struct NamedScanCode {
  KeyName name;
  std::uint8_t scanCode;
};

// The size must match the rows: a spare element would be zero-filled, and so pair kCharacter with
// scan code 0 and be found by both searches.
constexpr std::array<NamedScanCode, 23> kNamedScanCodes = {{
    {KeyName::kUp, scan::kUp},
    {KeyName::kDown, scan::kDown},
    {KeyName::kLeft, scan::kLeft},
    {KeyName::kRight, scan::kRight},
    {KeyName::kHome, scan::kHome},
    {KeyName::kEnd, scan::kEnd},
    {KeyName::kPageUp, scan::kPageUp},
    {KeyName::kPageDown, scan::kPageDown},
    {KeyName::kInsert, scan::kInsert},
    {KeyName::kDelete, scan::kDelete},
    {KeyName::kF1, scan::kF1},
    {KeyName::kF2, scan::kF1 + 1},
    {KeyName::kF3, scan::kF1 + 2},
    {KeyName::kF4, scan::kF1 + 3},
    {KeyName::kF5, scan::kF1 + 4},
    {KeyName::kF6, scan::kF1 + 5},
    {KeyName::kF7, scan::kF1 + 6},
    {KeyName::kF8, scan::kF1 + 7},
    {KeyName::kF9, scan::kF1 + 8},
    {KeyName::kF10, scan::kF1 + 9},
    {KeyName::kF11, scan::kF11},
    {KeyName::kF12, scan::kF12},
    {KeyName::kShiftTab, scan::kShiftTab},
}};

}  // namespace

Key Key::Named(KeyName name) {
  for (const NamedScanCode& n : kNamedScanCodes)
    if (n.name == name) return {name, n.scanCode};
  return {KeyName::kOther, kUnknownKeyScanCode};
}

Key Key::FromScanCode(std::uint8_t scanCode) {
  for (const NamedScanCode& n : kNamedScanCodes)
    if (n.scanCode == scanCode) return {n.name, scanCode};
  return {KeyName::kOther, scanCode};
}

}  // namespace quill
