#!/usr/bin/env python3
"""Parses every report page in a folder with Python's HTML parser and checks
that it is well formed for a browser: the elements the reports use open and
close in order, the page declares UTF-8, it holds no link (model names are
written as character references) and every reference names a character."""
import html.parser
import pathlib
import sys

CLOSED = {"html", "head", "body", "table", "tr", "td", "font", "b", "i"}
EMPTY = {"meta", "br"}


class Checker(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.stack = []
        self.errors = []
        self.meta = False

    def handle_starttag(self, tag, attrs):
        if tag == "a":
            self.errors.append("a link in the page")
        if tag == "meta" and ("content", "text/html; charset=utf-8") in attrs:
            self.meta = True
        if tag in CLOSED:
            self.stack.append(tag)
        elif tag not in EMPTY:
            self.errors.append("unexpected element <%s>" % tag)

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("</%s> closes %s" % (tag, self.stack[-1] if self.stack else "nothing"))
            return
        self.stack.pop()

    def handle_charref(self, name):
        try:
            code = int(name[1:], 16) if name[:1] in "xX" else int(name)
            chr(code)
        except ValueError:
            self.errors.append("bad reference &#%s;" % name)


def main():
    folder = pathlib.Path(sys.argv[1])
    pages = sorted(folder.glob("*.html"))
    if not pages:
        print("no pages in", folder)
        return 1
    failed = 0
    for page in pages:
        checker = Checker()
        checker.feed(page.read_bytes().decode("utf-8"))
        checker.close()
        if checker.stack:
            checker.errors.append("left open: " + " ".join(checker.stack))
        if not checker.meta:
            checker.errors.append("no UTF-8 declaration")
        for error in checker.errors:
            print("%s: %s" % (page.name, error))
        failed += bool(checker.errors)
    print("%d pages, %d with errors" % (len(pages), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
