// The font families that the charts and the views' OpenGL labels ask for by
// name. Neither face has every character of the interface texts itself; the
// toolkit's text layout takes a missing character from the faces fontconfig
// ranks after the named one, and that chain (with the Noto Arabic faces
// installed) covers the four languages (tests/model/interface_glyphs.cpp).
#pragma once

// The charts' fixed-pitch face, the one fontconfig gives for "monospace".
inline constexpr const char *kvChartFontFamily = "Noto Sans Mono";
// The views' labels keep a proportional face: no proportional Noto face with
// Latin letters is installed beside the Arabic ones.
inline constexpr const char *kvLabelFontFamily = "DejaVu Sans";
