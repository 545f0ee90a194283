// Text in the OpenGL views. A label is drawn with the toolkit's own text
// drawing (Pango: Arabic is shaped and laid right to left) into a white
// bitmap; the bitmap becomes an alpha texture whose colour is white and whose
// opacity comes from the glyphs, shown as one quad in the current GL colour.
//
// wxGLString (a text with its font and texture) and TextGLDrawable (where and
// how the texture is shown) make one label; kvDrawGLText draws one label at a
// position and angle. A view that draws many labels per paint gives its
// kvGLTextCache to kvUseGLTextCache for the paint: a label's texture is then
// made once and reused by every later paint of that view.
#pragma once

#include <wx/font.h>
#include <wx/string.h>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

class wxDC;

// One GL texture name, owned by the wxGLString (or the cache) that made it.
struct kvTextureHolder {
  unsigned int name = 0;
};

class TextGLDrawable {
 public:
  void move(int x, int y) { this->x = x, this->y = y; }
  void setRotation(int degrees) { rotation = degrees; }
  void setFlip(bool x, bool y) { xFlip = x, yFlip = y; }
  void setImage(kvTextureHolder *holder) { image = holder; }
  // One quad of width x height at (x, y), turned by the rotation about that
  // corner; without flips its corner (0, 0) shows the image's top-left.
  void render() const;

  int x = 0, y = 0;
  int rotation = 0;
  float xScale = 1, yScale = 1;
  kvTextureHolder *image = nullptr;
  bool xFlip = false, yFlip = false;
  float tx1 = 0, ty1 = 1, tx2 = 1, ty2 = 0;
  int width = 0, height = 0;
};

class wxGLString : public wxString {
 public:
  wxGLString() = default;
  explicit wxGLString(const wxString &text) : wxString(text) {}
  ~wxGLString();
  wxGLString(const wxGLString &) = delete;
  wxGLString &operator=(const wxGLString &) = delete;

  void setFont(const wxFont &f) { font = f; }
  // Measures the text with `dc` (null: a memory DC), draws it into a bitmap
  // and makes its texture, replacing the previous one. The target view's GL
  // context must be current. False, and no texture, for a text of no extent
  // (empty, zero-width characters only, no usable font).
  bool consolidate(wxDC *dc);
  void bind() const;
  void render(int x, int y) {
    drawable.move(x, y);
    drawable.render();
  }

  TextGLDrawable drawable;

 private:
  wxFont font;
  kvTextureHolder *texture = nullptr;
};

// The label font: `pointSize` points of the DejaVu Sans face (which also
// covers Arabic), normal style and weight.
wxFont kvGLTextFont(int pointSize);

// The textures of one view's labels, kept between paints. Textures belong to
// the view's GL context: Clear runs with that context current.
class kvGLTextCache {
 public:
  struct Label {
    unsigned int texture = 0;
    int width = 0, height = 0;
  };
  // The label of `text` at `pointSize`, made on first use; null for a text of
  // no extent. When more than `capacity` labels are kept the least recently
  // used one is deleted.
  const Label *Get(wxDC *dc, const wxString &text, int pointSize);
  void Clear();
  size_t Size() const { return labels.size(); }
  // Labels made since the cache was created (a measure of uploads).
  size_t Made() const { return made; }
  size_t capacity = 8192;

 private:
  using Key = std::pair<int, std::wstring>;
  struct KeyHash {
    size_t operator()(const Key &k) const { return std::hash<std::wstring>()(k.second) * 31 + k.first; }
  };
  std::list<Key> order;  // most recently used first
  std::unordered_map<Key, std::pair<Label, std::list<Key>::iterator>, KeyHash> labels;
  size_t made = 0;
};

// The cache kvDrawGLText uses until the next call; null: every label is made,
// drawn and deleted again. Views set it around their paint.
void kvUseGLTextCache(kvGLTextCache *cache);

// Draws `text` with its bottom-left corner at (x, y) in coordinates whose y
// grows upward, turned counter-clockwise by `angle` degrees about that
// corner, in the current GL colour. A text that is blank at both ends draws
// nothing. The caller has texturing and blending (source alpha, one minus
// source alpha) on. Leaves the polygon mode fill.
void kvDrawGLText(wxDC *dc, const wxString &text, int x, int y, int angle, int pointSize);
