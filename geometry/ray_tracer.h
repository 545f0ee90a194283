// The ray tracer: a still picture of the document's solids over a ground
// plane, lit by the sun of the solar settings (after sunset by the first
// lamp), with cast shadows, Phong shading, procedural noise textures,
// screen-space ambient occlusion and an optional accumulation of the day's
// hourly shadows. It runs on the caller's thread, polls Escape once per row
// (kvIsKeyDown) and reports progress through kvSetProgress.
//
// It reads the document (vlVelor) and its settings, so it is built into its
// own library above the model (kv_render), not into the kernel library.
// The render globals keep their values from one render to the next.
#pragma once

#include <cstdint>

#include "geometry/face.h"
#include "geometry/vector.h"

struct List;
struct Light;
struct OctreeNode;

// One object of the scene: entry 0 the ground plane, then one per face.
struct RenderObject {
  int32_t index = 0;
  int32_t flag = 1;
  double ambient = 0;   // ka
  double diffuse = 0;   // kd
  double specular = 0;  // ks
  int32_t power = 4;    // specular exponent
  double colour[4] = {0, 0, 0, 1};
  double normal[3] = {0, 0, 1};
  double d = 0;  // normal . p + d = 0 on the plane
  Face* face = nullptr;  // null for the ground plane
};

extern unsigned int iWidth, iHeight, iHalfWidth, iHalfHeight, iSize;
extern double AspectRatio, UInc, VInc;
extern int X, Y;
extern double u, v;
extern Vector sFromPos, sAtPos, Up, sCenterDir, sRightDir, sUpDir, sSolarDirection;
extern double VuAngle;
extern double Foreground[4], Background[4];
extern Light* psLight;
extern double dLightRed, dLightGreen, dLightBlue;
extern int* piObjectBuffer;
extern Vector* psPositionBuffer;
extern double* pdDepthBuffer;
extern OctreeNode* psGlobalOct;
extern List* psOctreeLst;
extern RenderObject* Objects;

// The picture kwRenderScene is making, while it runs (null otherwise):
// iWidth x iHeight x 3 bytes, rows from the top, every pixel the background
// until the scan reaches it. A view may show it between progress reports.
extern const unsigned char* pucRenderPicture;

// Renders the document at width x height pixels. Returns width x (height + 1)
// x 3 bytes (red, green, blue; rows from the top), owned by the caller (free
// with free()); the rows and columns the scan does not reach, and the rows
// left after Escape, hold the background colour. Null when width or height
// is 0 or over 65536, when the pixel count does not fit 32 bits, when the
// picture and the per-pixel buffers would not fit in the machine's memory
// (kwRenderBuffersFit), or when an allocation fails.
unsigned char* kwRenderScene(unsigned int width, unsigned int height);
// True when the picture and the per-pixel buffers of that many pixels
// (3 + 4 + 32 + 8 bytes each) fit in the machine's physical memory.
bool kwRenderBuffersFit(uint64_t pixels);
// Parameter t at which the line meets the object's plane; -1 when the line
// is parallel to it (normal . direction exactly 0).
double kwRayPlaneParameter(const RenderObject* object, const Line* line);
// 1 when the segment (point + t direction, 1e-10 < t < 1) crosses a triangle
// of the last rendered scene; the ground never casts a shadow.
int kwInShadow(const Line* segment);
// Frees the octree, the node list and the per-pixel buffers kept between
// renders (the program calls it at exit; tests between renders).
void kwFreeRenderState();
