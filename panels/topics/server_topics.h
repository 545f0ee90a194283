// The information topic (55) and the record topic (56) of the property grid:
// forms whose edits go to the configured server page and whose replies show
// on the report view.
#pragma once

#include <cstddef>
#include <string>

struct ObjectHeader;
struct kvTopic;
struct kvChoiceLists;

// The information request's path: the server page, then "?_0=1001&_2=" the
// language, then "&_3=" and the value (escaped, so it cannot break the
// request line or add a header).
std::string kvInformationPath(const char *page, const std::string &value);

// Stores the reply `text` of `length` bytes as the report, cut to what the
// report buffer holds. Returns vlReplaceReport's result.
int kvStoreReply(const char *text, size_t length);

// One row per "-"-separated piece of vlDefaultServerFields (empty pieces
// kept); typing into a row gets the server page with the stripped text.
ObjectHeader *kvBuildInformationTopic(kvTopic &topic, const kvChoiceLists &lists);

// One row per record line after the first (key as label, value as text);
// an edit rewrites the line as "_i\tvalue" and posts the whole form.
ObjectHeader *kvBuildRecordTopic(kvTopic &topic, const kvChoiceLists &lists);
