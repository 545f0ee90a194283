// OpenGL text: labels from the toolkit's text drawing (see gl_text.h).
#include "views/gl_text.h"

#include <GL/gl.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "pages/charts/chart_fonts.h"

void TextGLDrawable::render() const {
  glPushMatrix();
  glTranslated(x, y, 0);
  if (xScale != 1 || yScale != 1) glScalef(xScale, yScale, 1);
  if (rotation != 0) glRotated(rotation, 0, 0, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(xFlip ? tx2 : tx1, yFlip ? ty2 : ty1), glVertex2i(0, 0);
  glTexCoord2f(xFlip ? tx1 : tx2, yFlip ? ty2 : ty1), glVertex2i(width, 0);
  glTexCoord2f(xFlip ? tx1 : tx2, yFlip ? ty1 : ty2), glVertex2i(width, height);
  glTexCoord2f(xFlip ? tx2 : tx1, yFlip ? ty1 : ty2), glVertex2i(0, height);
  glEnd();
  glPopMatrix();
}

wxFont kvGLTextFont(int pointSize) {
  return wxFont(pointSize > 0 ? pointSize : 8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                false, kvLabelFontFamily);
}

// The opacity of an image's pixels (255 minus the red byte), rows reversed
// so that row 0 is the image's bottom row.
static std::vector<unsigned char> opacity(const wxImage &image) {
  const int w = image.GetWidth(), h = image.GetHeight();
  const unsigned char *rgb = image.GetData();
  std::vector<unsigned char> alpha((size_t)w * h);
  for (int i = 0; i < h; i++)
    for (int j = 0; j < w; j++) alpha[(size_t)i * w + j] = 255 - rgb[((size_t)(h - 1 - i) * w + j) * 3];
  return alpha;
}

void kvSetTextureSampling(bool nearest) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
}

