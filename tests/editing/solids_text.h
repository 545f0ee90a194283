// The building solids as text, for tests that compare the list an edit left
// with the one a regeneration from nothing makes, bit for bit.
#pragma once

#include <cstdio>
#include <string>
#include <unordered_map>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/solid_generation.h"

// Everything the views and exports read from Document.solids, in list order;
// coordinates by value, faces by the index of their corners.
inline std::string solidsText() {
  std::string out;
  char b[512];
  auto add = [&](const char *format, auto... values) {
    std::snprintf(b, sizeof b, format, values...);
    out += b;
  };
  auto vector = [&](const Vector &v) { add(" %a %a %a %a", v.x, v.y, v.z, v.w); };
  for (ListNode *n = vlVelor->solids->first; n; n = n->next) {
    const Solid *s = static_cast<const Solid *>(n->item);
    add("solid %d kind %d origin %d tag %d %s texture %d %a material %p\n colour", s->elementId,
        s->kind, s->origin, s->tag, s->tagText, s->texture, s->textureScale,
        static_cast<const void *>(s->material));
    for (double c : s->colour) add(" %a", c);
    add("\n bounds");
    vector(s->bounds.minimum);
    vector(s->bounds.maximum);
    add("\n inverse");
    for (const auto &row : s->inverse.m)
      for (double v : row) add(" %a", v);
    std::unordered_map<const Coordinate *, int> index;
    for (ListNode *c = s->coordinates->first; c; c = c->next) {
      const Coordinate *p = static_cast<const Coordinate *>(c->item);
      index[p] = static_cast<int>(index.size());
      add("\n v");
      vector(p->position);
      add(" %d", p->status);
    }
    for (ListNode *f = s->faces->first; f; f = f->next) {
      const Face *face = static_cast<const Face *>(f->item);
      add("\n f %d %d %d", index.count(face->vertices[0]) ? index[face->vertices[0]] : -1,
          index.count(face->vertices[1]) ? index[face->vertices[1]] : -1,
          index.count(face->vertices[2]) ? index[face->vertices[2]] : -1);
      vector(face->normal);
      add(" %d %d %d %d", face->sunClass, face->facing, face->status, face->solid == s);
    }
    out += "\n";
  }
  return out;
}

// The first line where two texts differ, with its number, for a readable failure.
inline std::string firstDifference(const std::string &a, const std::string &b) {
  size_t at = 0, line = 1;
  while (at < a.size() && at < b.size() && a[at] == b[at]) line += a[at++] == '\n';
  auto lineOf = [&](const std::string &s) {
    size_t from = s.rfind('\n', at ? at - 1 : 0);
    from = from == std::string::npos ? 0 : from + 1;
    return s.substr(from, s.find('\n', at) - from);
  };
  size_t header = a.rfind("solid ", at);
  const std::string solid = header == std::string::npos ? "" : a.substr(header, a.find('\n', header) - header);
  return a == b ? "" : "line " + std::to_string(line) + " of " + solid + ":\n  " + lineOf(a) + "\n  " + lineOf(b);
}

inline void regenerate() {
  vlRegenerateBuildingSolids();
  vlCutSolidsAtElevation();
}

inline std::string fromNothing() {
  vlForgetCachedSolids();
  regenerate();
  return solidsText();
}

// Where the list as it is differs from the one a regeneration from nothing
// makes; "" when it does not. (The list is read before the regeneration: in
// one call's arguments the order would be the compiler's.)
inline std::string differenceFromNothing() {
  const std::string now = solidsText();
  return firstDifference(now, fromNothing());
}
