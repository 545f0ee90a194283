// The text of a server's page as the report page shows a large one: tags and
// scripts left out, blocks on lines of their own, entities read, bytes that
// are not UTF-8 marked; and the same text whatever slices the page comes in.
#include <gtest/gtest.h>

#include <string>

#include "reports/html/reply_text.h"

namespace {

std::wstring textOf(const std::string &page, size_t slice) {
  kvReplyText reader;
  for (size_t k = 0; k < page.size(); k += slice) reader.Feed(page.data() + k, std::min(slice, page.size() - k));
  reader.Finish();
  return reader.Text();
}

TEST(ReplyText, WordsOfThePageInAnySlices) {
  const struct {
    const char *name;
    std::string page;
    std::wstring text;
  } cases[] = {
      {"blocks and blanks", "<HTML><BODY>\n  <H1>Title</H1><p>one\n\n  two</p>three<br>four<BR/>five</BODY></HTML>",
       L"Title\none two\nthree\nfour\nfive\n"},
      {"cells of a row", "<table><tr><td>a</td> <td>b</td></tr><tr><th>c</th><td>d</td></tr></table>",
       L"a\tb\nc\td\n"},
      {"script and style left out", "x<script>if (a < b) document.write('<p>no</p>');</script>y<style>p{}</style>z",
       L"xyz"},
      {"entities", "&lt;a&gt; &amp; &quot;q&quot; &apos;&nbsp;&#233;&#xE9;&#x6C34; &copy; AT&T &#0; &#xD800;",
       L"<a> & \"q\" ' \u00E9\u00E9\u6C34 &copy; AT&T \uFFFD \uFFFD"},
      {"UTF-8 and bytes that are not", "\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 \xE6\xB0\xB4 \xF0\x9F\x8F\xA0 \xFF\xC3( \xE6\xB0",
       L"\u062C\u062F\u0627\u0631 \u6C34 \U0001F3E0 \uFFFD\uFFFD( \uFFFD"},
      {"a tag the page never ends", "kept<p unfinished", L"kept"},
  };
  for (const auto &c : cases)
    for (size_t slice : {c.page.size(), (size_t)1, (size_t)2, (size_t)3, (size_t)5}) {
      SCOPED_TRACE(std::string(c.name) + ", slices of " + std::to_string(slice));
      EXPECT_EQ(textOf(c.page, slice), c.text);
    }
}

}  // namespace