static void setFilters() {
  kvSetTextureSampling(false);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// A texture of white texels with the given opacity, w x h.
static unsigned int loadTexture(const std::vector<unsigned char> &alpha, int w, int h) {
  std::vector<unsigned char> rgba((size_t)w * h * 4);
  for (size_t i = 0; i < alpha.size(); i++) {
    unsigned char *t = &rgba[i * 4];
    t[0] = t[1] = t[2] = 255;
    t[3] = alpha[i];
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  setFilters();
  return name;
}

// Draws the text black on white into a bitmap of its extent; false, with
// nothing drawn, when the extent is empty. OUT: the opacity rows (bottom
// first) and the extent.
static bool renderLabel(wxDC *dc, const wxString &text, const wxFont &font, std::vector<unsigned char> *alpha,
                        int *width, int *height) {
  const wxFont used = font.IsOk() ? font : wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT);
  std::unique_ptr<wxMemoryDC> own;
  if (!dc) {
    own = std::make_unique<wxMemoryDC>();
    dc = own.get();
  }
  dc->SetFont(used);
  wxCoord w = 0, h = 0;
  dc->GetTextExtent(text, &w, &h);
  // Zero-width characters or a font without glyphs: a bitmap of no size
  // cannot be made, and there is nothing to show.
  if (w <= 0 || h <= 0) return false;
  wxBitmap bitmap(w, h);
  {
    wxMemoryDC memory(bitmap);
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
    memory.SetFont(used);
    memory.SetTextForeground(*wxBLACK);
    memory.DrawText(text, 0, 0);
    memory.SelectObject(wxNullBitmap);
  }
  *width = w, *height = h;
  *alpha = opacity(bitmap.ConvertToImage());
  return true;
}

// The label's own texture; 0 with no texture made when the extent is empty.
static unsigned int makeLabel(wxDC *dc, const wxString &text, const wxFont &font, int *width, int *height) {
  std::vector<unsigned char> alpha;
  if (!renderLabel(dc, text, font, &alpha, width, height)) return 0;
  return loadTexture(alpha, *width, *height);
}

static void deleteTexture(kvTextureHolder *&holder) {
  if (!holder) return;
  glDeleteTextures(1, &holder->name);
  delete holder;
  holder = nullptr;
}

wxGLString::~wxGLString() { deleteTexture(texture); }

bool wxGLString::consolidate(wxDC *dc) {
  deleteTexture(texture);
  drawable.setImage(nullptr);
  int w = 0, h = 0;
  const unsigned int name = makeLabel(dc, *this, font, &w, &h);
  if (!name) return false;
  texture = new kvTextureHolder{name};
  drawable.width = w, drawable.height = h;
  drawable.setImage(texture);
  return true;
}

void wxGLString::bind() const {
  if (texture) glBindTexture(GL_TEXTURE_2D, texture->name);
}

// Atlas pages: square alpha textures; a label keeps one empty texel on every
// side so that filtering never reaches its neighbours. A cache's first page
// is small (most views show a few dozen labels) and the later ones large:
// the driver keeps every page in memory whether it is full or not.
static constexpr int kPageSize = 1024;
static constexpr int kFirstPageSize = 256;
static constexpr size_t kMaxPages = 8;

// The bounding box of the non-zero opacities of a w x h label.
static void findInk(const unsigned char *alpha, int w, int h, kvGLTextCache::Label *label) {
  int x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (int i = 0; i < h; i++)
    for (int j = 0; j < w; j++)
      if (alpha[(size_t)i * w + j]) x0 = std::min(x0, j), y0 = std::min(y0, i), x1 = std::max(x1, j + 1), y1 = std::max(y1, i + 1);
  if (x0 >= x1) x0 = y0 = x1 = y1 = 0;
  label->inkX0 = x0, label->inkY0 = y0, label->inkX1 = x1, label->inkY1 = y1;
}

void kvGLTextCache::Label::apply(TextGLDrawable &drawable, kvTextureHolder *holder) const {
  holder->name = texture;
  drawable.width = width, drawable.height = height;
  drawable.setImage(holder);
  drawable.tx1 = u0, drawable.tx2 = u1, drawable.ty1 = v1, drawable.ty2 = v0;
}

kvGLTextCache::~kvGLTextCache() = default;

bool kvGLTextCache::Place(int width, int height, int *x, int *y, unsigned int *page, int *size) {
  const int w = width + 2, h = height + 2;
  if (w > kPageSize || h > kPageSize) return false;
  if (!pages.empty() && shelfX + w > pageSize) shelfY += shelfHeight, shelfX = 0, shelfHeight = 0;
  if (pages.empty() || shelfY + h > pageSize || w > pageSize) {
    if (pages.size() >= kMaxPages) return false;
    pageSize = pages.empty() && w <= kFirstPageSize && h <= kFirstPageSize ? kFirstPageSize : kPageSize;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    std::vector<unsigned char> clear((size_t)pageSize * pageSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, pageSize, pageSize, 0, GL_ALPHA, GL_UNSIGNED_BYTE, clear.data());
    setFilters();
    pages.push_back(name);
    shelfX = shelfY = shelfHeight = 0;
  }
  *x = shelfX + 1, *y = shelfY + 1, *page = pages.back(), *size = pageSize;
  shelfX += w;
  if (h > shelfHeight) shelfHeight = h;
  return true;
}

const kvGLTextCache::Label *kvGLTextCache::Find(std::string_view utf8, int pointSize) {
  auto it = labels.find(KeyView{pointSize, utf8});
  if (it == labels.end()) return nullptr;
  order.splice(order.begin(), order, it->second.second);
  return &it->second.first;
}

const kvGLTextCache::Label *kvGLTextCache::Get(wxDC *dc, const wxString &text, int pointSize) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  const std::string_view view(utf8.data(), utf8.length());
  if (const Label *kept = Find(view, pointSize)) return kept;
  return Make(dc, text, Key{pointSize, std::string(view)});
}

const kvGLTextCache::Label *kvGLTextCache::Get(wxDC *dc, std::string_view utf8, int pointSize) {
  if (const Label *kept = Find(utf8, pointSize)) return kept;
  return Make(dc, wxString::FromUTF8(utf8.data(), utf8.size()), Key{pointSize, std::string(utf8)});
}

// Makes the label of `text` (whose key is `key`) and keeps it.
const kvGLTextCache::Label *kvGLTextCache::Make(wxDC *dc, const wxString &text, Key key) {
  const int pointSize = key.first;
  Label label;
  std::vector<unsigned char> alpha;
  if (!renderLabel(dc, text, kvGLTextFont(pointSize), &alpha, &label.width, &label.height)) return nullptr;
  findInk(alpha.data(), label.width, label.height, &label);
  made++;
  while (labels.size() >= capacity && !order.empty()) {
    // The label's place in its page stays unused until the pages are reset.
    auto last = labels.find(order.back());
    const unsigned int texture = last->second.first.texture;
    auto own = std::find(ownTextures.begin(), ownTextures.end(), texture);
    if (own != ownTextures.end()) {
      Flush();
      glDeleteTextures(1, &texture);
      ownTextures.erase(own);
    }
    labels.erase(last);
    generation++;
    order.pop_back();
  }
  int x = 0, y = 0, size = kPageSize;
  unsigned int page = 0;
  bool placed = Place(label.width, label.height, &x, &y, &page, &size);
  if (!placed && label.width + 2 <= kPageSize && label.height + 2 <= kPageSize) {
    // Full: start again with empty pages (the labels of this paint that are
    // already queued are drawn first, their pages still alive).
    Clear();
    placed = Place(label.width, label.height, &x, &y, &page, &size);
  }
  if (placed) {
    glBindTexture(GL_TEXTURE_2D, page);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, label.width, label.height, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    label.texture = page;
    label.u0 = (float)x / size, label.v0 = (float)y / size;
    label.u1 = (float)(x + label.width) / size, label.v1 = (float)(y + label.height) / size;
  } else {
    label.texture = loadTexture(alpha, label.width, label.height);
    ownTextures.push_back(label.texture);
  }
  order.push_front(key);
  return &labels.emplace(key, std::make_pair(label, order.begin())).first->second.first;
}

