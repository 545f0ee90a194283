// The distribution topic of the property grid (11): the legend of the
// attribute-distribution overlay, its chart sizes and style, the interval
// bounds and one label per interval.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ObjectHeader;
struct kvTopic;
struct kvChoiceLists;

extern int32_t vlDefaultDistributionWidth;   // 10..100
extern int32_t vlDefaultDistributionHeight;  // 50..1000
extern int32_t vlDefaultDistributionRadius;  // 50..1000
extern int32_t vlDefaultDistributionOffset;  // 0..10
extern int32_t vlDefaultDistributionStyle;   // chart style, the editor offers 0..9

// Checks an interval text: bounds separated by "-", each non-empty and
// strictly greater than the one before. Returns the number of bounds when
// valid, else -1.
int kvDistributionBounds(const std::wstring &intervals);

// Splits a text at `separator`, keeping empty pieces (also a last one after a
// final separator).
std::vector<std::wstring> kvSplitKeepingEmpty(const std::wstring &text, wchar_t separator);

ObjectHeader *kvBuildDistributionTopic(kvTopic &topic, const kvChoiceLists &lists);
