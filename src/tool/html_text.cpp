/*
 * Turns a text with HTML tags, character references and TeX marks into plain text, keeping a
 * source position for what it writes. One pass walks the input and, at a '<' or '&', tries to take
 * a whole tag or reference; the number of bytes taken moves the pass on, and zero means the byte
 * is ordinary text. What was taken is listed once per spelling, and markup that text cannot show
 * adds a fault. A tag that breaks lines leaves only a pending break, which becomes a space when
 * more text follows. The same pass also answers whether a text would be read as HTML at all.
 */
#include "tool/html_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "tool/cp437_text.h"
#include "tool/plain_text.h"

namespace quill::tool {
namespace {

// ASCII only, whatever the locale: the bytes of a longer UTF-8 character are neither letters nor
// digits, so they end a tag or reference name.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Decides what becomes of a tag: an inline one vanishes, a break leaves a space between texts, an
// unshowable one vanishes too but adds a fault, and an unknown one stays in the text as written.
enum class Kind { kInline, kBreak, kUnshowable, kUnknown };

// Expects the name in lower case, as TagAt returns it, since the lists are compared exactly.
Kind KindOf(std::string_view name) {
  if (name.find(':') != std::string_view::npos) return Kind::kInline;  // <o:p>, <w:sdt>: markup, no text
  if (OneOf(name,
            {"a",     "abbr", "b",      "bdi",    "bdo", "big",   "cite", "code", "data", "del", "dfn",
             "em",    "font", "i",      "ins",    "kbd", "label", "mark", "nobr", "q",    "s",   "samp",
             "small", "span", "strike", "strong", "sub", "sup",   "time", "tt",   "u",    "var", "wbr"}))
    return Kind::kInline;
  if (OneOf(name, {"address", "article", "aside", "blockquote", "body", "br",  "center", "div",
                   "footer",  "h1",      "h2",    "h3",         "h4",   "h5",  "h6",     "header",
                   "hr",      "html",    "main",  "nav",        "p",    "pre", "section"}))
    return Kind::kBreak;
  if (OneOf(name, {"applet",   "area",   "audio",  "button", "canvas", "caption", "col",    "colgroup",
                   "dd",       "dl",     "dt",     "embed",  "figure", "form",    "iframe", "img",
                   "input",    "li",     "map",    "math",   "object", "ol",      "option", "picture",
                   "script",   "select", "source", "style",  "svg",    "table",   "tbody",  "td",
                   "textarea", "tfoot",  "th",     "thead",  "tr",     "track",   "ul",     "video"}))
    return Kind::kUnshowable;
  return Kind::kUnknown;
}

// The named references of HTML 4, which rich-text editors write.
struct Named {
  std::string_view name;
  char32_t character;
};
// U+00A0 to U+00FF in their order.
constexpr std::array<std::string_view, 96> kLatin1 = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
// The Greek letters from U+0391 (capitals, no U+03A2) and U+03B1.
constexpr std::array<std::string_view, 25> kGreek = {
    "alpha", "beta",   "gamma",   "delta", "epsilon", "zeta",    "eta",  "theta", "iota",
    "kappa", "lambda", "mu",      "nu",    "xi",      "omicron", "pi",   "rho",   "sigmaf",
    "sigma", "tau",    "upsilon", "phi",   "chi",     "psi",     "omega"};
constexpr Named kOthers[] = {
    {"quot", 0x22},     {"amp", 0x26},      {"apos", 0x27},     {"lt", 0x3C},        {"gt", 0x3E},
    {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},   {"Yuml", 0x178},
    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},   {"thetasym", 0x3D1}, {"upsih", 0x3D2},
    {"piv", 0x3D6},     {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009},  {"zwnj", 0x200C},
    {"zwj", 0x200D},    {"lrm", 0x200E},    {"rlm", 0x200F},    {"ndash", 0x2013},   {"mdash", 0x2014},
    {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"ldquo", 0x201C},   {"rdquo", 0x201D},
    {"bdquo", 0x201E},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},    {"hellip", 0x2026},
    {"permil", 0x2030}, {"prime", 0x2032},  {"Prime", 0x2033},  {"lsaquo", 0x2039},  {"rsaquo", 0x203A},
    {"oline", 0x203E},  {"frasl", 0x2044},  {"euro", 0x20AC},   {"trade", 0x2122},   {"larr", 0x2190},
    {"uarr", 0x2191},   {"rarr", 0x2192},   {"darr", 0x2193},   {"harr", 0x2194},    {"minus", 0x2212},
    {"radic", 0x221A},  {"infin", 0x221E},  {"cap", 0x2229},    {"asymp", 0x2248},   {"ne", 0x2260},
    {"equiv", 0x2261},  {"le", 0x2264},     {"ge", 0x2265},     {"sdot", 0x22C5},    {"loz", 0x25CA},
    {"hearts", 0x2665},
};