const kvGLTextCache::Label *kvGLTextCache::Stamp(int key) const {
  auto it = stamps.find(key);
  return it == stamps.end() ? nullptr : &it->second;
}

const kvGLTextCache::Label *kvGLTextCache::PutStamp(int key, int width, int height, const unsigned char *alpha) {
  int x = 0, y = 0, size = kPageSize;
  unsigned int page = 0;
  if (!Place(width, height, &x, &y, &page, &size)) return nullptr;
  glBindTexture(GL_TEXTURE_2D, page);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_ALPHA, GL_UNSIGNED_BYTE, alpha);
  glBindTexture(GL_TEXTURE_2D, 0);
  Label label;
  label.texture = page, label.width = width, label.height = height;
  findInk(alpha, width, height, &label);
  label.u0 = (float)x / size, label.v0 = (float)y / size;
  label.u1 = (float)(x + width) / size, label.v1 = (float)(y + height) / size;
  return &(stamps[key] = label);
}

void kvGLTextCache::Clear() {
  Flush();
  stamps.clear();
  for (unsigned int name : pages) glDeleteTextures(1, &name);
  for (unsigned int name : ownTextures) glDeleteTextures(1, &name);
  pages.clear();
  ownTextures.clear();
  labels.clear();
  order.clear();
  generation++;
  shelfX = shelfY = shelfHeight = 0;
}

void kvAppendQuad(std::vector<float> &vertices, const float xy[8], const float rgba[4], const float uv[8]) {
  const size_t at = vertices.size();
  vertices.resize(at + 32);
  float *v = &vertices[at];
  for (int i = 0; i < 4; i++, v += 8) {
    v[0] = xy[2 * i], v[1] = xy[2 * i + 1];
    v[2] = rgba[0], v[3] = rgba[1], v[4] = rgba[2], v[5] = rgba[3];
    v[6] = uv[2 * i], v[7] = uv[2 * i + 1];
  }
}

