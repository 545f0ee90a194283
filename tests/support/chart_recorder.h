// A recording chart painter for headless chart tests: every line with its pen,
// every filled shape with its brush and every text with its place. Text is 8
// pixels a character and 12 high.
#pragma once

#include <string>
#include <vector>

#include "pages/charts/chart_painter.h"

struct kvRecordedStroke {
  int x1, y1, x2, y2, width;
  unsigned char r, g, b;
  bool dashed;
};
struct kvRecordedFill {
  char kind;  // 'r' rectangle, 'p' polygon, 'd' disc
  std::vector<int> coords;  // rectangle x y w h; polygon x0 y0 x1 y1 ...; disc x y radius
  unsigned char r, g, b;
};
struct kvRecordedText {
  std::wstring text;
  int x, y;
  double angle;
};

class kvChartRecorder : public kvChartPainter {
 public:
  std::vector<kvRecordedStroke> lines;
  std::vector<kvRecordedFill> fills;
  std::vector<kvRecordedText> texts;
  int clipDepth = 0;

  void SetPen(unsigned char r, unsigned char g, unsigned char b, int width, bool dashed) override {
    pen = {0, 0, 0, 0, width, r, g, b, dashed};
  }
  void SetBrush(unsigned char r, unsigned char g, unsigned char b) override {
    brush[0] = r, brush[1] = g, brush[2] = b;
  }
  void SetTextColour(unsigned char, unsigned char, unsigned char) override {}
  void Line(int x1, int y1, int x2, int y2) override {
    kvRecordedStroke s = pen;
    s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
    lines.push_back(s);
  }
  void Rectangle(int x, int y, int width, int height) override { fill('r', {x, y, width, height}); }
  void Polygon(const int (*points)[2], int count) override {
    std::vector<int> c;
    for (int i = 0; i < count; ++i) c.insert(c.end(), {points[i][0], points[i][1]});
    fill('p', c);
  }
  void Disc(int x, int y, int radius) override { fill('d', {x, y, radius}); }
  void Text(const std::wstring& text, int x, int y, double angle) override { texts.push_back({text, x, y, angle}); }
  void TextSize(const std::wstring& text, int* width, int* height) override {
    *width = 8 * static_cast<int>(text.size());
    *height = 12;
  }
  void Clip(int, int, int, int) override { ++clipDepth; }
  void Unclip() override { --clipDepth; }

  const kvRecordedText* find(const std::wstring& text) const {
    for (const kvRecordedText& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }

 private:
  void fill(char kind, std::vector<int> coords) { fills.push_back({kind, std::move(coords), brush[0], brush[1], brush[2]}); }
  kvRecordedStroke pen{};
  unsigned char brush[3] = {255, 255, 255};
};
