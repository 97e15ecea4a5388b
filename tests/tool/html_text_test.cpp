/*
 * Checks HTML being turned into one line of plain text, and the faults given for what plain text
 * cannot show. Source makes the input, with a known column for each byte, so that the place of a
 * fault can be checked. Both tests also ask ReadsAsHtml about the same input, because it has to
 * agree with what the conversion would change or refuse.
 */
#include "tool/html_text.h"

#include <gtest/gtest.h>

namespace quill::tool {
namespace {

SourceText Source(std::string_view text) {
  SourceText source;
  for (std::size_t i = 0; i < text.size(); ++i) source.Append(text[i], {1, static_cast<int>(i + 1)});
  return source;
}

TEST(HtmlText, WhatARichTextEditorWritesAsOneLineOfText) {
  struct Case {
    std::string_view html;
    std::string_view plain;
  };
  // Block tags and breaks leave one space between texts and none at the ends, while inline tags
  // vanish without one: b<sub>2</sub> gives b2. Names of references heed case, so &sigmaf; is a
  // letter and &Sigmaf; is not. D800 is half of a surrogate pair and 110000 lies past the last
  // Unicode character, so neither is replaced.
  const Case cases[] = {
      {"<p dir=\"ltr\" style=\"text-align: left;\">a</p>", "a"},
      {"<P>a</P><DIV>b</DIV>c<br>d<br/>e<br />f<hr>g", "a b c d e f g"},
      {"a <br>  <br> b", "a b"},
      {"<span title=\"x > y\">a</span>", "a"},  // a '>' in a quoted value is no end
      {"<a href='https://example.org/?a=1&amp;b=2'>a link</a>", "a link"},
      {"<font face=Arial>a</font><!-- note -->b<sub>2</sub><sup>3</sup>", "ab23"},
      {"x<o:p></o:p>y", "xy"},
      {"&Eacute;&eacute;&#233;&#xE9;&#XE9;&szlig;&Omega;&omega;&sigmaf;&hellip;", "ÉééééßΩως…"},
      {"a&nbsp;b&#160;c&#10;d", "a b c d"},
      // What is no tag or reference stays.
      {"1 < 2 <3 <noun> </ x <b", "1 < 2 <3 <noun> </ x <b"},
      {"&; &#; &#x; &#0; &#xD800; &#x110000; &Sigmaf; &bogus; & amp;",
       "&; &#; &#x; &#0; &#xD800; &#x110000; &Sigmaf; &bogus; & amp;"},
      {"<!-- never closed", "<!-- never closed"},
  };
  for (const Case& c : cases) {
    PlainText plain = PlainFromHtml(Source(c.html), "the question");
    EXPECT_EQ(plain.text.text, c.plain) << c.html;
    EXPECT_TRUE(plain.faults.empty()) << c.html;
    // Each byte of the result keeps a source place, also where one reference becomes a letter of
    // several bytes.
    EXPECT_EQ(plain.text.where.size(), plain.text.text.size());
    EXPECT_EQ(ReadsAsHtml(c.html), c.html != c.plain) << c.html;
  }
}

TEST(HtmlText, WhatAScreenCannotShowIsOneFaultWithItsPlace) {
  struct Case {
    std::string_view html;
    int column;
    std::string_view message;
  };
  // Several tags or formulas in one text give one fault, at the first of them. A long tag is
  // shortened in the message to its name and three dots, but <audio controls> is shown whole.
  const Case cases[] = {
      {"See <img src=\"a.png\" alt=\"a\"> here", 5,
       "HTML tag <img ...> in the question cannot be shown as text"},
      {"<table><tr><td>a</td></tr></table>", 1, "HTML tag <table>"},
      {"<ul><li>a</li></ul>", 1, "HTML tag <ul>"},
      {"x <audio controls>", 3, "HTML tag <audio controls>"},
      {"<math><mi>x</mi></math>", 1, "HTML tag <math>"},
      {"Solve \\(x^2\\) now", 7, "TeX math (\\(...)"},
      {"$$a$$ and $$b$$", 1, "TeX math ($$...)"},
  };
  for (const Case& c : cases) {
    PlainText plain = PlainFromHtml(Source(c.html), "the question");
    ASSERT_EQ(plain.faults.size(), 1u) << c.html;
    EXPECT_EQ(plain.faults[0].pos.column, c.column) << c.html;
    EXPECT_TRUE(plain.faults[0].message.starts_with(c.message)) << plain.faults[0].message;
    // TeX math counts as well, even in a text without a single tag.
    EXPECT_TRUE(ReadsAsHtml(c.html));
  }
}

}  // namespace
}  // namespace quill::tool
