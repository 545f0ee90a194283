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
#include <string_view>
#include <unordered_map>
#include <vector>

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

// The label font: `pointSize` points of the labels' face (kvLabelFontFamily,
// whose fallback chain covers Arabic), normal style and weight.
wxFont kvGLTextFont(int pointSize);

// The textures of one view's labels, kept between paints. Labels are packed
// into a few shared alpha textures (atlas pages) so that a paint can draw
// all of its labels with one texture bind per page; a label too large for a
// page keeps a texture of its own. Textures belong to the view's GL context:
// Clear runs with that context current.
//
// While a batch is open (BeginBatch), kvDrawGLText only records each label's
// quad with the current colour; EndBatch draws them all, in order, one
// GL_QUADS run per page. Whatever is drawn between shows under the labels.
class kvGLTextCache {
 public:
  struct Label {
    unsigned int texture = 0;  // the page (or the label's own texture)
    int width = 0, height = 0;
    // Texture coordinates of the label's bottom-left and top-right corners.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // The pixels that show anything, [inkX0, inkX1) x [inkY0, inkY1) from
    // the label's bottom-left corner (empty for a label without ink).
    int inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
    // Shows the label through `drawable`: size, texture coordinates (with the
    // drawable's y flip, the texture's bottom row at the quad's y 0).
    void apply(TextGLDrawable &drawable, kvTextureHolder *holder) const;
  };
  ~kvGLTextCache();
  // The label of `text` at `pointSize`, made on first use; null for a text of
  // no extent. When more than `capacity` labels are kept the least recently
  // used one is dropped; when the pages are full every label is dropped and
  // made again as it is asked for.
  const Label *Get(wxDC *dc, const wxString &text, int pointSize);
  // The same for a UTF-8 text; a kept label is found without converting it.
  const Label *Get(wxDC *dc, std::string_view utf8, int pointSize);
  // The kept label of a UTF-8 text (made recently used); null when none is
  // kept: nothing is made.
  const Label *Find(std::string_view utf8, int pointSize);
  void Clear();
  size_t Size() const { return labels.size(); }
  // Labels made since the cache was created (a measure of uploads).
  size_t Made() const { return made; }
  // Changes whenever a kept label is dropped: a label pointer taken while
  // the generation was the same is still valid.
  unsigned Generation() const { return generation; }
  size_t capacity = 8192;

  // A small picture kept in the atlas under `key` (not a text): null when
  // none is kept. Put copies `alpha` (rows from the bottom, width x height)
  // into the atlas; null when it does not fit.
  const Label *Stamp(int key) const;
  // True when the label of `text` at `pointSize` is kept (Get makes nothing).
  bool Has(const wxString &text, int pointSize) const {
    return labels.find(KeyView{pointSize, std::string_view(text.utf8_str())}) != labels.end();
  }
  const Label *PutStamp(int key, int width, int height, const unsigned char *alpha);

  // `width` x `height`: the batch is drawn in the pixels of a window of that
  // size, and quads are cut to it (see kvAppendLabelQuad).
  void BeginBatch(int width = 0, int height = 0) {
    batching = true;
    window[0] = width, window[1] = height;
  }
  // The window of the open batch (0 x 0 when not given).
  const int *Window() const { return window; }
  bool Batching() const { return batching; }
  // Records one label quad at (x, y) turned by `angle` degrees, in colour rgba.
  // Quads whose texels fall on pixels are sampled at the nearest texel, which
  // then gives the very picture of filtered sampling at less cost.
  void Queue(const Label &label, int x, int y, int angle, const float rgba[4]);
  // Draws the recorded quads; the batch stays as it is.
  void Flush();
  // Draws the recorded quads and closes the batch.
  void EndBatch();

 private:
  // Labels are kept under their UTF-8 text and point size; lookups by a
  // view of the text (KeyView) make no string.
  using Key = std::pair<int, std::string>;
  using KeyView = std::pair<int, std::string_view>;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(const KeyView &k) const { return std::hash<std::string_view>()(k.second) * 31 + k.first; }
    size_t operator()(const Key &k) const { return (*this)(KeyView{k.first, k.second}); }
  };
  struct KeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A &a, const B &b) const {
      return a.first == b.first && std::string_view(a.second) == std::string_view(b.second);
    }
  };
  const Label *Make(wxDC *dc, const wxString &text, Key key);
  // A queued quad: its page and sampling; its four vertices (x, y, r, g, b,
  // a, u, v each) are in `vertices`, in the order of the quads.
  struct Quad {
    unsigned int texture;
    bool exact;  // texels fall on pixels (a right angle at integer corners)
  };
  // A place for a width x height picture in the filling page (a new page
  // when it is full): its corner, its page and the page's side in texels.
  bool Place(int width, int height, int *x, int *y, unsigned int *page, int *size);
  std::list<Key> order;  // most recently used first
  std::unordered_map<Key, std::pair<Label, std::list<Key>::iterator>, KeyHash, KeyEqual> labels;
  std::vector<unsigned int> pages;      // atlas textures, the last one filling
  std::vector<unsigned int> ownTextures;
  std::unordered_map<int, Label> stamps;
  int pageSize = 0;  // side of the filling page
  int shelfX = 0, shelfY = 0, shelfHeight = 0;
  std::vector<Quad> pending;
  std::vector<float> vertices;
  bool batching = false;
  int window[2] = {0, 0};
  size_t made = 0;
  unsigned generation = 0;
};

// Appends the quad of `label` with its bottom-left corner at (x, y), turned
// by `angle` degrees about it, in colour rgba. A quad at a right angle on
// whole pixels covers only the label's ink (its other texels are clear and
// would leave the picture as it is), so the rasteriser shades fewer pixels;
// false, with nothing appended, when such a label has no ink.
// With `window` (width, height), coordinates are window pixels and the quad
// at a right angle is also cut to the window: false when nothing is left.
bool kvAppendLabelQuad(std::vector<float> &vertices, const kvGLTextCache::Label &label, int x, int y, int angle,
                       const float rgba[4], const int *window = nullptr);

// Appends one quad to interleaved vertices as kvDrawColouredQuads takes
// them: corners `xy` and texture coordinates `uv` (x, y pairs), one colour.
void kvAppendQuad(std::vector<float> &vertices, const float xy[8], const float rgba[4], const float uv[8]);

// Draws `count` quads from interleaved vertices (x, y, r, g, b, a, u, v:
// eight floats each, four per quad, counter-clockwise) as one array draw of
// triangles; the texture coordinates are used when `textured`. Leaves the
// client arrays off.
void kvDrawColouredQuads(const float *vertices, size_t count, bool textured);

// The bound texture's sampling: the nearest texel, or filtered (the labels'
// own setting).
void kvSetTextureSampling(bool nearest);

// The cache kvDrawGLText uses until the next call; null: every label is made,
// drawn and deleted again. Views set it around their paint.
void kvUseGLTextCache(kvGLTextCache *cache);

// Draws `text` with its bottom-left corner at (x, y) in coordinates whose y
// grows upward, turned counter-clockwise by `angle` degrees about that
// corner, in the current GL colour. A text that is blank at both ends draws
// nothing. The caller has texturing and blending (source alpha, one minus
// source alpha) on. Leaves the polygon mode fill.
void kvDrawGLText(wxDC *dc, const wxString &text, int x, int y, int angle, int pointSize);
