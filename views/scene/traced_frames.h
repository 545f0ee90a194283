// The ray-traced display of the 3-D view, without the window: a still picture
// of the view's size, the smoothing of traced pictures, and the walk-through
// that moves the current camera along a smooth path through every camera of
// the document and hands each traced frame to a writer.
#pragma once

#include <functional>
#include <vector>

// The wanted number of frames of a walk-through; whole numbers from 1.
extern int iFrameCount;

// Steps per span of the walk-through path: frameCount div (cameras - 1), at
// least the number of cameras. 0 with fewer than 2 cameras.
int kvWalkthroughSteps(int frameCount, int cameras);

// Smooths an RGB picture in place with a box of radius 1: per channel the
// truncated mean of three neighbours along each row, then down each column,
// edge pixels repeated outside the picture.
void kvBlurPicture(unsigned char *rgb, int width, int height);

// Traces the document at width x height into OUT `picture` (RGB, rows from the
// top, exactly width x height pixels), smoothed when the occlusion influence
// is above 0. False when nothing could be traced (no size, no memory); the
// picture is then left as it was.
bool kvTraceStill(int width, int height, std::vector<unsigned char> *picture);

// Receives frame k (from 1) of a walk-through; returns false when it could
// not be written.
typedef std::function<bool(int frame, const std::vector<unsigned char> &picture)> kvFrameWriter;

// Traces the walk-through: nothing with fewer than two cameras (returns 0).
// Otherwise the viewers and targets of the cameras, in list order, become two
// smooth paths of kvWalkthroughSteps points per span; frame k places the
// current camera at the k-th viewer and target, is traced into OUT `last`
// and handed to `write`. The current camera is put back where it was after
// the run. Returns the number of frames written, or -(frames written) - 1
// when a frame could not be written (the run stops there: a writer that
// fails once would fail for every frame).
int kvTraceWalkthrough(int width, int height, const kvFrameWriter &write, std::vector<unsigned char> *last);
