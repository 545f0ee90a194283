// The document root pointer and the two helpers that zoom and pan the view
// transform of the current view kind.
#include "model/document.h"

Document *vlVelor = nullptr;

int32_t vlViewTransformIndex(int32_t viewKind) {
  switch (viewKind) {
    case 1: return vlPlanTransform;
    case 2: return vlElevationTransform;
    case 0x10: return vlScheduleTransform;
    case 0x800000: return vlCriteriaTransform;
    case 0x200: return vlPresentationTransform;
    default: return -1;
  }
}

// new = M x old for the current view kind's pair, and its inverse again.
static void applyInFront(const Matrix &m) {
  if (!vlVelor) return;
  int32_t index = vlViewTransformIndex(vlVelor->viewKind);
  if (index < 0) return;
  Matrix *pair = vlVelor->viewTransforms[index];
  Matrix product;
  kwMultiplyMatrices(&product, &m, &pair[0]);
  Matrix inverse;
  if (!kwInvertMatrix(&inverse, &product)) return;  // keep a usable view
  pair[0] = product;
  pair[1] = inverse;
}

void vlScaleViewTransform(Vector s) {
  Matrix m;
  kwScaleMatrix(&m, s.x, s.y, s.z);
  applyInFront(m);
}

void vlTranslateViewTransform(Vector t) {
  Matrix m;
  kwTranslationMatrix(&m, t.x, t.y, t.z);
  applyInFront(m);
}