// Case matters, since it tells characters apart: "Agrave" is entry 32 of kLatin1, so 0xA0 + 32 =
// U+00C0, while "agrave" is U+00E0.
std::optional<char32_t> NamedCharacter(std::string_view name) {
  for (std::size_t i = 0; i < kLatin1.size(); ++i)
    if (kLatin1[i] == name) return static_cast<char32_t>(0xA0 + i);
  for (std::size_t i = 0; i < kGreek.size(); ++i) {
    char32_t small = static_cast<char32_t>(0x3B1 + i);
    if (kGreek[i] == name) return small;
    // The capital of each but the final sigma, which has none.
    std::string capital(kGreek[i]);
    capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    // Capitals stand 0x20 below the small letters: "Omega" is entry 24, so 0x3C9 - 0x20 = U+03A9.
    // Entry 17 is left out because the same step would give U+03A2, which is no character.
    if (i != 17 && capital == name) return small - 0x20;
  }
  for (const Named& named : kOthers)
    if (named.name == name) return named.character;
  return std::nullopt;
}

// A character reference at `i` (at its '&'): the character and the length.
struct Reference {
  char32_t character;
  // In bytes, from the '&' through the ';'.
  std::size_t length;
};
// Nothing is returned unless the reference is complete with its ';', so "AT&T" or "&amp" without
// one stays as typed. For "&#65;" the value is 65 and the length 5.
std::optional<Reference> ReferenceAt(std::string_view text, std::size_t i) {
  std::size_t j = i + 1;
  if (j < text.size() && text[j] == '#') {
    ++j;
    bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
    if (hex) ++j;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    // Eight digits at most keep the value within 32 bits even in hex. A ninth digit leaves j on a
    // digit instead of the ';', so the reference is refused below.
    for (; j < text.size() && digits < 8; ++j, ++digits) {
      char c = AsciiLower(text[j]);
      int digit = IsDigit(c) ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) break;
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (digits == 0 || j >= text.size() || text[j] != ';') return std::nullopt;
    // Zero, values past the end of Unicode and surrogates are refused, so AppendUtf8 gets only
    // code points that UTF-8 can encode.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return Reference{value, j + 1 - i};
  }
  while (j < text.size() && j - i <= 10 && (IsLetter(text[j]) || IsDigit(text[j]))) ++j;
  if (j >= text.size() || text[j] != ';' || j == i + 1) return std::nullopt;
  std::optional<char32_t> character = NamedCharacter(text.substr(i + 1, j - i - 1));
  if (!character) return std::nullopt;
  return Reference{*character, j + 1 - i};
}

// A tag at `i` (at its '<'): its lower-case name and its length.
struct Tag {
  std::string name;
  std::size_t length;
  bool comment = false;
};
// An opening tag and its closing one give the same name: "</b>" is "b" with length 4. Nothing is
// returned for a '<' that starts no complete tag.
std::optional<Tag> TagAt(std::string_view text, std::size_t i) {
  if (text.substr(i).starts_with("<!--")) {
    // The search starts after the opening dashes, so that "<!-->" does not close itself with them.
    std::size_t end = text.find("-->", i + 4);
    if (end == std::string_view::npos) return std::nullopt;
    return Tag{"!--", end + 3 - i, true};
  }
  std::size_t j = i + 1;
  if (j < text.size() && text[j] == '/') ++j;
  // A letter must follow at once, which leaves "a < b" and "3<4" as text.
  if (j >= text.size() || !IsLetter(text[j])) return std::nullopt;
  std::string name;
  // A word processor's own elements have a prefix: <o:p>.
  for (; j < text.size() && (IsLetter(text[j]) || IsDigit(text[j]) || text[j] == ':'); ++j)
    name += AsciiLower(text[j]);
  // Any other byte right after the name means this is no tag, as in "<b,c>".
  if (j < text.size() && text[j] != '>' && text[j] != '/' && !IsBlankOrBreak(text[j])) return std::nullopt;
  // The attributes, whose quoted values may hold '>'.
  for (char quote = 0; j < text.size(); ++j) {
    // Within quotes only the same quote mark ends the value, so <a title="x>y"> is one tag. A
    // quote left open runs to the end of the text, and then there is no tag.
    if (quote != 0) {
      if (text[j] == quote) quote = 0;
    } else if (text[j] == '"' || text[j] == '\'') {
      quote = text[j];
    } else if (text[j] == '>') {
      return Tag{name, j + 1 - i};
    }
  }
  return std::nullopt;
}

