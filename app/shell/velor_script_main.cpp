// velor-script: the headless runner. Evaluates each script file given (or the
// standard input) with echo on, as console lines are, and writes the console
// transcript to standard output line by line as it comes, in a fresh
// document. The recording bridge stands in for the application's windows; its
// refreshes regenerate the building and script solids as the application's
// do, without windows.
//
//   velor-script [--language N] [file...]     N: 1 Arabic, 2 English (default),
//                                              3 French, 4 Spanish
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/bridge.h"
#include "app/shell/console.h"
#include "app/shell/refresh.h"
#include "model/document_lifecycle.h"
#include "model/settings.h"
#include "script/cells.h"
#include "app/shell/headless/recording_bridge.h"

// Character classes from the environment but always UTF-8; numbers with a dot.
static void setLocale() {
  const char *ctype = std::setlocale(LC_CTYPE, "");
  if (!ctype || (!std::strstr(ctype, "UTF-8") && !std::strstr(ctype, "utf8")))
    std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
}

static int usage() {
  std::fputs("usage: velor-script [--language N] [file...]\n", stderr);
  return 2;
}

// Writes one console line to standard output as it comes: nothing is kept,
// so a script that prints without end fills no memory.
static void writeConsoleLine(int text, const wchar_t *line) {
  std::string out = kvWideToUtf8String(kvConsoleLine(text, line));
  std::fwrite(out.data(), 1, out.size(), stdout);
}

int main(int argc, char **argv) {
  kvRaiseStackLimit();
  setLocale();
  int language = 2;
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--language") {
      if (++i >= argc) return usage();
      language = std::atoi(argv[i]);
      if (language < 1 || language > 4) return usage();
    } else if (arg.rfind("--", 0) == 0) {
      return usage();
    } else {
      files.push_back(arg);
    }
  }
  // Start-up order of the application: the interpreter, then a fresh
  // document; the interface language is set last, as a document's would be.
  init_interpreter();
  if (!vlCreateDocument(0)) {
    std::fputs("velor-script: out of memory\n", stderr);
    return 1;
  }
  vlDefaultLanguage = language;
  // No windows, but the refresh regenerates the building and script solids as
  // the application's does, so that scripts measure what a user would see.
  bridge().refresh = [](int mask, int flags) {
    kvRefreshWindows windows;
    kvRefreshViewsWith(mask, flags, windows);
  };

  bridge().consoleLine = writeConsoleLine;
  int status = 0;
  auto run = [&](const std::string &text) {
    kvEvaluateText(text.c_str(), 1);
    std::fflush(stdout);
  };
  if (files.empty()) {
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    run(text);
  }
  for (const std::string &path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "velor-script: cannot read %s\n", path.c_str());
      status = 1;
      continue;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run(text);
  }
  vlDestroyDocument();
  return status;
}
