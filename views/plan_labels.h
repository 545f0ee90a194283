// The plan's first overlays: element labels (beam and slab names, raster
// anchors, dimension texts, text elements) and either the rulers or the scale
// bar, drawn in window pixels (origin lower-left, y up) after the plan scene.
#pragma once

#include <vector>

class kvGLTextCache;
struct kvDrawOp;

// Draws the labels of the current floor and the rulers or scale bar of a
// `width` x `height` view; `cache` measures and holds the label textures.
// Texturing and blending are on, the matrices are the window's.
void kvDrawPlanLabels(kvGLTextCache *cache, int width, int height);
// The rulers or scale bar that the last paint drew, as drawing operations
// (their label boxes: position, angle and measured extent); empty before the
// first paint.
const std::vector<kvDrawOp> &kvLastPlanRulers();