void AddOnce(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// Makes one text plain, a byte, a tag or a reference at a time.
class PlainMaker {
 public:
  PlainMaker(const SourceText& html, std::string_view what) : html_(html), text_(html.text), what_(what) {
    result_.text.start = html.start;
  }

  // Good for one call, since the result is moved out at the end.
  PlainText Make() {
    for (std::size_t i = 0; i < text_.size();) {
      SourcePos pos = html_.At(i);
      if (text_[i] == '<') {
        // Zero falls through to Emit below, which writes the '<' itself as text.
        if (std::size_t taken = TakeTag(i, pos)) {
          i += taken;
          continue;
        }
      } else if (text_[i] == '&') {
        if (std::size_t taken = TakeReference(i, pos)) {
          i += taken;
          continue;
        }
      } else if (text_.substr(i).starts_with("$$") || text_.substr(i).starts_with("\\(")) {
        // Only notes the fault and takes no bytes; the mark is then copied like other text.
        NoteTex(i, pos);
      }
      Emit(text_[i], pos);
      ++i;
    }
    return std::move(result_);
  }

 private:
  // A paragraph or a line break parts two texts with one space: it is
  // written before the next text, never at either end.
  void Emit(char byte, SourcePos pos) {
    // In "one</p> <p>two" the first tag sets the pending break, the blank is swallowed, and the
    // 't' writes one space before itself: "one two". A break with no text after it is never
    // written.
    SourceText& out = result_.text;
    if (pendingBreak_) {
      if (IsBlankOrBreak(byte)) return;
      if (!out.text.empty() && !IsBlankOrBreak(out.text.back())) out.Append(' ', *pendingBreak_);
      pendingBreak_.reset();
    }
    out.Append(byte, pos);
  }

  // The bytes of the tag at `i` that are dropped, or 0 when there is no
  // tag there that is known.
  std::size_t TakeTag(std::size_t i, SourcePos pos) {
    // Only the tag goes; the text between an opening and a closing tag is still read, even for an
    // unshowable one.
    std::optional<Tag> tag = TagAt(text_, i);
    if (!tag) return 0;
    Kind kind = tag->comment ? Kind::kInline : KindOf(tag->name);
    // One such fault a text is enough: a table is many tags.
    if (kind == Kind::kUnshowable && result_.faults.empty()) {
      // The tag as written, or its name when its attributes run long.
      constexpr std::size_t kShown = 24;
      std::string written =
          tag->length <= kShown ? std::string(text_.substr(i, tag->length)) : "<" + tag->name + " ...>";
      result_.faults.push_back({pos, "HTML tag " + written + " in " + std::string(what_) +
                                         " cannot be shown as text; a test shows plain text only"});
    }
    if (kind == Kind::kUnknown) return 0;
    // In a run of breaks the first one's position is kept, and the space takes it.
    if (kind == Kind::kBreak && !pendingBreak_) pendingBreak_ = pos;
    // The name is listed without slash or attributes, so "<b>" and "</b>" make one entry.
    AddOnce(result_.dropped, tag->comment ? "<!-- -->" : "<" + tag->name + ">");
    return tag->length;
  }

  // The bytes of the character reference at `i`, its character written in
  // their place; 0 when there is none there.
  std::size_t TakeReference(std::size_t i, SourcePos pos) {
    // The character goes straight to Emit and is not read again as markup: "&lt;b&gt;" becomes the
    // text "<b>", not a tag.
    std::optional<Reference> reference = ReferenceAt(text_, i);
    if (!reference) return 0;
    AddOnce(result_.dropped, std::string(text_.substr(i, reference->length)));
    char32_t c = reference->character;
    // A no-break space or a line break written out is rich-text
    // spacing: a plain space here.
    if (c == 0xA0 || c == '\t' || c == '\n' || c == '\r') c = ' ';
    std::string bytes;
    AppendUtf8(bytes, c);
    // All bytes of the character get the position of the '&'. Going through Emit also lets a space
    // from "&nbsp;" be swallowed after a break.
    for (char b : bytes) Emit(b, pos);
    return reference->length;
  }

  // TeX, which the quiz tools' math filters draw, when it is closed.
  void NoteTex(std::size_t i, SourcePos pos) {
    std::string_view close = text_[i] == '$' ? "$$" : "\\)";
    // Searching from i + 2 keeps an opening "$$" from closing itself, so a lone "$$" is no fault.
    // An earlier fault of either sort, tag or TeX, also keeps this one from being added.
    if (result_.faults.empty() && text_.find(close, i + 2) != std::string_view::npos) {
      result_.faults.push_back({pos, "TeX math (" + std::string(text_.substr(i, 2)) + "...) in " +
                                         std::string(what_) + " cannot be shown as text"});
      AddOnce(result_.dropped, std::string(text_.substr(i, 2)));
    }
  }

  // A reference and views into the caller's data, which must outlive this object.
  const SourceText& html_;
  const std::string_view text_;
  const std::string_view what_;
  PlainText result_;
  // Where the first break not yet written as a space stands; empty when none is waiting.
  std::optional<SourcePos> pendingBreak_;
};

}  // namespace

PlainText PlainFromHtml(const SourceText& html, std::string_view what) {
  return PlainMaker(html, what).Make();
}

// Runs the real conversion, so the answer cannot drift from what PlainFromHtml does: "&amp;" gives
// true, "a < b" false. The positions and the name are left empty because only whether something
// was dropped or faulted counts.
bool ReadsAsHtml(std::string_view text) {
  SourceText source;
  for (char c : text) source.Append(c, {});
  PlainText plain = PlainFromHtml(source, "");
  return !plain.dropped.empty() || !plain.faults.empty();
}

}  // namespace quill::tool
