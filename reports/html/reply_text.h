// The words of an HTML page as plain text, read a slice at a time: how the
// report page shows a server's reply too large to lay out as a page without
// holding the window. Exports kvReplyText; no wxWidgets here.
#pragma once

#include <cstddef>
#include <string>

// Reads an HTML page's UTF-8 bytes in any number of slices and keeps its
// text: tags left out, the contents of script and style left out, runs of
// blanks and line ends as one blank, a line end for a line break and at the
// start and end of a block (paragraph, division, heading, row, item, table,
// rule), a tab before a cell that follows another on its row, the entities
// &lt; &gt; &amp; &quot; &apos; &nbsp; and numeric ones (&#233; &#xE9;) as
// their characters (other ones kept as they are). Bytes that are not UTF-8
// become U+FFFD; a character cut between two slices is read whole.
class kvReplyText {
 public:
  // Reads the next `count` bytes of the page.
  void Feed(const char *bytes, size_t count);
  // The page has ended: what was held back (a character, an entity or a tag
  // the page never finished) is written as it came.
  void Finish();
  // The text so far.
  const std::wstring &Text() const { return text; }

 private:
  enum State { inText, inTag, inEntity };
  void Take(wchar_t c);
  void Put(wchar_t c);
  void EndTag();
  void EndEntity(bool closed);
  void Break();

  std::wstring text;
  std::string partial;  // the first bytes of a character cut by the slice
  State state = inText;
  std::wstring held;    // the tag or entity being read
  bool blank = false;   // a blank is due before the next character
  bool skipping = false;  // inside script or style
  std::wstring skipEnd;   // the tag that ends the skipping ("/script")
};
