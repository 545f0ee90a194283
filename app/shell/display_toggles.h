// The display toggles of the Display and Analysis menus and the display
// toolbar, and the step of the Demo animation, without the windows: which
// setting a command flips, and the next animation time.
#pragma once

// The setting switched by display command `id` (1040..1046, 1048..1050,
// 1081, 1082, 1091, 1092); null for any other command.
int *kvDisplaySetting(int id);

// The next Demo animation time after `count` (days on the schedule's axis):
// count + 1, brought back to the earliest task start when it leaves the span
// from that start to the latest task end. False, with `count` untouched, when
// there is no task (or no finite date) to step through.
bool kvDemoStep(double *count);
