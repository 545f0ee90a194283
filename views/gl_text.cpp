// OpenGL text: labels from the toolkit's text drawing (see gl_text.h).
#include "views/gl_text.h"

#include <GL/gl.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <memory>
#include <vector>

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
                false, "DejaVu Sans");
}

// The texture of an image: white texels whose opacity is 255 minus the red
// byte, rows reversed so that texture row 0 is the image's bottom row.
static unsigned int loadTexture(const wxImage &image) {
  const int w = image.GetWidth(), h = image.GetHeight();
  const unsigned char *rgb = image.GetData();
  std::vector<unsigned char> rgba((size_t)w * h * 4);
  for (int i = 0; i < h; i++)
    for (int j = 0; j < w; j++) {
      unsigned char *t = &rgba[((size_t)i * w + j) * 4];
      t[0] = t[1] = t[2] = 255;
      t[3] = 255 - rgb[((size_t)(h - 1 - i) * w + j) * 3];
    }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return name;
}

// Draws the text black on white into a bitmap of its extent and uploads it;
// 0 with no texture made when the extent is empty.
static unsigned int makeLabel(wxDC *dc, const wxString &text, const wxFont &font, int *width, int *height) {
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
  if (w <= 0 || h <= 0) return 0;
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
  return loadTexture(bitmap.ConvertToImage());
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

const kvGLTextCache::Label *kvGLTextCache::Get(wxDC *dc, const wxString &text, int pointSize) {
  Key key{pointSize, text.ToStdWstring()};
  auto it = labels.find(key);
  if (it != labels.end()) {
    order.splice(order.begin(), order, it->second.second);
    return &it->second.first;
  }
  Label label;
  label.texture = makeLabel(dc, text, kvGLTextFont(pointSize), &label.width, &label.height);
  if (!label.texture) return nullptr;
  made++;
  while (labels.size() >= capacity && !order.empty()) {
    auto last = labels.find(order.back());
    glDeleteTextures(1, &last->second.first.texture);
    labels.erase(last);
    order.pop_back();
  }
  order.push_front(key);
  auto added = labels.emplace(key, std::make_pair(label, order.begin()));
  return &added.first->second.first;
}

void kvGLTextCache::Clear() {
  for (auto &entry : labels) glDeleteTextures(1, &entry.second.first.texture);
  labels.clear();
  order.clear();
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
    kvTextureHolder holder{label->texture};
    TextGLDrawable drawable;
    drawable.width = label->width, drawable.height = label->height;
    drawable.setImage(&holder);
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
