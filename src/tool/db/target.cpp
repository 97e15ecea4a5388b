/*
 * Tells a PostgreSQL connection string from a SQLite path by its scheme, and masks the password of
 * such a string in text meant for printing. PasswordSpans serves both uses: ShownTarget masks the
 * spans by position in the string itself, while Redacted takes their text and searches another
 * message for it. A target without a known scheme has no spans, so both give their text back
 * unchanged.
 */
#include "tool/db/target.h"

#include <vector>

#include "common/ascii_case.h"

namespace quill::tool::db {
namespace {

// The result doubles as the offset where the authority starts; 0 means a SQLite path.
std::size_t SchemeLength(std::string_view text) {
  for (std::string_view scheme : {"postgresql://", "postgres://"})
    if (StartsIgnoringCase(text, scheme)) return scheme.size();
  return 0;
}

// A span of the text that holds a password.
struct Span {
  std::size_t at;
  std::size_t length;
};

// Where the passwords are: after "user:" before the '@' of the authority,
// and as the value of each password= parameter after the '?'.
std::vector<Span> PasswordSpans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t scheme = SchemeLength(text);
  if (scheme == 0) return spans;
  std::size_t authorityEnd = text.find_first_of("/?", scheme);
  if (authorityEnd == std::string_view::npos) authorityEnd = text.size();
  std::size_t at = text.rfind('@', authorityEnd);
  if (at != std::string_view::npos && at >= scheme) {
    // A colon after the '@' starts the port, as in "u@h:5432", and gives no span.
    std::size_t colon = text.find(':', scheme);
    if (colon != std::string_view::npos && colon < at) spans.push_back({colon + 1, at - colon - 1});
  }
  std::size_t query = text.find('?', scheme);
  while (query != std::string_view::npos && query < text.size()) {
    std::size_t start = query + 1;
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view pair = text.substr(start, end - start);
    if (StartsIgnoringCase(pair, "password=")) spans.push_back({start + 9, pair.size() - 9});
    query = end < text.size() ? end : std::string_view::npos;
  }
  return spans;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void ReplaceAll(std::string& text, std::string_view what) {
  if (what.empty()) return;
  // The search resumes after the four asterisks; otherwise a password of "*" would match its own
  // replacement forever.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 4))
    text.replace(at, what.size(), "****");
}

}  // namespace

Target ParseTarget(std::string_view text) {
  return {SchemeLength(text) != 0 ? Engine::kPostgres : Engine::kSqlite, std::string(text)};
}

std::string ShownTarget(std::string_view text) {
  std::string shown(text);
  std::vector<Span> spans = PasswordSpans(text);
  // From the last, so that the earlier offsets hold.
  for (auto span = spans.rbegin(); span != spans.rend(); ++span)
    shown.replace(span->at, span->length, "****");
  return shown;
}

std::string Redacted(std::string_view message, std::string_view target) {
  std::string out(message);
  for (const Span& span : PasswordSpans(target)) {
    std::string_view written = target.substr(span.at, span.length);
    ReplaceAll(out, written);
    // "p%40ss" is thus also hidden where a message has it as "p@ss".
    ReplaceAll(out, PercentDecoded(written));
  }
  return out;
}

}  // namespace quill::tool::db
