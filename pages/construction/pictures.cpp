// The hatch and texture pictures, made once as XPM text from a few line
// families (hatches) and coloured motifs (textures).
#include "pages/construction/pictures.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds two tables of XPM pictures as text, one string per pixel row, and hands out the pointer
// arrays that XPM readers take. The lookups at the end go through hatches() or textures(), which
// build their whole set on first use and keep it until the program ends, so callers may hold the
// pointers but must not free them. A set owns its strings in lines, while pointers only refers to
// them: add the pictures first, then seal, and do not copy a set, since the copy's pointers would
// still lead to the source's strings.
struct PictureSet {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::vector<const char *>> pointers;
  void add(std::vector<std::string> picture) {
    lines.push_back(std::move(picture));
    std::vector<const char *> p;
    for (const std::string &line : lines.back()) p.push_back(line.c_str());
    pointers.push_back(std::move(p));
  }
  // Pointers are taken once every picture is in place (the strings no longer move).
  void seal() {
    for (size_t i = 0; i < lines.size(); ++i)
      for (size_t k = 0; k < lines[i].size(); ++k) pointers[i][k] = lines[i][k].c_str();
  }
};

// Whether pixel (x, y) of hatch family f with period p is black.
bool hatchPixel(int f, int p, int x, int y) {
  // The periods used here, 8, 4 and 2, and their doubles all divide 16, so a picture repeated side
  // by side continues without a seam. A new period or family should keep this.
  switch (f) {
    case 0: return y % p == 0;                              // horizontal lines
    case 1: return x % p == 0;                              // vertical lines
    case 2: return (x + y) % p == 0;                        // rising diagonals
    case 3: return ((x - y) % p + p) % p == 0;              // falling diagonals
    case 4: return x % p == 0 || y % p == 0;                // square grid
    case 5: return (x + y) % p == 0 || ((x - y) % p + p) % p == 0;  // diagonal grid
    case 6: return x % p == 0 && y % p == 0;                // dots
    case 7: {                                               // brick courses
      if (y % p == 0) return true;
      // With p = 8 the upright joints fall at x = 0 in the first course and at x = 4 in the
      // second, where 4 + 12 = 16.
      const int course = y / p;
      return (x + (course % 2) * (p / 2 + p)) % (2 * p) == 0;
    }
    // With p = 8, x = 3 marks y = 3 and 11, and x = 11, on the returning half, marks 7 - 3 = 4 and
    // 12.
    case 8: return y % p == (x % (2 * p) < p ? x % p : p - 1 - x % p);  // zigzag
    case 9: return y % p == 0 && x % 4 < 2;                 // dashed horizontals
    default: return ((x / p) + (y / p)) % 2 == 0 && (x + y) % 2 == 0;  // chequer of stipples
  }
}

const PictureSet &hatches() {
  static const PictureSet set = [] {
    PictureSet s;
    std::vector<std::string> empty = {"16 16 1 1", "  c None"};
    for (int y = 0; y < 16; ++y) empty.push_back(std::string(16, ' '));
    s.add(empty);
    const int periods[3] = {8, 4, 2};
    for (int i = 1; i < kvHatchPictureCount; ++i) {
      // The 33 drawn pictures are 11 families at three periods: i = 12 gives family 0 at period 4,
      // i = 33 family 10 at period 2. A larger count needs another period, or the index runs past
      // the array.
      const int family = (i - 1) % 11, period = periods[(i - 1) / 11];
      std::vector<std::string> picture = {"16 16 2 1", "  c None", ". c #000000"};
      for (int y = 0; y < 16; ++y) {
        std::string row(16, ' ');
        for (int x = 0; x < 16; ++x)
          if (hatchPixel(family, period, x, y)) row[x] = '.';
        picture.push_back(row);
      }
      s.add(picture);
    }
    s.seal();
    // Returning moves the vectors at most, which leaves their strings where they are, so the
    // sealed pointers hold.
    return s;
  }();
  return set;
}

const PictureSet &textures() {
  static const PictureSet set = [] {
    PictureSet s;
    std::vector<std::string> empty = {"32 16 1 1", "  c None"};
    for (int y = 0; y < 16; ++y) empty.push_back(std::string(32, ' '));
    s.add(empty);
    // Ground and figure colours of the samples: brick, wood, stone, grass,
    // water, sand, marble.
    const char *colours[7][2] = {{"#B0503C", "#E8E0D0"}, {"#A0723C", "#7A5028"}, {"#9A9A94", "#6E6E6A"},
                                 {"#5A9A3C", "#3C7828"}, {"#4C82C8", "#A8C8F0"}, {"#E0C88C", "#C8AA6E"},
                                 {"#F0F0EC", "#B4B4C0"}};
    for (int i = 1; i < kvTexturePictureCount; ++i) {
      std::vector<std::string> picture = {"32 16 2 1", std::string("a c ") + colours[i - 1][0],
                                          std::string("b c ") + colours[i - 1][1]};
      for (int y = 0; y < 16; ++y) {
        // Rows start as solid ground, so unlike the hatches these pictures have no transparent
        // pixels.
        std::string row(32, 'a');
        for (int x = 0; x < 32; ++x) {
          bool figure = false;
          switch (i) {
            case 1: figure = y % 8 == 0 || (x + (y / 8) * 8) % 16 == 0; break;
            // The truncated sine shifts a grain line by one row at most: at x = 0 the lines lie on
            // y = 0, 5, 10 and 15, at x = 5 on 4, 9 and 14.
            case 2: figure = (y + int(2 * std::sin(x / 3.0))) % 5 == 0; break;
            case 3: figure = (x * 7 + y * 13) % 11 == 0 || ((x / 8 + y / 8) % 2 == 0 && x % 8 == 0); break;
            case 4: figure = (x * 5 + y * 3) % 7 == 0; break;
            case 5: figure = (y + int(1.5 * std::sin(x / 2.0))) % 6 == 0; break;
            case 6: figure = (x * 11 + y * 17) % 9 == 0; break;
            // A vein runs where x + 2y leaves 11 on division by 23, so it starts at x = 11 in row
            // 0 and moves two pixels left per row.
            default: figure = std::abs((x + 2 * y) % 23 - 11) == 0; break;
          }
          if (figure) row[x] = 'b';
        }
        picture.push_back(row);
      }
      s.add(picture);
    }
    s.seal();
    return s;
  }();
  return set;
}

}  // namespace

int kvPictureIndex(double value, int count) {
  // The range is tested before the cast, because converting a double that int cannot hold is
  // undefined. With a count of 34, -0.5 gives 0, 33.9 gives 33 and 34 gives -1.
  if (!std::isfinite(value) || value <= -1 || value >= count) return -1;
  return static_cast<int>(value);
}

const char *const *kvHatchPicture(int index) {
  if (index < 0 || index >= kvHatchPictureCount) return nullptr;
  return hatches().pointers[index].data();
}

const char *const *kvTexturePicture(int index) {
  if (index < 0 || index >= kvTexturePictureCount) return nullptr;
  return textures().pointers[index].data();
}
