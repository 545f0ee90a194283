// The insertion tools of the other elements: anchors (action 5), cameras (7),
// dependencies (9), dimensions (10), elevations (12), floors (13), lamps
// (15), paths (19), rasters (21), signs (22), spaces (24), tasks (25), texts
// (26) and views (29), and the performers of the types the script does not
// share. Each tool commits at the press (the view and the dependency at the
// release) in its own view kind and while not connected, and reshapes its
// element in place while the pointer drags.
#pragma once

struct ObjectHeader;
struct Transaction;

int vlAnchorTool();
int vlCameraTool();
int vlDependencyTool();
int vlDimensionTool();
int vlElevationTool();
int vlFloorTool();
int vlLightTool();
int vlPathTool();
// A raster released with no size is taken out again (text 382).
int vlRasterTool();
int vlSignTool();
int vlSpaceTool();
int vlTaskTool();
int vlTextTool();
// A view released with no size is not committed (text 442).
int vlViewTool();

// On release, in any view and also while connected: runs the layout
// optimisation and commits the new generations (type 17).
int vlOptimalTool();
// 17: objects the generations before and after the run; the document takes
// the one of the transaction's state, and its best chromosome from it.
void vlPerformOptimal(Transaction *transaction);

// Performers: link when done, unlink when undone (the current task or space
// restored when the inserted one was current), the done or undone text and
// the refresh of the views.
void vlPerformAnchorInsertion(Transaction *transaction);      // 5
void vlPerformDependencyInsertion(Transaction *transaction);  // 9
void vlPerformRasterInsertion(Transaction *transaction);      // 21
void vlPerformSpaceInsertion(Transaction *transaction);       // 24
void vlPerformTaskInsertion(Transaction *transaction);        // 25
void vlPerformTextInsertion(Transaction *transaction);        // 26
void vlPerformViewInsertion(Transaction *transaction);        // 29

// The element one of these tools is drawing (between press and release).
ObjectHeader *vlOtherElementUnderConstruction();
