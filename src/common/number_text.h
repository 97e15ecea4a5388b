#pragma once

namespace quill {

// Numbers spelled out as printf's "%*d", "%0*d" and "%0*llX" would, without
// printf: its machinery is a good part of the C library to page into every
// copy of the program, and nothing else on a student's way to a question
// needs it.

// `value` in decimal, right-aligned in at least `width` characters, padded
// with blanks or, with `zeros`, with zeros after any sign. Returns the end
// of what was written; `out` has room for width or 20 characters, whichever
// is more.
constexpr char* PutDecimal(char* out, long long value, int width, bool zeros = false) {
  char digits[20];
  int count = 0;
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const int length = count + (value < 0 ? 1 : 0);
  if (!zeros)
    for (int i = length; i < width; ++i) *out++ = ' ';
  if (value < 0) *out++ = '-';
  if (zeros)
    for (int i = length; i < width; ++i) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

// The low `digits` hexadecimal digits of `value`, upper case, leading
// zeros included. Returns the end of what was written.
constexpr char* PutHex(char* out, unsigned long long value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  }
  return out + digits;
}

}  // namespace quill
