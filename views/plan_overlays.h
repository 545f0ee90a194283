// The plan's overlays after the labels and rulers, drawn in OpenGL in window
// pixels: the heliodon or north arrow, the markers, the space layout and the
// distribution overlay (stage 0), and the pick marker of a drag (stage 1).
#pragma once

#include <vector>

class kvGLTextCache;
struct kvDrawOp;

// Draws the operations in order with the GL context current, texturing off
// except for texts. Texts queued in `cache`'s batch (when one is open) are
// drawn before each model-space element and at the end. Leaves texturing off.
void kvReplayOverlay(const std::vector<kvDrawOp> &ops, kvGLTextCache *cache);

// Draws stage 0 or 1 of a width x height plan; `cache` measures and holds
// the texts. Leaves the stipple off and the polygon mode fill.
void kvDrawPlanOverlays(kvGLTextCache *cache, int width, int height, int stage);
// Stage 0 of the last paint as drawing operations (the north arrow and its
// label box among them); empty before the first paint.
const std::vector<kvDrawOp> &kvLastPlanOverlays();
