// The plan view's shared drawing state: the view colours, the plan view state
// that every paint records for the overlays and the sign symbols, and the
// colouring rules every plan renderer follows.
#pragma once

struct ObjectHeader;
struct Floor;
struct Task;
struct Raster;

// View colours (red, green, blue in 0..1), never changed at run time.
extern const double vlDefaultBackgroundColour[3];
extern const double vlDefaultGreyColour[3];
extern const double vlDefaultSelectionColour[3];
// Palette index per tenth of task completion (construction sequence).
extern const int vlDefaultSequencePalette[11];
// Stipple patterns of slabs and paths, drawn with factor 3; index 0 is solid.
extern const unsigned short vlDefaultStipplePatterns[6];

// Plan view state, recorded by every plan scene.
extern int iPlanViewport[4];
extern double dPlanModelview[16];
extern double dPlanProjection[16];
extern double dPlanOriginX, dPlanOriginY;
extern double dPlanStepYWindowX;
extern double dPlanGridPixelsX, dPlanGridPixelsY;
extern double dPlanPixelSizeX, dPlanPixelSizeY;

// 1 when the element's group shows its elements (an element without a group
// is shown).
int kvPlanVisible(const ObjectHeader *element);

// Sets the GL colour of an element's lines on `floor` by the plan rules: grey
// on another floor, selection colour when selected, the task's sequence
// colour while the sequence is shown, else the palette colour `own` (-1 black).
void kvPlanElementColour(const ObjectHeader *element, const Floor *floor, const Task *task, int own);

// The GL colour of a palette entry; an index outside the palette is clamped.
void kvPaletteGlColour(int index);

// A new texture of the pixels (GL_RGB or GL_RGBA bytes, rows packed), left
// bound, nearest filtering, repeat wrapping, modulated. The caller deletes it.
unsigned int kvMakeTexture(int format, int width, int height, const unsigned char *pixels);

// A raster's image as one white, textured quad at height z through its four
// corners (the georeferenced ones when vlDefaultGeoreference is on and its
// anchors are valid); nothing without pixels or corners.
void kvDrawRasterQuad(const Raster *raster, double z);

// Palette index of the sequence colour of a completion in percent; outside
// 0..100 the completion is clamped.
int kvSequencePaletteIndex(double completion);