bool kvAppendLabelQuad(std::vector<float> &vertices, const kvGLTextCache::Label &label, int x, int y, int angle,
                       const float rgba[4], const int *window) {
  if (angle % 90 != 0 || label.width <= 0 || label.height <= 0) {
    const double r = angle * M_PI / 180, c = angle ? std::cos(r) : 1, s = angle ? std::sin(r) : 0;
    const double corners[4][2] = {{0, 0}, {(double)label.width, 0}, {(double)label.width, (double)label.height},
                                  {0, (double)label.height}};
    const float uv[8] = {label.u0, label.v0, label.u1, label.v0, label.u1, label.v1, label.u0, label.v1};
    float xy[8];
    for (int i = 0; i < 4; i++) {
      xy[2 * i] = (float)(x + corners[i][0] * c - corners[i][1] * s);
      xy[2 * i + 1] = (float)(y + corners[i][0] * s + corners[i][1] * c);
    }
    kvAppendQuad(vertices, xy, rgba, uv);
    return true;
  }
  // A quarter turn on whole pixels, sampled at the nearest texel: the quad's
  // pixels show the very texels they showed on the whole label, so the quad
  // is cut to the ink and to the window (where the GL would have to clip).
  const int turn = (angle / 90 % 4 + 4) % 4;
  // Label pixel (lx, ly) stands at window pixel (x, y) + (cx * lx + sx * ly, ...).
  static const int rotation[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
  const int *m = rotation[turn];
  int x0 = label.inkX0, y0 = label.inkY0, x1 = label.inkX1, y1 = label.inkY1;
  if (window) {
    // The window [0, w] x [0, h] seen from the label.
    const long long w = window[0], h = window[1];
    const long long ax = m[0] * (0 - x) + m[2] * (0 - y), ay = m[1] * (0 - x) + m[3] * (0 - y);
    const long long bx = m[0] * (w - x) + m[2] * (h - y), by = m[1] * (w - x) + m[3] * (h - y);
    x0 = (int)std::max<long long>(x0, std::min(ax, bx)), x1 = (int)std::min<long long>(x1, std::max(ax, bx));
    y0 = (int)std::max<long long>(y0, std::min(ay, by)), y1 = (int)std::min<long long>(y1, std::max(ay, by));
  }
  if (x0 >= x1 || y0 >= y1) return false;
  const double du = ((double)label.u1 - label.u0) / label.width, dv = ((double)label.v1 - label.v0) / label.height;
  const float ua = (float)(label.u0 + x0 * du), ub = (float)(label.u0 + x1 * du);
  const float va = (float)(label.v0 + y0 * dv), vb = (float)(label.v0 + y1 * dv);
  const float uv[8] = {ua, va, ub, va, ub, vb, ua, vb};
  const int corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  float xy[8];
  for (int i = 0; i < 4; i++) {
    xy[2 * i] = (float)(x + m[0] * corners[i][0] + m[1] * corners[i][1]);
    xy[2 * i + 1] = (float)(y + m[2] * corners[i][0] + m[3] * corners[i][1]);
  }
  kvAppendQuad(vertices, xy, rgba, uv);
  return true;
}

void kvGLTextCache::Queue(const Label &label, int x, int y, int angle, const float rgba[4]) {
  if (kvAppendLabelQuad(vertices, label, x, y, angle, rgba, window[0] > 0 ? window : nullptr))
    pending.push_back(Quad{label.texture, angle % 90 == 0});
}

void kvDrawColouredQuads(const float *vertices, size_t count, bool textured) {
  if (count == 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, 8 * sizeof(float), vertices);
  glColorPointer(4, GL_FLOAT, 8 * sizeof(float), vertices + 2);
  if (textured) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 8 * sizeof(float), vertices + 6);
  }
  // Each quad as the two triangles GL makes of it (0 1 3, 1 2 3): plain
  // triangles go through the software rasteriser's short path, quads through
  // its slower primitive stages. The index list grows once and is kept.
  static std::vector<GLuint> indices;
  for (GLuint q = (GLuint)(indices.size() / 6); q < count; q++)
    indices.insert(indices.end(), {4 * q, 4 * q + 1, 4 * q + 3, 4 * q + 1, 4 * q + 2, 4 * q + 3});
  glDrawElements(GL_TRIANGLES, (GLsizei)(6 * count), GL_UNSIGNED_INT, indices.data());
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  if (textured) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void kvGLTextCache::Flush() {
  if (pending.empty()) return;
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  GLint modes[2];
  glGetIntegerv(GL_POLYGON_MODE, modes);
  const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_2D);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  for (size_t i = 0; i < pending.size();) {
    const unsigned int texture = pending[i].texture;
    const bool exact = pending[i].exact;
    glBindTexture(GL_TEXTURE_2D, texture);
    kvSetTextureSampling(exact);
    const size_t first = i;
    while (i < pending.size() && pending[i].texture == texture && pending[i].exact == exact) i++;
    kvDrawColouredQuads(&vertices[first * 32], i - first, true);
    if (exact) kvSetTextureSampling(false);
  }
  pending.clear();
  vertices.clear();
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!textured) glDisable(GL_TEXTURE_2D);
  glPolygonMode(GL_FRONT, modes[0]);
  glPolygonMode(GL_BACK, modes[1]);
  glColor4fv(colour);
}

void kvGLTextCache::EndBatch() {
  Flush();
  batching = false;
  window[0] = window[1] = 0;
}

static kvGLTextCache *currentCache = nullptr;

void kvUseGLTextCache(kvGLTextCache *cache) { currentCache = cache; }

void kvDrawGLText(wxDC *dc, const wxString &text, int x, int y, int angle, int pointSize) {
  wxString stripped = text;
  stripped.Trim(true).Trim(false);
  if (stripped.empty()) return;
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (currentCache) {
    const kvGLTextCache::Label *label = currentCache->Get(dc, text, pointSize);
    if (!label) return;
    if (currentCache->Batching()) {
      GLfloat colour[4];
      glGetFloatv(GL_CURRENT_COLOR, colour);
      currentCache->Queue(*label, x, y, angle, colour);
      return;
    }
    kvTextureHolder holder;
    TextGLDrawable drawable;
    label->apply(drawable, &holder);
    drawable.setRotation(angle);
    drawable.setFlip(false, true);
    glBindTexture(GL_TEXTURE_2D, label->texture);
    drawable.move(x, y);
    drawable.render();
    return;
  }
  wxGLString string(text);
  string.setFont(kvGLTextFont(pointSize));
  if (!string.consolidate(dc)) return;
  string.bind();
  string.drawable.setRotation(angle);
  string.drawable.setFlip(false, true);
  string.render(x, y);
}
