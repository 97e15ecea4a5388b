#include "platform/host/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace quill {

namespace {

constexpr int kLegacyMagic = 0432;       // numbers of 16 bits
constexpr int kExtendedMagic = 01036;    // numbers of 32 bits
constexpr int kColoursIndex = 13;        // "colors" among the numeric capabilities
constexpr int kCursorAddressIndex = 10;  // "cup" among the string capabilities
constexpr int kBceIndex = 28;            // "bce" among the booleans
constexpr std::size_t kHeaderBytes = 12;

int Short(std::span<const unsigned char> bytes, std::size_t at) {
  return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

const std::array<const char*, 4> kSystemFolders = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                                   "/usr/lib/terminfo"};

// Where the sections of a compiled entry lie.
struct Layout {
  std::size_t numbersAt = 0;  // the first numeric capability
  std::size_t numberWidth = 2;
  int numbers = 0;
  int strings = 0;
  std::size_t StringsAt() const { return numbersAt + static_cast<std::size_t>(numbers) * numberWidth; }
};

std::optional<Layout> LayoutOf(std::span<const unsigned char> entry) {
  if (entry.size() < kHeaderBytes) return std::nullopt;
  int magic = Short(entry, 0);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
  int namesBytes = Short(entry, 2);
  int booleans = Short(entry, 4);
  Layout layout;
  layout.numbers = Short(entry, 6);
  layout.strings = Short(entry, 8);
  if (namesBytes < 0 || booleans < 0 || layout.numbers < 0 || layout.strings < 0) return std::nullopt;
  layout.numbersAt = kHeaderBytes + static_cast<std::size_t>(namesBytes + booleans);
  layout.numbersAt += layout.numbersAt % 2;  // numbers start on an even offset
  layout.numberWidth = magic == kLegacyMagic ? 2 : 4;
  return layout;
}

// An entry is read as far as its first 4 KiB. The facts lie in its first
// few hundred bytes but for very long names, so a short read comes first and
// the whole of it only when they lie beyond: at start-up, the page of stack
// a 4 KiB buffer would touch is then touched by no copy of the program.
constexpr std::size_t kShortRead = 512;
constexpr std::size_t kLongestRead = 4096;

// Whether the last fact taken, the cursor addressing, lies beyond these
// first bytes of a longer entry.
bool FactsBeyond(std::span<const unsigned char> first) {
  std::optional<Layout> layout = LayoutOf(first);
  return layout && layout->StringsAt() + 2 * (kCursorAddressIndex + 1) > first.size();
}

}  // namespace

std::optional<int> TerminfoColours(std::span<const unsigned char> entry) {
  std::optional<Layout> layout = LayoutOf(entry);
  if (!layout) return std::nullopt;
  if (layout->numbers <= kColoursIndex) return 0;  // an entry without colours
  std::size_t width = layout->numberWidth;
  std::size_t at = layout->numbersAt + kColoursIndex * width;
  if (at + width > entry.size()) return std::nullopt;
  long value = width == 2
                   ? Short(entry, at)
                   : static_cast<std::int32_t>(entry[at] | (entry[at + 1] << 8) | (entry[at + 2] << 16) |
                                               (static_cast<std::uint32_t>(entry[at + 3]) << 24));
  if (value < 0) return 0;  // absent or cancelled: no colours
  return static_cast<int>(value);
}

std::optional<bool> TerminfoCursorAddressing(std::span<const unsigned char> entry) {
  std::optional<Layout> layout = LayoutOf(entry);
  if (!layout) return std::nullopt;
  if (layout->strings <= kCursorAddressIndex) return false;
  std::size_t at = layout->StringsAt() + 2 * kCursorAddressIndex;
  if (at + 2 > entry.size()) return std::nullopt;
  return Short(entry, at) >= 0;  // -1 absent, -2 cancelled
}

std::optional<TerminfoFacts> ReadTerminfo(std::span<const unsigned char> entry) {
  std::optional<int> colours = TerminfoColours(entry);
  if (!colours) return std::nullopt;
  TerminfoFacts facts;
  facts.colours = *colours;
  // The booleans follow the 12-byte header and the names, one byte each.
  int namesBytes = Short(entry, 2);
  int booleans = Short(entry, 4);
  std::size_t at = kHeaderBytes + static_cast<std::size_t>(namesBytes) + kBceIndex;
  facts.backColourErase = booleans > kBceIndex && at < entry.size() && entry[at] == 1;
  // An entry cut short before its strings is not taken for a dumb terminal.
  facts.cursorAddressing = TerminfoCursorAddressing(entry).value_or(true);
  return facts;
}

std::vector<std::string> TerminfoFolders(const char* terminfo, const char* home, const char* terminfoDirs) {
  std::vector<std::string> folders;
  if (terminfo != nullptr && *terminfo != '\0') folders.emplace_back(terminfo);
  if (home != nullptr && *home != '\0') folders.push_back(std::string(home) + "/.terminfo");
  bool systemAdded = false;
  auto addSystem = [&] {
    if (systemAdded) return;
    systemAdded = true;
    for (const char* folder : kSystemFolders) folders.emplace_back(folder);
  };
  if (terminfoDirs != nullptr && *terminfoDirs != '\0') {
    std::string_view dirs(terminfoDirs);
    for (;;) {
      std::size_t colon = dirs.find(':');
      std::string_view dir = dirs.substr(0, colon);
      if (dir.empty()) {
        addSystem();  // an empty entry stands for the system's folders
      } else {
        folders.emplace_back(dir);
      }
      if (colon == std::string_view::npos) break;
      dirs.remove_prefix(colon + 1);
    }
  }
  addSystem();
  return folders;
}

namespace {

// The facts of an entry whose first bytes did not hold them, from its first
// 4 KiB; from those first bytes should the file no longer read.
[[gnu::noinline]] std::optional<TerminfoFacts> ReadLongEntry(int fd, std::span<const unsigned char> first) {
  std::array<unsigned char, kLongestRead> entry{};
  ssize_t n = pread(fd, entry.data(), entry.size(), 0);
  if (n < static_cast<ssize_t>(first.size())) return ReadTerminfo(first);
  return ReadTerminfo(std::span(entry.data(), static_cast<std::size_t>(n)));
}

}  // namespace

std::optional<TerminfoFacts> LookUpTerminfo(std::string_view term, const std::vector<std::string>& folders) {
  if (term.empty() || term.find('/') != std::string_view::npos) return std::nullopt;
  // Spelled out rather than formatted: printf's machinery is a good part
  // of the C library to page in, and nothing else at start-up needs it.
  constexpr std::string_view kDigits = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  const std::array<char, 2> hex{kDigits[first >> 4], kDigits[first & 0xF]};
  for (const std::string& folder : folders) {
    // Linux keeps entries under their first letter, macOS under its code.
    for (std::string_view sub : {std::string_view(term.data(), 1), std::string_view(hex.data(), 2)}) {
      std::string path = folder + "/" + std::string(sub) + "/" + std::string(term);
      int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      std::array<unsigned char, kShortRead> entry{};
      ssize_t n = read(fd, entry.data(), entry.size());
      std::optional<TerminfoFacts> facts;
      if (n > 0) {
        std::span<const unsigned char> read(entry.data(), static_cast<std::size_t>(n));
        facts = n == static_cast<ssize_t>(kShortRead) && FactsBeyond(read) ? ReadLongEntry(fd, read)
                                                                           : ReadTerminfo(read);
      }
      close(fd);
      if (n <= 0) continue;
      return facts;
    }
  }
  return std::nullopt;
}

}  // namespace quill
