// The index of kept lists (mmKeepIndex) made once after a bulk fill: the
// reader of a file fills the model's lists between the two calls, and each
// kept list that became long gets its index at the end, in one pass sized
// for it, rather than growing one item by item. Per thread; the calls nest
// (the indexes are made at the end of the outermost pair). Searches in
// between still work: a search makes the index of the list it needs.
#pragma once

// Kept lists filled from now on get their index at mmMakeDeferredIndexes.
void mmDeferKeptIndexes();
// Makes the index of every kept list that became long since
// mmDeferKeptIndexes (and was not freed).
void mmMakeDeferredIndexes();
