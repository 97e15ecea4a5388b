/*
 * Paints the standing message on row 1 and the clock and date on row 25. RedrawStatusLine draws
 * all three: a text built at compile time, a fresh clock reading, and the date text that StartDate
 * stored earlier through FormatDate. ShowClock can also run alone to refresh just the time.
 */
#include "screen/status_line.h"

#include <array>
#include <string_view>

#include "common/number_text.h"

namespace quill {

namespace {
// The names themselves, not pointers to them, so that the table needs no
// relocation at start-up.
constexpr char kMonthNames[12][10] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};

constexpr int kClockColumn = 14;
constexpr int kDateColumn = 37;

// The standing message padded to the 76 columns a message covers.
constexpr CountedString<76> kStatusText = [] {
  CountedString<76> text(StatusLine::kStandingMessage);
  while (text.length() < 76) text.Append(' ');
  return text;
}();

template <std::size_t N>
void AppendNumber(CountedString<N>& text, int value) {
  char digits[20];
  const char* end = PutDecimal(digits, value, 0);
  for (const char* c = digits; c != end; ++c) text.Append(static_cast<std::uint8_t>(*c));
}
}  // namespace

// The longest result with a four-digit year, "September 30, 2024", fills the 18 characters
// exactly.
CountedString<18> StatusLine::FormatDate() {
  Date date = clock_.Today();
  // Months count from 1, so December, 12, reads index 11.
  const std::string_view month = kMonthNames[(date.month - 1) % 12];
  CountedString<18> text(month);
  text.Append(' ');
  AppendNumber(text, date.day);
  text.Append(',');
  text.Append(' ');
  AppendNumber(text, date.year);
  return text;
}

void StatusLine::ShowClock() {
  TimeOfDay now = clock_.Now();
  int hour = now.hour;
  const char amPmLetter = hour < 12 ? 'A' : 'P';
  // 15:07 shows as " 3:07P"; noon stays 12 with P, and five past midnight shows as " 0:05A".
  if (hour > 12) hour -= 12;
  char text[6] = {hour >= 10 ? static_cast<char>('0' + hour / 10) : ' ',
                  static_cast<char>('0' + hour % 10),
                  ':',
                  static_cast<char>('0' + now.minute / 10),
                  static_cast<char>('0' + now.minute % 10),
                  amPmLetter};
  // The array has no terminating zero, so the view is given its length.
  screen_.PutAt(kClockColumn, 25, kStatusAttr, std::string_view(text, sizeof text));
}

void StatusLine::RedrawStatusLine() {
  screen_.PutAt(1, 1, kStatusAttr, kStatusText.view());
  ShowClock();
  screen_.PutAt(kDateColumn, 25, kStatusAttr, dateText_);
}

}  // namespace quill
