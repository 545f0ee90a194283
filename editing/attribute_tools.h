// The line and fill attribute tools (actions 40 to 44): a press adds the
// picked element to the selection, the release gives every selected element
// of the tool's kinds the current setting (line width, smoothing, line
// colour, stipple) or the slab prototype's fill, in one transaction, and
// clears the selection.
#pragma once

struct Transaction;

int vlWidthTool();
int vlSmoothTool();
int vlColourTool();
int vlFloodTool();
int vlStippleTool();

// 40 to 44: objects pairs (old value, element), the old value an int of its
// own; values 0 the new value. Done sets the new value, undone each old one.
void vlPerformWidth(Transaction *transaction);
void vlPerformSmooth(Transaction *transaction);
void vlPerformColour(Transaction *transaction);
void vlPerformFlooding(Transaction *transaction);
void vlPerformStipple(Transaction *transaction);
