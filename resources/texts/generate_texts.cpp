// Build-time generator of the interface-text tables: reads one UTF-8 text file
// per language and writes a C++ source that defines the wide (UTF-32) tables
// declared in model/interface_text.h.
//
//   kv_generate_texts OUT.cpp aStringEn=en.txt aStringFr=fr.txt ...
//
// Input format, one text per line: the text number (0 to 1179), one TAB, the
// text. Escapes: \n line break, \t tab, \\ backslash. Blanks at either end of
// the text are part of it. Empty lines and lines starting with '#' are skipped;
// a number without a line keeps the empty text. Any malformed line, a number
// out of range, a number given twice or invalid UTF-8 stops the build with the
// file name and line number.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

static const int textCount = 1206;   // vlTextCount in model/interface_text.h

[[noreturn]] static void fail(const std::string &where, const std::string &why)
{
    std::fprintf(stderr, "%s: error: %s\n", where.c_str(), why.c_str());
    std::exit(1);
}

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF, no NUL). Returns false on any invalid sequence.
static bool decodeUtf8(const std::string &in, std::u32string &out)
{
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = (unsigned char)in[i];
        char32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else return false;
        if (i + extra >= in.size())
            return false;
        for (int k = 1; k <= extra; k++) {
            unsigned char d = (unsigned char)in[i + k];
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0)
            return false;
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

// Replaces the escapes \n, \t and \\ by the characters they stand for.
static bool unescape(const std::u32string &in, std::u32string &out)
{
    for (size_t i = 0; i < in.size(); i++) {
        if (in[i] != U'\\') { out.push_back(in[i]); continue; }
        if (++i == in.size()) return false;
        switch (in[i]) {
        case U'n': out.push_back(U'\n'); break;
        case U't': out.push_back(U'\t'); break;
        case U'\\': out.push_back(U'\\'); break;
        default: return false;
        }
    }
    return true;
}

static std::vector<std::u32string> readTable(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) fail(path, "cannot open");
    std::vector<std::u32string> texts(textCount);
    std::vector<bool> seen(textCount, false);
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        lineNumber++;
        std::string where = path + ":" + std::to_string(lineNumber);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab > 4)
            fail(where, "expected a text number, a TAB and the text");
        int n = 0;
        for (size_t k = 0; k < tab; k++) {
            if (line[k] < '0' || line[k] > '9') fail(where, "the text number is not a number");
            n = n * 10 + (line[k] - '0');
        }
        if (n >= textCount) fail(where, "text number " + std::to_string(n) + " is out of range");
        if (seen[n]) fail(where, "text number " + std::to_string(n) + " is given twice");
        seen[n] = true;
        std::u32string raw;
        if (!decodeUtf8(line.substr(tab + 1), raw)) fail(where, "the text is not valid UTF-8");
        if (!unescape(raw, texts[n])) fail(where, "unknown escape (use \\n, \\t or \\\\)");
    }
    return texts;
}

// Writes one text as a wide string literal. Non-ASCII characters become
// fixed-length universal character names, so no escape can swallow the next
// character.
static void writeLiteral(std::ostream &out, const std::u32string &text)
{
    out << "L\"";
    for (char32_t c : text) {
        if (c == U'\n') out << "\\n";
        else if (c == U'\t') out << "\\t";
        else if (c == U'"') out << "\\\"";
        else if (c == U'\\') out << "\\\\";
        else if (c >= 0x20 && c < 0x7F) out << (char)c;
        else {
            char buffer[16];
            if (c < 0x80) std::snprintf(buffer, sizeof buffer, "\\%03o", (unsigned)c);
            else std::snprintf(buffer, sizeof buffer, "\\U%08X", (unsigned)c);
            out << buffer;
        }
    }
    out << "\"";
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.cpp TABLE=FILE...\n", argv[0]);
        return 2;
    }
    std::ostringstream out;
    out << "// Generated by kv_generate_texts from resources/texts; edit those files instead.\n"
        << "#include \"model/interface_text.h\"\n";
    for (int a = 2; a < argc; a++) {
        std::string arg = argv[a];
        size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) fail(arg, "expected TABLE=FILE");
        std::vector<std::u32string> texts = readTable(arg.substr(eq + 1));
        out << "\nconst wchar_t *const " << arg.substr(0, eq) << "[vlTextCount] = {\n";
        for (int n = 0; n < textCount; n++) {
            out << "    /* " << n << " */ ";
            writeLiteral(out, texts[n]);
            out << ",\n";
        }
        out << "};\n";
    }
    // Written only when complete, so a failed run leaves no half source behind.
    std::string path = argv[1], scratch = path + ".part";
    {
        std::ofstream file(scratch, std::ios::binary);
        file << out.str();
        file.close();
        if (!file) fail(scratch, "cannot write");
    }
    if (std::rename(scratch.c_str(), path.c_str()) != 0) fail(path, "cannot rename the output into place");
    return 0;
}
