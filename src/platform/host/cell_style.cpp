/*
 * Turns PC display attributes into SGR escape sequences. Tables built at compile time hold the
 * style of each attribute, and AppendStyleChange compares two styles and writes just the
 * parameters that differ. The parameter writer opens the sequence at its first parameter and
 * closes it in its destructor, so its scope must end before the output is measured.
 */
#include "platform/host/cell_style.h"

#include <array>

namespace quill {

namespace {

constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Appends one SGR parameter, separated from any before it.
class SgrParameters {
 public:
  explicit SgrParameters(OutputBuffer& out) : out_(out) {}
  ~SgrParameters() {
    // Closes the sequence only if one was opened, so equal styles leave the buffer untouched.
    if (count_ != 0) out_.Append('m');
  }
  SgrParameters(const SgrParameters&) = delete;
  SgrParameters& operator=(const SgrParameters&) = delete;

  void Add(int value) {
    out_.Append(count_++ == 0 ? std::string_view("\x1b[") : std::string_view(";"));
    out_.AppendNumber(value);
  }

 private:
  OutputBuffer& out_;
  int count_ = 0;
};

// Foreground when `base` is 30, background when it is 40.
void AddColour(SgrParameters& sgr, int colour, int base, ColourMode mode) {
  if (colour < 0) {
    // Gives 39 or 49, the terminal's default foreground or background.
    sgr.Add(base + 9);
  } else if (mode == ColourMode::kTrueColour) {
    Rgb rgb = kVgaPalette[colour];
    sgr.Add(base + 8);
    sgr.Add(2);
    sgr.Add(rgb.red);
    sgr.Add(rgb.green);
    sgr.Add(rgb.blue);
  } else {
    // Bright colours have their own ranges, 90 to 97 and 100 to 107: PC colour 12 as a foreground
    // gives 30 + 60 + 1 = 91.
    sgr.Add((colour >= 8 ? base + 60 : base) + AnsiHue(colour));
  }
}

constexpr std::array<CellStyle, 256> MakeStyles(ColourMode mode) {
  std::array<CellStyle, 256> styles{};
  for (int attribute = 0; attribute < 256; ++attribute)
    styles[static_cast<std::size_t>(attribute)] = StyleOf(static_cast<std::uint8_t>(attribute), mode);
  return styles;
}

// Both colour modes show an attribute in the same PC colours.
constexpr std::array<CellStyle, 256> kColourStyles = MakeStyles(ColourMode::kStandard);
constexpr std::array<CellStyle, 256> kMonochromeStyles = MakeStyles(ColourMode::kMonochrome);

}  // namespace

const std::array<CellStyle, 256>& StylesOf(ColourMode mode) {
  return mode == ColourMode::kMonochrome ? kMonochromeStyles : kColourStyles;
}

Rgb VgaColour(int pcColour) { return kVgaPalette[pcColour & 0x0F]; }

int AnsiHue(int pcColour) {
  // Bright colours share the hue of their dark partners: 1 and 9 both give 4.
  static constexpr std::array<int, 8> kHues = {0, 4, 2, 6, 1, 5, 3, 7};
  return kHues[pcColour & 7];
}

void AppendStyleChange(OutputBuffer& out, const CellStyle& from, const CellStyle& to, ColourMode mode) {
  const std::size_t start = out.size();
  {
    SgrParameters sgr(out);
    if (from.bold != to.bold) sgr.Add(to.bold ? 1 : 22);
    if (from.underline != to.underline) sgr.Add(to.underline ? 4 : 24);
    if (from.reverse != to.reverse) sgr.Add(to.reverse ? 7 : 27);
    if (from.foreground != to.foreground) AddColour(sgr, to.foreground, 30, mode);
    if (from.background != to.background) AddColour(sgr, to.background, 40, mode);
  }
  // In monochrome, turning attributes off one by one can cost more than a
  // reset and turning on what stays; in colour both colours are always
  // named, so the change is never longer.
  const std::size_t change = out.size() - start;
  // The bare reset takes three bytes, so a change that short cannot be beaten.
  if (mode != ColourMode::kMonochrome || change <= 3) return;
  const std::size_t fresh = out.size();
  if (to == CellStyle{}) {
    out.Append("\x1b[m");
  } else {
    SgrParameters sgr(out);
    sgr.Add(0);
    if (to.bold) sgr.Add(1);
    if (to.underline) sgr.Add(4);
    if (to.reverse) sgr.Add(7);
  }
  // The reset must be strictly shorter to win. From bold and underline to plain, ESC[22;24m takes
  // 8 bytes and ESC[m takes 3.
  if (out.size() - fresh < change) {
    out.Move(fresh, start);
  } else {
    out.Truncate(fresh);
  }
}

}  // namespace quill
