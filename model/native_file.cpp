// The native model file: the version table, the writer (the document encoded
// in memory in the layout of one version, then saved through a temporary file
// beside the target) and the reader (the whole file checked in a first pass
// that changes nothing, then read into the document in a second pass).
//
// Encoding: little-endian, no padding. int32; double (binary64); point
// (three binary32: x, y, z; read with w = 1); string (int32 length n, then n
// bytes of UTF-8, no terminator); matrix (16 doubles, row by row); index
// (int32 list position, -1 for none); element tail (group index, attribute
// count, the attribute strings).
#include "model/native_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "app/bridge.h"
#include "model/assignment.h"
#include "model/dependency.h"
#include "model/resource.h"
#include "engineering/solar.h"
#include "model/sun_exposure.h"
#include "model/task.h"
#include "geometry/list.h"
#include "geometry/list_deferred_index.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/file_output.h"
#include "model/composite.h"
#include "model/concept.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "model/elevation.h"
#include "model/fact.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/group.h"
#include "model/layer.h"
#include "model/light.h"
#include "model/material.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/rule.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text.h"
#include "model/text_conversion.h"
#include "model/transaction.h"
#include "model/user.h"
#include "model/view.h"
#include "model/wall.h"

const char *const vlDefaultMagicFileHeader[vlMagicHeaderSlots] = {
    "b14a7b8059d9c055954c92674ce60032", "acf0ba037b4f4511f290e57535d82fca",
    "acf0ba037b4f4511f290e57535d82fcb", "acf0ba037b4f4511f290e57535d82fcc",
    "acf0ba037b4f4511f290e57535d82fcd", "acf0ba037b4f4511f290e57535d82fce",
    "acf0ba037b4f4511f290e57535d82fcf", "acf0ba037b4f4511f290e57535d82fcg",
    "acf0ba037b4f4511f290e57535d82fch", "acf0ba037b4f4511f290e57535d82fci",
    "acf0ba037b4f4511f290e57535d82fcj", "acf0ba037b4f4511f290e57535d82fck",
    "acf0ba037b4f4511f290e57535d82fcl", "acf0ba037b4f4511f290e57535d82fcm",
    "acf0ba037b4f4511f290e57535d82fcn", "acf0ba037b4f4511f290e57535d82fco",
    "acf0ba037b4f4511f290e57535d82fcp", "acf0ba037b4f4511f290e57535d82fcq",
    "acf0ba037b4f4511f290e57535d82fcr", "acf0ba037b4f4511f290e57535d82fcs",
    "acf0ba037b4f4511f290e57535d82fct", "acf0ba037b4f4511f290e57535d82fcu",
    "acf0ba037b4f4511f290e57535d82fcv", "acf0ba037b4f4511f290e57535d82fcw",
    "acf0ba037b4f4511f290e57535d82fcx", "acf0ba037b4f4511f290e57535d82fcy",
    "acf0ba037b4f4511f290e57535d82fcz", "acf0ba037b4f4511f290e57535d82fda",
};

const double vlFileVersionNumber[vlFileVersionCount] = {
    2.4,  4.218, 4.219, 4.22, 4.23, 4.24, 4.25, 4.27,   4.28,   4.29,   4.3,    4.31,   4.32,   4.33,
    4.34, 4.35,  4.36,  4.51, 4.57, 4.58, 4.71, 4.72,   4.721,  4.7211, 4.7212, 4.7213, 4.7214, 4.7215,
};

namespace {

constexpr size_t headerSize = 32;
constexpr size_t closingSize = 32;
constexpr size_t pointSize = 12;

// The layout of one version: the gates of the fields that came and went.
struct Layout {
  double v;
  bool has(double since) const { return v >= since; }
  bool oldRecords() const { return v <= 4.23; }  // the old records and their count
};

// Fixed string fields of the records.
constexpr size_t nameSize = 256;

// ---- Writing ----------------------------------------------------------------------------

class Output {
 public:
  explicit Output(std::vector<unsigned char> *bytes) : b_(*bytes) {}
  void raw(const void *data, size_t n) {
    const unsigned char *p = static_cast<const unsigned char *>(data);
    b_.insert(b_.end(), p, p + n);
  }
  void i32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    unsigned char c[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    raw(c, 4);
  }
  void u64(uint64_t u) {
    unsigned char c[8];
    for (int i = 0; i < 8; i++) c[i] = static_cast<unsigned char>(u >> (8 * i));
    raw(c, 8);
  }
  void f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    u64(u);
  }
  void f32(double v) {
    float f = static_cast<float>(v);
    uint32_t u;
    std::memcpy(&u, &f, 4);
    i32(static_cast<int32_t>(u));
  }
  void point(const Vector &p) {
    f32(p.x);
    f32(p.y);
    f32(p.z);
  }
  void string(const char *s) {
    size_t n = s ? std::strlen(s) : 0;
    i32(static_cast<int32_t>(n));
    raw(s, n);
  }
  void matrix(const Matrix &m) {
    for (int r = 0; r < 4; r++)
      for (int c = 0; c < 4; c++) f64(m.m[r][c]);
  }
  void count(const List *list) { i32(list ? static_cast<int32_t>(list->count) : 0); }
  void index(const List *list, const void *record) {
    i32(record && list ? mmIndexOf(list, record) : -1);
  }

 private:
  std::vector<unsigned char> &b_;
};

template <class F>
void each(const List *list, F f) {
  for (ListNode *n = list ? list->first : nullptr; n; n = n->next)
    if (n->item) f(n->item);
}

class Writer {
 public:
  Writer(Output &out, Layout layout, bool progress)
      : o(out), L(layout), progress_(progress), d(vlVelor) {}

  void document(int entry) {
    o.raw(vlDefaultMagicFileHeader[entry], headerSize);
    counts();
    viewBlock();
    each(d->users, [&](void *p) {
      User *u = static_cast<User *>(p);
      o.string(u->name);
      o.point(u->origin);
    });
    each(d->materials, [&](void *p) { material(static_cast<Material *>(p)); });
    each(d->composites, [&](void *p) {
      Composite *c = static_cast<Composite *>(p);
      o.string(c->name);
      if (L.oldRecords()) o.string("");
      o.count(c->layers);
      each(c->layers, [&](void *q) {
        Layer *layer = static_cast<Layer *>(q);
        o.index(d->materials, layer->material);
        o.f64(layer->thickness);
      });
    });
    // The old records are gone from the model; their count is written as 0.
    if (L.has(4.33)) knowledge();
    each(d->groups, [&](void *p) {
      Group *g = static_cast<Group *>(p);
      o.string(g->name);
      if (L.has(4.7214)) o.i32(g->visible);
      o.count(g->fieldNames);
      each(g->fieldNames, [&](void *q) { o.string(static_cast<const char *>(q)); });
      o.string(g->text);
    });
    tasks();
    each(d->dependencies, [&](void *p) {
      Dependency *x = static_cast<Dependency *>(p);
      o.index(d->tasks, x->predecessor);
      o.index(d->tasks, x->successor);
      o.i32(x->kind);
      tail(x);
    });
    if (L.has(4.72)) each(d->spaces, [&](void *p) { space(static_cast<Space *>(p)); });
    each(d->resources, [&](void *p) { resource(static_cast<Resource *>(p)); });
    each(d->elevations, [&](void *p) {
      Elevation *e = static_cast<Elevation *>(p);
      o.point(e->start);
      o.point(e->end);
      tail(e);
    });
    each(d->cameras, [&](void *p) {
      Camera *c = static_cast<Camera *>(p);
      o.point(c->viewer);
      o.point(c->target);
      o.f64(c->fieldOfView);
      tail(c);
    });
    each(d->lights, [&](void *p) {
      Light *l = static_cast<Light *>(p);
      o.point(l->position);
      o.i32(l->colour);
      tail(l);
    });
    const uint32_t floors = d->floors ? d->floors->count : 0;
    uint32_t left = floors;
    each(d->floors, [&](void *p) {
      if (progress_) kvSetProgress(static_cast<int>(100 - left * 100 / floors));
      left--;
      floor(static_cast<Floor *>(p));
    });
    settings();
    if (L.has(4.22)) each(d->views, [&](void *p) { view(static_cast<View *>(p)); });
    if (L.has(4.71)) {
      o.i32(vlDefaultLanguage);
      o.i32(vlDefaultInterfaceMode);
    }
    o.string(d->scriptText);
    if (L.has(4.31)) {
      static const char closing[closingSize + 1] = "Kettam Velor native model file.";
      o.raw(closing, closingSize);
    }
    if (progress_) kvSetProgress(0);
  }

 private:
  void counts() {
    o.count(d->users);
    o.count(d->materials);
    o.count(d->composites);
    if (L.oldRecords()) o.i32(0);
    if (L.has(4.33)) {
      o.count(d->concepts);
      if (L.has(4.7212))
        o.count(d->workingMemory);
      else
        o.i32(static_cast<int32_t>(everyFact().size()));
      o.count(d->rules);
    }
    o.count(d->groups);
    o.count(d->tasks);
    o.count(d->dependencies);
    if (L.has(4.72)) o.count(d->spaces);
    o.count(d->resources);
    o.count(d->elevations);
    o.count(d->cameras);
    o.count(d->lights);
    o.count(d->floors);
    if (L.has(4.22)) o.count(d->views);
  }

  void viewBlock() {
    if (L.has(4.72)) o.matrix(d->viewTransforms[vlCriteriaTransform][0]);
    o.matrix(d->viewTransforms[vlScheduleTransform][0]);
    o.matrix(d->viewTransforms[vlPlanTransform][0]);
    o.matrix(d->viewTransforms[vlElevationTransform][0]);
    o.point(d->snapStep);
    o.point(d->gridStep);
    o.point(d->date);
  }

  void material(const Material *m) {
    o.string(m->name);
    o.f64(m->density);
    o.f64(m->conductivity);
    o.f64(m->specificHeat);
    o.f64(m->humidityResistance);
    o.f64(m->elasticModulus);
    o.f64(m->hatch);
    if (L.has(4.33)) o.f64(m->texture);
    if (L.has(4.35)) o.f64(m->scale);
    if (L.has(4.33)) o.f64(m->colour);
    if (L.has(4.7215)) {
      o.f64(m->alpha);
      o.f64(m->delta);
      o.f64(m->xi);
    }
  }

  void fact(const Fact *f) {
    o.index(d->concepts, f->concept_);
    o.i32(f->operator_);
    o.i32(f->certainty);
    o.i32(f->flags);
    o.string(f->value);
  }

  void knowledge() {
    each(d->concepts, [&](void *p) {
      Concept *c = static_cast<Concept *>(p);
      o.string(c->name);
      o.i32(c->type);
      o.i32(c->request);
      o.i32(c->display);
      o.i32(c->spare);
    });
    if (L.has(4.7212)) {
      each(d->rules, [&](void *p) {
        Rule *r = static_cast<Rule *>(p);
        o.string(r->name);
        o.count(r->premises);
        each(r->premises, [&](void *f) { fact(static_cast<Fact *>(f)); });
        o.count(r->conclusions);
        each(r->conclusions, [&](void *f) { fact(static_cast<Fact *>(f)); });
      });
      each(d->workingMemory, [&](void *f) { fact(static_cast<Fact *>(f)); });
      return;
    }
    // The older layout: the rule names, then every fact with its rules.
    each(d->rules, [&](void *p) { o.string(static_cast<Rule *>(p)->name); });
    for (Fact *f : everyFact()) {
      fact(f);
      o.i32(f->premiseOf ? 1 : 0);
      if (f->premiseOf) o.index(d->rules, f->premiseOf);
      o.i32(f->conclusionOf ? 1 : 0);
      if (f->conclusionOf) o.index(d->rules, f->conclusionOf);
    }
  }

  // The facts of the older layout: each rule's premises and conclusions, then
  // the working-memory facts that belong to no rule.
  std::vector<Fact *> everyFact() const {
    std::vector<Fact *> facts;
    each(d->rules, [&](void *p) {
      Rule *r = static_cast<Rule *>(p);
      each(r->premises, [&](void *f) { facts.push_back(static_cast<Fact *>(f)); });
      each(r->conclusions, [&](void *f) { facts.push_back(static_cast<Fact *>(f)); });
    });
    each(d->workingMemory, [&](void *p) {
      Fact *f = static_cast<Fact *>(p);
      if (!f->premiseOf && !f->conclusionOf) facts.push_back(f);
    });
    return facts;
  }

  void tail(const ObjectHeader *e) {
    o.index(d->groups, e->group);
    o.count(e->attributes);
    each(e->attributes, [&](void *s) { o.string(static_cast<const char *>(s)); });
  }

  void tasks() {
    bool first = true;
    each(d->tasks, [&](void *p) {
      Task *t = static_cast<Task *>(p);
      if (!first) o.index(d->tasks, t->parent);
      first = false;
      o.point(t->start);
      o.point(t->end);
      o.i32(t->taskType);
      o.i32(t->priority);
      o.f64(t->completion);
      if (!L.has(4.28)) o.f64(0);
      o.f64(t->weight);
      tail(t);
    });
  }

  void space(const Space *s) {
    o.i32(s->spare);
    o.i32(s->colour);
    o.f64(s->area);
    if (L.has(4.721)) o.f64(s->height);
    o.string(s->name);
    o.count(s->relations);
    each(s->relations, [&](void *v) { o.i32(*static_cast<int32_t *>(v)); });
    o.index(d->tasks, s->task);
    tail(s);
  }

  void resource(const Resource *r) {
    o.string(r->name);
    o.f64(r->style);
    if (L.has(4.28)) o.f64(r->unit);
    for (double rate : r->rates) o.f64(rate);
    o.count(r->assignments);
    each(r->assignments, [&](void *p) {
      Assignment *a = static_cast<Assignment *>(p);
      o.index(d->tasks, a->task);
      o.f64(a->rateKind);
      o.f64(a->quantity);
    });
  }

  void polyline(const Polyline *p) {
    o.count(p ? p->coordinates : nullptr);
    each(p ? p->coordinates : nullptr, [&](void *c) { o.point(static_cast<Coordinate *>(c)->position); });
  }

  // The four corners of a placement rectangle (the origin for missing ones).
  void corners(const Polyline *p) {
    ListNode *n = p && p->coordinates ? p->coordinates->first : nullptr;
    for (int i = 0; i < 4; i++) {
      o.point(n ? static_cast<Coordinate *>(n->item)->position : Vector{});
      if (n) n = n->next;
    }
  }

  void floor(const Floor *f) {
    o.f64(f->level);
    o.f64(f->majorScale);
    o.f64(f->minorScale);
    tail(f);
    if (L.has(4.29)) {
      o.count(f->beams);
      each(f->beams, [&](void *p) {
        Beam *b = static_cast<Beam *>(p);
        o.point(b->start);
        o.point(b->end);
        if (!L.has(4.3)) o.f64(0);
        o.f64(b->height);
        o.f64(b->ultimateMoment);
        o.f64(b->serviceMoment);
        o.i32(b->alignment);
        if (L.has(4.3)) o.index(d->composites, b->composite);
        o.index(d->tasks, b->task);
        tail(b);
      });
    }
    o.count(f->columns);
    each(f->columns, [&](void *p) {
      Column *c = static_cast<Column *>(p);
      o.point(c->position);
      if (L.has(4.218)) o.f64(c->length);
      if (!L.has(4.3)) o.f64(0);
      o.f64(c->height);
      if (L.has(4.58)) o.f64(c->angle);
      if (L.has(4.3)) o.index(d->composites, c->composite);
      o.index(d->tasks, c->task);
      tail(c);
    });
    o.count(f->dimensions);
    each(f->dimensions, [&](void *p) {
      Dimension *x = static_cast<Dimension *>(p);
      o.point(x->start);
      o.point(x->end);
      o.f64(x->offset);
      tail(x);
    });
    o.count(f->slabs);
    each(f->slabs, [&](void *p) {
      Slab *s = static_cast<Slab *>(p);
      if (L.has(4.32)) o.f64(s->height);
      o.f64(s->influence);
      o.f64(s->inclination);
      o.i32(s->fillColour);
      if (L.has(4.27)) {
        o.i32(s->lineColour);
        o.i32(s->lineWidth);
        o.i32(s->smoothing);
      }
      if (L.has(4.7211)) o.i32(s->stipple);
      o.index(d->composites, s->composite);
      List *outlines = s->region ? s->region->polylines : nullptr;
      o.count(outlines);
      each(outlines, [&](void *q) { polyline(static_cast<Polyline *>(q)); });
      o.index(d->tasks, s->task);
      tail(s);
    });
    o.count(f->walls);
    each(f->walls, [&](void *p) { wall(static_cast<Wall *>(p)); });
    o.count(f->paths);
    each(f->paths, [&](void *p) {
      Path *x = static_cast<Path *>(p);
      o.i32(x->lineWidth);
      o.i32(x->colour);
      if (L.has(4.219)) o.i32(x->smoothing);
      if (L.has(4.7211)) o.i32(x->stipple);
      polyline(x->polyline);
      o.index(d->tasks, x->task);
      tail(x);
    });
    o.count(f->rasters);
    each(f->rasters, [&](void *p) { raster(static_cast<Raster *>(p)); });
    o.count(f->signs);
    each(f->signs, [&](void *p) {
      Sign *s = static_cast<Sign *>(p);
      o.point(s->position);
      o.i32(s->colour);
      o.i32(s->style);
      o.index(d->tasks, s->task);
      tail(s);
    });
    if (L.has(4.51)) {
      o.count(f->texts);
      each(f->texts, [&](void *p) {
        Text *t = static_cast<Text *>(p);
        o.point(t->position);
        o.i32(t->colour);
        o.f64(t->height);
        o.f64(t->angle);
        o.string(t->string);
        o.index(d->tasks, t->task);
        tail(t);
      });
    }
  }

  void wall(const Wall *w) {
    o.point(w->start);
    o.point(w->end);
    o.f64(w->height);
    o.f64(w->inclination);
    o.i32(w->justification);
    o.index(d->composites, w->composite);
    o.index(d->tasks, w->task);
    tail(w);
    o.count(w->openings);
    each(w->openings, [&](void *p) {
      Opening *x = static_cast<Opening *>(p);
      o.f64(x->start);
      o.f64(x->end);
      o.f64(x->apron);
      o.f64(x->height);
      if (L.has(4.218)) o.f64(x->angle);
      o.i32(x->style);
      if (L.has(4.34)) o.i32(x->hinge);
      if (L.has(4.25)) o.index(d->composites, x->frameComposite);
      o.index(d->composites, x->glazingComposite);
      o.index(d->tasks, x->task);
      tail(x);
    });
  }

  // Pixels of an old layout: width x height x `channels` bytes of `fill`.
  // The layouts that stored pixels are written for tests only, and nothing
  // records how large a loaded raster's buffers are, so they are not read.
  void pixels(const Raster *r, size_t channels, unsigned char fill) {
    size_t n = static_cast<size_t>(r->width > 0 ? r->width : 0) *
               static_cast<size_t>(r->height > 0 ? r->height : 0) * channels;
    o.raw(std::vector<unsigned char>(n, fill).data(), n);
  }

  void raster(const Raster *r) {
    corners(r->rectangle);
    if (L.has(4.36)) {
      o.string(r->fileName);
      o.i32(r->width);
      o.i32(r->height);
    } else if (L.has(4.23)) {
      o.i32(r->width);
      o.i32(r->height);
      pixels(r, 3, 0);
      pixels(r, 1, 255);
    } else {
      size_t n = static_cast<size_t>(r->width > 0 ? r->width : 0) *
                 static_cast<size_t>(r->height > 0 ? r->height : 0) * 3;
      o.i32(static_cast<int32_t>(n));
      pixels(r, 3, 0);
      o.i32(r->width);
      o.i32(r->height);
    }
    tail(r);
    o.count(r->anchors);
    each(r->anchors, [&](void *p) {
      Anchor *a = static_cast<Anchor *>(p);
      o.point(a->imagePoint);
      o.point(a->modelPoint);
      tail(a);
    });
  }

  void optimiser() {
    o.i32(vlDefaultGenerationSize);
    o.i32(vlDefaultChromosomeLength);
    o.i32(vlDefaultIterationCount);
    o.i32(vlDefaultCrossoverProbability);
    o.i32(vlDefaultMutationProbability);
  }

  void settings() {
    if (L.has(4.7213)) o.f64(vlDefaultVisibility);
    o.f64(vlDefaultSolar.longitude);
    o.f64(vlDefaultSolar.latitude);
    o.f64(vlDefaultSolar.timeZone);
    for (int32_t v : {vlDefaultSolar.year, vlDefaultSolar.month, vlDefaultSolar.day,
                      vlDefaultSolar.hour, vlDefaultSolar.minute, vlDefaultSolar.second})
      o.i32(v);
    o.i32(vlDefaultWindSpeed);
    o.f64(vlDefaultExternalTemperature);
    o.f64(vlDefaultInternalTemperature);
    o.f64(vlDefaultAltitude);
    if (!L.has(4.57)) optimiser();
    for (auto &row : vlDefaultMeteo)
      for (double v : row) o.f64(v);
    if (L.has(4.57)) {
      optimiser();
      const int32_t n = vlDefaultVariable ? vlDefaultVariableCount : 0;
      for (int32_t i = 0; i < n; i++) o.f64(vlDefaultVariable[i]);
    }
    if (L.has(4.218)) {
      for (int32_t v : {vlDefaultPresentationFormat, vlDefaultPresentationOrientation,
                        vlDefaultPresentationTopMargin, vlDefaultPresentationLeftMargin,
                        vlDefaultPresentationBottomMargin, vlDefaultPresentationRightMargin})
        o.i32(v);
    }
  }

  void view(const View *v) {
    o.i32(v->width);
    o.i32(v->height);
    o.matrix(v->matrix);
    corners(v->rectangle);
    tail(v);
  }

  Output &o;
  Layout L;
  bool progress_;
  Document *d;
};

}  // namespace

int vlEncodeDocument(std::vector<unsigned char> *out, int entry) {
  if (!out || !vlVelor || entry < 0 || entry >= vlFileVersionCount) return 0;
  out->clear();
  Output o(out);
  Writer(o, Layout{vlFileVersionNumber[entry]}, false).document(entry);
  return 1;
}

// ---- Saving -------------------------------------------------------------------------------

int vlWriteDocument(const wchar_t *path) {
  Document *d = vlVelor;
  char target[vlPathSize];
  std::vector<unsigned char> bytes;
  bool ok = d && vlBytePath(path, target);
  if (ok) {
    Output o(&bytes);
    Writer(o, Layout{vlFileVersionNumber[vlNewestFileVersion]}, true).document(vlNewestFileVersion);
    ok = vlSaveBytesTo(target, bytes.data(), bytes.size());
  }
  if (!ok) {
    kvShowStatus(26, "");
    return 0;
  }
  std::wcsncpy(d->fileName, path, vlFileNameSize - 1);
  d->fileName[vlFileNameSize - 1] = 0;
  d->savedTransaction = vlLastDoneTransaction();
  return 1;
}

// ---- Reading ------------------------------------------------------------------------------

namespace {

// The reader runs twice over the same bytes. The first pass (build false)
// only checks: every read against what is left, every count and length
// against the smallest size its items can have, the language and paper
// indexes, the raster pixel sizes. It touches nothing. The second pass
// (build true) reads into the document and can then fail only when memory
// runs out.
class Reader {
 public:
  Reader(const unsigned char *data, size_t size, int merge, bool build)
      : p_(data), size_(size), merge_(merge != 0), build_(build), d(vlVelor) {}

  bool run();
  bool allocationFailed() const { return allocationFailed_; }

 private:
  // ---- Primitive reads: all give 0 once the input has failed. ----
  bool need(size_t n) {
    if (!ok_ || size_ - pos_ < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  size_t left() const { return ok_ ? size_ - pos_ : 0; }
  void skip(size_t n) {
    if (need(n)) pos_ += n;
  }
  uint32_t u32() {
    if (!need(4)) return 0;
    const unsigned char *b = p_ + pos_;
    pos_ += 4;
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  double f64() {
    uint64_t lo = u32();
    uint64_t hi = u32();
    uint64_t u = lo | hi << 32;
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }
  double f32() {
    uint32_t u = u32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  Vector point() {
    Vector v;
    v.x = f32();
    v.y = f32();
    v.z = f32();
    v.w = 1;
    return v;
  }
  Matrix matrix() {
    Matrix m;
    for (int r = 0; r < 4; r++)
      for (int c = 0; c < 4; c++) m.m[r][c] = f64();
    return m;
  }
  // A count of items of at least `itemSize` bytes each: refused when
  // negative or when that many items cannot fit in what is left.
  int32_t count(size_t itemSize) {
    int32_t n = i32();
    if (!ok_) return 0;
    if (n < 0 || static_cast<uint64_t>(n) * itemSize > left()) {
      ok_ = false;
      return 0;
    }
    return n;
  }
  // A string's bytes, checked against what is left; null when refused.
  const char *bytes(size_t *length) {
    int32_t n = i32();
    *length = 0;
    if (!ok_ || n < 0 || static_cast<size_t>(n) > left()) {
      ok_ = false;
      return nullptr;
    }
    const char *s = reinterpret_cast<const char *>(p_ + pos_);
    pos_ += static_cast<size_t>(n);
    *length = static_cast<size_t>(n);
    return s;
  }
  // A string into a fixed field of `size` bytes: a longer text is cut at a
  // UTF-8 character boundary, never written past the field.
  void string(char *field, size_t size) {
    size_t n;
    const char *s = bytes(&n);
    if (!build_ || !field) return;
    if (!s) n = 0;
    n = kvUtf8CutLength(s, n, size - 1);
    if (n) std::memcpy(field, s, n);
    field[n] = 0;
  }
  void skipString() {
    size_t n;
    bytes(&n);
  }

  // ---- References ----
  template <class T>
  T *ref(const List *list, int32_t index, uint32_t offset) {
    if (!build_ || index < 0 || !list) return nullptr;  // an absent reference stays absent
    uint64_t position = static_cast<uint64_t>(offset) + static_cast<uint32_t>(index);
    if (position >= list->count) return nullptr;
    return static_cast<T *>(mmNthItem(list, static_cast<uint32_t>(position)));
  }
  Task *task(int32_t index) { return ref<Task>(d->tasks, index, taskOffset_); }
  Composite *composite(int32_t index) {
    return ref<Composite>(d->composites, index, compositeOffset_);
  }

  // Keeps a record made in the second pass; a null one means memory ran out.
  template <class T>
  T *made(T *record) {
    if (!record) allocationFailed_ = ok_ = false;
    return record;
  }
  bool building() const { return build_ && ok_; }

  // The element tail: group, attribute strings. The element's previous
  // attributes (a prototype's, a reused record's) are dropped first, so the
  // element carries exactly the stored ones.
  void tail(ObjectHeader *e) {
    int32_t group = i32();
    int32_t n = count(4);
    if (building() && e) {
      if (e->attributes) mmClearList(e->attributes);
      e->group = ref<Group>(d->groups, group, groupOffset_);
    }
    for (int32_t i = 0; i < n && ok_; i++) {
      char value[vlAttributeSize];
      string(value, sizeof value);
      if (building() && e && !vlAppendAttribute(e, value)) made<void>(nullptr);
    }
  }
  // A reused element leaves its group's records before it is read again.
  static void leaveGroup(ObjectHeader *e) {
    if (e->group && e->group->records) mmRemoveItem(e->group->records, e);
  }
  static void joinGroup(ObjectHeader *e) {
    if (e->group && e->group->records) mmAppendItem(e->group->records, e);
  }

  // The first record of a document list, reused in open mode; null when a
  // new record must be made.
  template <class T>
  T *reuse(List *list, int32_t i) {
    if (!build_ || merge_ || i != 0 || !list || !list->first) return nullptr;
    return static_cast<T *>(list->first->item);
  }

  // The record for the i-th element of a block of a document list: in open
  // mode the first is the one the reset made (it leaves its group first),
  // every other one a copy of the prototype. Null in the first pass.
  template <class T>
  T *placedRecord(List *list, int32_t i, T *prototype, T *(*copy)(const T *), bool *reused) {
    *reused = false;
    if (!build_) return nullptr;
    if (T *record = reuse<T>(list, i)) {
      *reused = true;
      leaveGroup(record);
      return record;
    }
    return made(copy(prototype));
  }
  // The record for the i-th entry of a catalogue list: in open mode the
  // first is the one the reset made, emptied by `clear`; every other one is
  // new and appended. Null in the first pass or when memory ran out.
  template <class T>
  T *catalogueRecord(List *list, int32_t i, T *(*create)(), void (*release)(void *),
                     std::type_identity_t<void (*)(T *)> clear) {
    if (!build_) return nullptr;
    if (T *record = reuse<T>(list, i)) {
      clear(record);
      return record;
    }
    T *record = made(create());
    if (record && !mmAppendItem(list, record)) {
      release(record);
      return made<T>(nullptr);
    }
    return record;
  }

  // Links a new record. A Link that fails has linked nothing: the record is
  // freed and memory counts as run out. True when the record is linked.
  template <class T>
  bool linked(T *record, int (*link)(T *), void (*release)(void *)) {
    if (link(record)) return true;
    release(record);
    made<void>(nullptr);
    return false;
  }
  // Links a new element; a reused one, already in its list, only joins its
  // group.
  template <class T>
  void settle(T *e, bool reused, int (*link)(T *), void (*release)(void *)) {
    if (reused)
      joinGroup(e);
    else
      linked(e, link, release);
  }
  // A step after a link that reports failure (a join): memory ran out.
  void check(int result) {
    if (!result) made<void>(nullptr);
  }

  // True when a record made in the second pass is to be kept and linked. A
  // record made before memory ran out is freed instead (a reused one stays
  // where it is), so that nothing is left owned by no list.
  template <class T>
  bool keep(T *record, void (*release)(void *), bool reused = false) {
    if (building() && record) return true;
    if (record && !reused) release(record);
    return false;
  }

  bool header();
  void counts();
  void viewBlock();
  void users();
  void materials();
  void composites();
  void oldRecords();
  void concepts();
  Fact *fact();
  void rules();
  void groups();
  void tasks();
  void dependencies();
  void spaces();
  void resources();
  void elevations();
  void cameras();
  void lights();
  void floors();
  void floor(int32_t i);
  void beams(Floor *f);
  void columns(Floor *f);
  void dimensions(Floor *f);
  void slabs(Floor *f);
  void walls(Floor *f);
  void paths(Floor *f);
  void rasters(Floor *f);
  void signs(Floor *f);
  void texts(Floor *f);
  void settings();
  void views();

  const unsigned char *p_;
  size_t size_, pos_ = 0;
  bool ok_ = true;
  bool merge_, build_;
  bool allocationFailed_ = false;
  Document *d;
  Layout L{0};
  // Counts of section 2.
  int32_t users_ = 0, materials_ = 0, composites_ = 0, oldRecords_ = 0, concepts_ = 0,
          facts_ = 0, rules_ = 0, groups_ = 0, tasks_ = 0, dependencies_ = 0, spaces_ = 0,
          resources_ = 0, elevations_ = 0, cameras_ = 0, lights_ = 0, floors_ = 0, views_ = 0;
  // Positions of the first records read, in merge mode the list sizes before.
  uint32_t materialOffset_ = 0, compositeOffset_ = 0, conceptOffset_ = 0, ruleOffset_ = 0,
           taskOffset_ = 0, groupOffset_ = 0, spaceOffset_ = 0;
  // Rules' facts flagged as in the working memory, in rule order.
  std::vector<Fact *> ruleFactsInMemory_;
};

// Smallest sizes of the records, for the count checks: an element tail is
// two int32.
constexpr size_t tailSize = 8;

bool Reader::header() {
  if (!need(headerSize)) return false;
  for (int i = 0; i < vlFileVersionCount; i++) {
    if (std::memcmp(p_, vlDefaultMagicFileHeader[i], headerSize) == 0) {
      L.v = vlFileVersionNumber[i];
      pos_ = headerSize;
      return true;
    }
  }
  return false;
}

void Reader::counts() {
  users_ = i32();
  materials_ = i32();
  composites_ = i32();
  if (L.oldRecords()) oldRecords_ = i32();
  if (L.has(4.33)) {
    concepts_ = i32();
    facts_ = i32();
    rules_ = i32();
  }
  groups_ = i32();
  tasks_ = i32();
  dependencies_ = i32();
  if (L.has(4.72)) spaces_ = i32();
  resources_ = i32();
  elevations_ = i32();
  cameras_ = i32();
  lights_ = i32();
  floors_ = i32();
  if (L.has(4.22)) views_ = i32();
  // Every record takes at least 4 bytes: a count beyond the file is damage.
  for (int32_t n : {users_, materials_, composites_, oldRecords_, concepts_, facts_, rules_,
                    groups_, tasks_, dependencies_, spaces_, resources_, elevations_, cameras_,
                    lights_, floors_, views_}) {
    if (n < 0 || static_cast<uint64_t>(n) * 4 > left()) ok_ = false;
  }
}

void Reader::viewBlock() {
  const bool keep = build_ && !merge_;
  auto load = [&](int index) {
    Matrix m = matrix();
    if (!keep || !ok_ || !L.has(4.71)) return;
    d->viewTransforms[index][0] = m;
    Matrix inverse;
    if (kwInvertMatrix(&inverse, &m)) d->viewTransforms[index][1] = inverse;
  };
  if (L.has(4.72)) load(vlCriteriaTransform);
  load(vlScheduleTransform);
  load(vlPlanTransform);
  load(vlElevationTransform);
  Vector snap = point(), grid = point(), date = point();
  if (keep && ok_) {
    d->snapStep = snap;
    d->gridStep = grid;
    d->date = date;
  }
}

void Reader::users() {
  for (int32_t i = 0; i < users_ && ok_; i++) {
    // The file's first user is read into the document's first user in both
    // modes.
    User *u = nullptr;
    if (build_) {
      u = i == 0 && d->users->first ? static_cast<User *>(d->users->first->item) : nullptr;
      if (!u && made(u = vlNewUser()) && !vlAppendUser(d, u)) {
        vlFreeUser(u);
        u = made<User>(nullptr);
      }
    }
    char name[nameSize];
    string(name, sizeof name);
    Vector origin = point();
    if (building() && u) {
      if (!vlRenameUser(d, u, name)) made<void>(nullptr);
      u->origin = origin;
    }
  }
}

void Reader::materials() {
  for (int32_t i = 0; i < materials_ && ok_; i++) {
    Material m;
    std::memset(&m, 0, sizeof m);
    string(m.name, sizeof m.name);
    m.density = f64();
    m.conductivity = f64();
    m.specificHeat = f64();
    m.humidityResistance = f64();
    m.elasticModulus = f64();
    m.hatch = f64();
    Material defaults;
    vlInitMaterial(&defaults);
    m.texture = L.has(4.33) ? f64() : defaults.texture;
    m.scale = L.has(4.35) ? f64() : defaults.scale;
    m.colour = L.has(4.33) ? f64() : defaults.colour;
    m.alpha = L.has(4.7215) ? f64() : defaults.alpha;
    m.delta = L.has(4.7215) ? f64() : defaults.delta;
    m.xi = L.has(4.7215) ? f64() : defaults.xi;
    if (!building()) continue;
    Material *record = catalogueRecord(d->materials, i, vlNewMaterial, vlFreeMaterial,
                                       [](Material *x) { mmClearList(x->users); });
    if (!record) continue;
    List *users = record->users;
    int selected = record->selected;
    *record = m;
    record->users = users;
    record->selected = selected;
  }
}

void Reader::composites() {
  for (int32_t i = 0; i < composites_ && ok_; i++) {
    Composite *c = catalogueRecord(d->composites, i, vlNewComposite, vlFreeComposite,
                                   [](Composite *x) { mmClearList(x->layers); });
    string(c ? c->name : nullptr, nameSize);
    if (L.oldRecords()) skipString();
    int32_t layers = count(12);
    for (int32_t k = 0; k < layers && ok_; k++) {
      int32_t material = i32();
      double thickness = f64();
      if (!building() || !c) continue;
      Layer *layer = made(vlNewLayer());
      if (!layer) return;
      layer->composite = c;
      layer->material = ref<Material>(d->materials, material, materialOffset_);
      layer->thickness = thickness;
      if (!mmAppendItem(c->layers, layer)) {
        vlFreeLayer(layer);
        made<void>(nullptr);
        return;
      }
      if (layer->material) mmAppendItem(layer->material->users, layer);
    }
  }
}

void Reader::oldRecords() {
  for (int32_t i = 0; i < oldRecords_ && ok_; i++) {
    skipString();
    skipString();
    int32_t n = count(12);
    skip(static_cast<size_t>(n) * 12);
  }
}

void Reader::concepts() {
  for (int32_t i = 0; i < concepts_ && ok_; i++) {
    Concept *c = catalogueRecord(d->concepts, i, vlNewConcept, vlFreeConcept,
                                 [](Concept *x) { mmClearList(x->facts); });
    string(c ? c->name : nullptr, nameSize);
    int32_t v[4] = {i32(), i32(), i32(), i32()};
    if (building() && c) {
      c->type = v[0];
      c->request = v[1];
      c->display = v[2];
      c->spare = v[3];
    }
  }
}

// One fact record, made (unlinked) in the second pass.
Fact *Reader::fact() {
  int32_t conceptIndex = i32();
  int32_t op = i32(), certainty = i32(), flags = i32();
  char value[256];
  string(value, sizeof value);
  if (!building()) return nullptr;
  Fact *f = made(vlNewFact());
  if (!f) return nullptr;
  f->concept_ = ref<Concept>(d->concepts, conceptIndex, conceptOffset_);
  f->operator_ = op;
  f->certainty = certainty;
  f->flags = flags;
  std::memcpy(f->value, value, sizeof value);
  return f;
}

// The two facts would be written as the same record.
static bool sameRecord(const Fact *a, const Fact *b) {
  return a->concept_ == b->concept_ && a->operator_ == b->operator_ &&
         a->certainty == b->certainty && a->flags == b->flags &&
         std::strcmp(a->value, b->value) == 0;
}

void Reader::rules() {
  for (int32_t i = 0; i < rules_ && ok_; i++) {
    Rule *r = catalogueRecord(d->rules, i, vlNewRule, vlFreeRule, vlInitRule);
    string(r ? r->name : nullptr, nameSize);
    if (!L.has(4.7212)) continue;
    for (int side = 0; side < 2 && ok_; side++) {
      int32_t n = count(16 + 4);
      for (int32_t k = 0; k < n && ok_; k++) {
        Fact *f = fact();
        if (!f) continue;
        (side == 0 ? f->premiseOf : f->conclusionOf) = r;
        // A rule's fact flagged as in the working memory takes its place
        // there from the working-memory block below, which keeps the order.
        const int flags = f->flags;
        f->flags &= ~vlFactInWorkingMemory;
        bool in = linked(f, vlLinkFact, vlFreeFact);
        if (!in) continue;
        f->flags = flags;
        if (flags & vlFactInWorkingMemory) ruleFactsInMemory_.push_back(f);
      }
    }
  }
  if (L.has(4.7212)) {
    // The working memory, in its order: a record equal to a rule's fact
    // flagged as in it stands for that fact (the first not yet placed);
    // any other record is a fact of its own. Equal records give the same
    // file again whichever of them is taken.
    std::vector<bool> placed(ruleFactsInMemory_.size(), false);
    for (int32_t i = 0; i < facts_ && ok_; i++) {
      Fact *f = fact();
      if (!f) continue;
      size_t k = 0;
      while (k < placed.size() && (placed[k] || !sameRecord(ruleFactsInMemory_[k], f))) k++;
      if (k < placed.size()) {
        vlFreeFact(f);
        placed[k] = true;
        if (!mmAppendItem(d->workingMemory, ruleFactsInMemory_[k])) made<void>(nullptr);
        continue;
      }
      f->flags |= vlFactInWorkingMemory;
      linked(f, vlLinkFact, vlFreeFact);
    }
    // Flagged rule facts that the block did not list still belong there.
    for (size_t k = 0; k < placed.size() && building(); k++)
      if (!placed[k] && !mmAppendItem(d->workingMemory, ruleFactsInMemory_[k])) made<void>(nullptr);
    return;
  }
  // The older layout: every fact with the rules it belongs to.
  for (int32_t i = 0; i < facts_ && ok_; i++) {
    Fact *f = fact();
    int32_t rule[2] = {-1, -1};
    for (int side = 0; side < 2; side++) {
      int32_t n = count(4);
      for (int32_t k = 0; k < n && ok_; k++) rule[side] = i32();
    }
    if (!f) continue;
    f->premiseOf = ref<Rule>(d->rules, rule[0], ruleOffset_);
    f->conclusionOf = ref<Rule>(d->rules, rule[1], ruleOffset_);
    // A fact held by no list would be lost: it joins the working memory.
    if (!f->premiseOf && !f->conclusionOf) f->flags |= vlFactInWorkingMemory;
    linked(f, vlLinkFact, vlFreeFact);
  }
}

void Reader::groups() {
  for (int32_t i = 0; i < groups_ && ok_; i++) {
    Group *g = catalogueRecord(d->groups, i, vlNewGroup, vlFreeGroup,
                               [](Group *x) { mmClearList(x->fieldNames); });
    string(g ? g->name : nullptr, nameSize);
    int32_t visible = L.has(4.7214) ? i32() : 1;
    if (building() && g) g->visible = visible;
    int32_t fields = count(4);
    for (int32_t k = 0; k < fields && ok_; k++) {
      char name[nameSize];
      string(name, sizeof name);
      if (!building() || !g) continue;
      // A full 256-byte buffer, as every field name: the field rename
      // exchanges whole buffers with it.
      char *copy = made(static_cast<char *>(mmAllocate(nameSize)));
      if (!copy) return;
      std::memcpy(copy, name, std::strlen(name) + 1);
      if (!mmAppendItem(g->fieldNames, copy)) {
        mmRelease(copy);
        made<void>(nullptr);
      }
    }
    string(g ? g->text : nullptr, vlGroupTextSize);
  }
}

void Reader::tasks() {
  std::vector<Task *> read;
  std::vector<int32_t> parents;
  for (int32_t i = 0; i < tasks_ && ok_; i++) {
    bool reused;
    Task *t = placedRecord(d->tasks, i, d->prototypes.task, vlCopyTask, &reused);
    int32_t parent = i > 0 ? i32() : -1;
    Vector start = point(), end = point();
    int32_t type = i32(), priority = i32();
    double completion = f64();
    if (!L.has(4.28)) skip(8);
    double weight = f64();
    tail(t);
    if (!keep(t, vlFreeTask, reused)) continue;
    t->start = start;
    t->end = end;
    t->taskType = type;
    t->priority = priority;
    t->completion = completion;
    t->weight = weight;
    read.push_back(t);
    parents.push_back(parent);
  }
  if (!building()) {
    // Memory ran out: the tasks read so far are linked nowhere yet.
    for (Task *t : read)
      if (!(t == read.front() && !merge_)) vlFreeTask(t);
    return;
  }
  // Parents by position among the tasks read; the file's first task, in merge
  // mode, goes under the document's root.
  Task *root = d->tasks->first ? static_cast<Task *>(d->tasks->first->item) : nullptr;
  for (size_t i = 0; i < read.size(); i++) {
    Task *t = read[i];
    if (i == 0 && !merge_) {  // the reused root stays where it is
      t->parent = nullptr;
      joinGroup(t);
      continue;
    }
    int32_t p = parents[i];
    Task *parent = nullptr;
    if (i == 0)
      parent = root;
    else if (p >= 0 && static_cast<size_t>(p) < read.size() && static_cast<size_t>(p) != i)
      parent = read[static_cast<size_t>(p)];
    else if (p >= 0)
      parent = ref<Task>(d->tasks, p, taskOffset_);
    t->parent = parent;
    if (!linked(t, vlLinkTask, vlFreeTask)) {
      // The rest are linked nowhere; a later one may have this one as parent.
      for (size_t k = i + 1; k < read.size(); k++) vlFreeTask(read[k]);
      return;
    }
  }
  if (!read.empty()) d->currentTask = read.back();
  vlSortTasks();
}

void Reader::dependencies() {
  for (int32_t i = 0; i < dependencies_ && ok_; i++) {
    int32_t a = i32(), b = i32(), kind = i32();
    Dependency *x = building() ? made(vlCopyDependency(d->prototypes.dependency)) : nullptr;
    tail(x);
    if (!keep(x, vlFreeDependency)) continue;
    x->predecessor = task(a);
    x->successor = task(b);
    x->kind = kind;
    linked(x, vlLinkDependency, vlFreeDependency);
  }
}

void Reader::spaces() {
  if (!L.has(4.72)) return;
  for (int32_t i = 0; i < spaces_ && ok_; i++) {
    Space *s = nullptr;
    if (build_) {
      s = reuse<Space>(d->spaces, i);
      if (s) {
        leaveGroup(s);
        if (s->task) mmRemoveItem(s->task->elements, s);
      } else {
        s = made(vlCopySpace(d->prototypes.space));
      }
      if (s) mmClearList(s->relations);
    }
    int32_t spare = i32(), colour = i32();
    double area = f64();
    double height = L.has(4.721) ? f64() : 3.0;
    string(s ? s->name : nullptr, nameSize);
    int32_t n = count(4);
    for (int32_t k = 0; k < n && ok_; k++) {
      int32_t v = i32();
      if (building() && s && !vlAppendSpaceRelation(s, v)) made<void>(nullptr);
    }
    // The row of a space holds its relations to every space before it; the
    // spaces that were in the document before a merge are unknown to it.
    if (building() && s) {
      for (uint32_t k = 0; k < spaceOffset_; k++)
        if (!vlAppendSpaceRelation(s, 0)) made<void>(nullptr);
    }
    int32_t t = i32();
    bool reused = s && d->spaces->first && d->spaces->first->item == s;
    tail(s);
    if (!keep(s, vlFreeSpace, reused)) continue;
    s->spare = spare;
    s->colour = colour;
    s->area = area;
    s->height = height;
    s->task = task(t);
    if (reused) {
      joinGroup(s);
      if (s->task) mmAppendItem(s->task->elements, s);
    } else {
      linked(s, vlLinkSpace, vlFreeSpace);
    }
  }
}

void Reader::resources() {
  for (int32_t i = 0; i < resources_ && ok_; i++) {
    Resource *r = catalogueRecord(d->resources, i, vlNewResource, vlFreeResource,
                                  [](Resource *x) {
                                    each(x->assignments, [](void *p) {
                                      Assignment *a = static_cast<Assignment *>(p);
                                      if (a->task) mmRemoveItem(a->task->assignments, a);
                                    });
                                    mmClearList(x->assignments);
                                  });
    string(r ? r->name : nullptr, vlResourceNameSize);
    double style = f64();
    double unit = L.has(4.28) ? f64() : 0;
    double rates[vlRateKindCount];
    for (double &rate : rates) rate = f64();
    if (building() && r) {
      r->style = style;
      r->unit = unit;
      std::memcpy(r->rates, rates, sizeof rates);
      d->currentResource = r;
    }
    int32_t n = count(20);
    for (int32_t k = 0; k < n && ok_; k++) {
      int32_t t = i32();
      double kind = f64(), quantity = f64();
      if (!building() || !r) continue;
      Assignment *a = made(vlNewAssignment());
      if (!a) return;
      a->resource = r;
      a->task = task(t);
      a->rateKind = kind;
      a->quantity = quantity;
      if (!mmAppendItem(r->assignments, a)) {
        vlFreeAssignment(a);
        made<void>(nullptr);
        return;
      }
      if (a->task) mmAppendItem(a->task->assignments, a);
    }
  }
}

void Reader::elevations() {
  for (int32_t i = 0; i < elevations_ && ok_; i++) {
    bool reused;
    Elevation *e = placedRecord(d->elevations, i, d->prototypes.elevation, vlCopyElevation, &reused);
    Vector a = point(), b = point();
    tail(e);
    if (!keep(e, vlFreeElevation, reused)) continue;
    e->start = a;
    e->end = b;
    settle(e, reused, vlLinkElevation, vlFreeElevation);
    d->currentElevation = e;
  }
}

void Reader::cameras() {
  for (int32_t i = 0; i < cameras_ && ok_; i++) {
    bool reused;
    Camera *c = placedRecord(d->cameras, i, d->prototypes.camera, vlCopyCamera, &reused);
    Vector viewer = point(), target = point();
    double fov = f64();
    tail(c);
    if (!keep(c, vlFreeCamera, reused)) continue;
    if (!vlPlaceCamera(c, &viewer, &target)) {
      // A camera whose points coincide keeps them as stored, so that the
      // file is written back as it was read.
      c->viewer = viewer;
      c->target = target;
    }
    c->fieldOfView = fov;
    settle(c, reused, vlLinkCamera, vlFreeCamera);
    d->currentCamera = c;
  }
}

void Reader::lights() {
  for (int32_t i = 0; i < lights_ && ok_; i++) {
    bool reused;
    Light *l = placedRecord(d->lights, i, d->prototypes.light, vlCopyLight, &reused);
    Vector at = point();
    int32_t colour = i32();
    tail(l);
    if (!keep(l, vlFreeLight, reused)) continue;
    l->position = at;
    l->colour = colour;
    settle(l, reused, vlLinkLight, vlFreeLight);
  }
  // A file without lights opens without lights: the reset's default one,
  // which a file with lights reuses, goes.
  if (building() && !merge_ && lights_ == 0) {
    while (d->lights->first) {
      Light *l = static_cast<Light *>(d->lights->first->item);
      vlUnlinkLight(l);
      vlFreeLight(l);
    }
  }
}

void Reader::floors() {
  for (int32_t i = 0; i < floors_ && ok_; i++) {
    if (build_) kvSetProgress(static_cast<int>(100 - static_cast<int64_t>(floors_ - i) * 100 / floors_));
    floor(i);
  }
}

void Reader::floor(int32_t i) {
  Floor *f = nullptr;
  bool reused = false;
  if (build_) {
    // The reset's floor is then the only one: it stays in the floor list.
    f = reuse<Floor>(d->floors, i);
    reused = f != nullptr;
    if (f) leaveGroup(f);
    else f = made(vlCopyFloor(d->prototypes.floor));
  }
  double level = f64(), major = f64(), minor = f64();
  tail(f);
  if (!keep(f, vlFreeFloor, reused)) f = nullptr;
  if (f) {
    f->level = level;
    f->majorScale = major;
    f->minorScale = minor;
    if (reused)
      joinGroup(f);
    else if (!linked(f, vlLinkFloor, vlFreeFloor))
      f = nullptr;
  }
  if (L.has(4.29)) beams(f);
  columns(f);
  dimensions(f);
  slabs(f);
  walls(f);
  paths(f);
  rasters(f);
  signs(f);
  if (L.has(4.51)) texts(f);
}

void Reader::beams(Floor *f) {
  MemberEnds ends;  // the beams read before, for joining without a scan
  int32_t n = count(2 * pointSize + 24 + 4 + 4 + tailSize);
  for (int32_t i = 0; i < n && ok_; i++) {
    Vector a = point(), b = point();
    if (!L.has(4.3)) skip(8);
    double height = f64(), ultimate = f64(), service = f64();
    int32_t alignment = i32();
    int32_t c = L.has(4.3) ? i32() : -1;
    int32_t t = i32();
    Beam *x = building() && f ? made(vlCopyBeam(d->prototypes.beam)) : nullptr;
    tail(x);
    if (!keep(x, vlFreeBeam)) continue;
    x->floor = f;
    x->height = height;
    x->ultimateMoment = ultimate;
    x->serviceMoment = service;
    x->alignment = alignment;
    x->composite = composite(c);
    x->task = task(t);
    x->start = a;
    x->end = b;
    vlPlaceBeam(x, &a, &b);
    if (linked(x, vlLinkBeam, vlFreeBeam)) check(ends.join(x));
  }
}

void Reader::columns(Floor *f) {
  int32_t n = count(pointSize + 8 + 4 + tailSize);
  for (int32_t i = 0; i < n && ok_; i++) {
    Vector at = point();
    Column defaults;
    double length = L.has(4.218) ? f64() : defaults.length;
    if (!L.has(4.3)) skip(8);
    double height = f64();
    double angle = L.has(4.58) ? f64() : 0;
    int32_t c = L.has(4.3) ? i32() : -1;
    int32_t t = i32();
    Column *x = building() && f ? made(vlCopyColumn(d->prototypes.column)) : nullptr;
    tail(x);
    if (!keep(x, vlFreeColumn)) continue;
    x->floor = f;
    x->position = at;
    x->length = length;
    x->height = height;
    x->angle = angle;
    x->composite = composite(c);
    x->task = task(t);
    linked(x, vlLinkColumn, vlFreeColumn);
  }
}

void Reader::dimensions(Floor *f) {
  int32_t n = count(2 * pointSize + 8 + tailSize);
  for (int32_t i = 0; i < n && ok_; i++) {
    Vector a = point(), b = point();
    double offset = f64();
    Dimension *x = building() && f ? made(vlCopyDimension(d->prototypes.dimension)) : nullptr;
    tail(x);
    if (!keep(x, vlFreeDimension)) continue;
    x->floor = f;
    x->start = a;
    x->end = b;
    vlPlaceDimension(x, &a, &b, offset);
    linked(x, vlLinkDimension, vlFreeDimension);
  }
}

void Reader::slabs(Floor *f) {
  int32_t n = count(16 + 4 + 4 + 4 + 4 + tailSize);
  for (int32_t i = 0; i < n && ok_; i++) {
    Slab defaults;
    double height = L.has(4.32) ? f64() : 0;
    double influence = f64(), inclination = f64();
    int32_t fill = i32();
    int32_t line = defaults.lineColour, width = defaults.lineWidth, smooth = defaults.smoothing;
    if (L.has(4.27)) {
      line = i32();
      width = i32();
      smooth = i32();
    }
    int32_t stipple = L.has(4.7211) ? i32() : 0;
    int32_t c = i32();
    Slab *x = building() && f ? made(vlCopySlab(d->prototypes.slab)) : nullptr;
    if (x && x->region) mmClearList(x->region->polylines);
    int32_t outlines = count(4);
    for (int32_t k = 0; k < outlines && ok_; k++) {
      int32_t points = count(pointSize);
      Polyline *p = nullptr;
      if (building() && x && x->region) {
        p = made(kwNewPolyline());
        if (p && !mmAppendItem(x->region->polylines, p)) {
          kwFreePolyline(p);
          p = made<Polyline>(nullptr);
        }
        if (p) p->open = 0;
      }
      for (int32_t q = 0; q < points && ok_; q++) {
        Vector v = point();
        if (building() && p && !kwAppendPolylinePoint(p, &v)) made<void>(nullptr);
      }
      // Outlines are kept as every entry keeps them; one of no area that an
      // older file holds is read all the same.
      if (building() && p) kwNormaliseOutline(p);
    }
    int32_t t = i32();
    tail(x);
    if (!keep(x, vlFreeSlab)) continue;
    x->floor = f;
    x->height = height;
    x->influence = influence;
    x->inclination = inclination;
    x->fillColour = fill;
    x->lineColour = line;
    x->lineWidth = width;
    x->smoothing = smooth;
    x->stipple = stipple;
    x->composite = composite(c);
    x->task = task(t);
    linked(x, vlLinkSlab, vlFreeSlab);
  }
}

void Reader::walls(Floor *f) {
  MemberEnds ends;  // the walls read before, for joining without a scan
  int32_t n = count(2 * pointSize + 16 + 4 + 4 + 4 + tailSize + 4);
  for (int32_t i = 0; i < n && ok_; i++) {
    Vector a = point(), b = point();
    double height = f64(), inclination = f64();
    int32_t justification = i32(), c = i32(), t = i32();
    Wall *w = building() && f ? made(vlCopyWall(d->prototypes.wall)) : nullptr;
    tail(w);
    if (!keep(w, vlFreeWall)) w = nullptr;
    if (w) {
      w->floor = f;
      w->height = height;
      w->inclination = inclination;
      w->justification = justification;
      w->composite = composite(c);
      w->task = task(t);
      w->start = a;
      w->end = b;
      vlPlaceWall(w, &a, &b);
      if (!linked(w, vlLinkWall, vlFreeWall)) w = nullptr;
    }
    int32_t openings = count(32 + 4 + 4 + 4 + tailSize);
    for (int32_t k = 0; k < openings && ok_; k++) {
      Opening defaults;
      double start = f64(), end = f64(), apron = f64(), height = f64();
      double angle = L.has(4.218) ? f64() : 0;
      int32_t style = i32();
      int32_t hinge = L.has(4.34) ? i32() : 0;
      int32_t frame = L.has(4.25) ? i32() : -1;
      int32_t glazing = i32(), ot = i32();
      Opening *o = building() && w ? made(vlCopyOpening(d->prototypes.opening)) : nullptr;
      tail(o);
      if (!keep(o, vlFreeOpening)) continue;
      o->start = start;
      o->end = end;
      o->apron = apron;
      o->height = height;
      o->angle = angle;
      o->style = style;
      o->hinge = hinge;
      o->frameComposite = composite(frame);
      o->glazingComposite = composite(glazing);
      o->task = task(ot);
      o->wall = w;
      o->frameWidth = d->prototypes.opening ? d->prototypes.opening->frameWidth : defaults.frameWidth;
      linked(o, vlLinkOpening, vlFreeOpening);
    }
    if (building() && w) check(ends.join(w));
  }
}

void Reader::paths(Floor *f) {
  int32_t n = count(8 + 4 + 4 + tailSize);
  for (int32_t i = 0; i < n && ok_; i++) {
    int32_t width = i32(), colour = i32();
    int32_t smooth = L.has(4.219) ? i32() : 1;
    int32_t stipple = L.has(4.7211) ? i32() : 0;
    Path *x = building() && f ? made(vlCopyPath(d->prototypes.path)) : nullptr;
    if (x && x->polyline) mmClearList(x->polyline->coordinates);
    int32_t points = count(pointSize);
    for (int32_t k = 0; k < points && ok_; k++) {
      Vector v = point();
      if (building() && x && x->polyline && !kwAppendPolylinePoint(x->polyline, &v))
        made<void>(nullptr);
    }
    int32_t t = i32();
    tail(x);
    if (!keep(x, vlFreePath)) continue;
    x->floor = f;
    x->lineWidth = width;
    x->colour = colour;
    x->smoothing = smooth;
    x->stipple = stipple;
    x->task = task(t);
    linked(x, vlLinkPath, vlFreePath);
  }
}

// Replaces a raster buffer by `n` bytes (copied from `from`, or `fill`).
static bool fillBuffer(unsigned char **buffer, size_t n, const unsigned char *from,
                       unsigned char fill) {
  unsigned char *b = static_cast<unsigned char *>(mmAllocate(n ? n : 1));
  if (!b) return false;
  if (from)
    std::memcpy(b, from, n);
  else
    std::memset(b, fill, n);
  mmRelease(*buffer);
  *buffer = b;
  return true;
}

void Reader::rasters(Floor *f) {
  int32_t n = count(4 * pointSize + 8 + tailSize + 4);
  for (int32_t i = 0; i < n && ok_; i++) {
    Vector corner[4];
    for (Vector &c : corner) c = point();
    Raster *x = building() && f ? made(vlCopyRaster(d->prototypes.raster)) : nullptr;
    if (x) {
      x->floor = f;
      ListNode *node = x->rectangle && x->rectangle->coordinates ? x->rectangle->coordinates->first
                                                                 : nullptr;
      for (int k = 0; k < 4 && node; k++, node = node->next)
        static_cast<Coordinate *>(node->item)->position = corner[k];
    }
    int32_t width = 0, height = 0;
    const unsigned char *rgb = nullptr, *alpha = nullptr;
    size_t pixels = 0;
    if (L.has(4.36)) {
      string(x ? x->fileName : nullptr, sizeof x->fileName);
      width = i32();
      height = i32();
      if (building() && x) {
        x->width = width;
        x->height = height;
        kvLoadRaster(x);
      }
    } else {
      size_t stored = 0;
      if (!L.has(4.23)) {
        int32_t bytes = count(1);
        stored = static_cast<size_t>(bytes);
        rgb = need(stored) ? p_ + pos_ : nullptr;
        skip(stored);
      }
      width = i32();
      height = i32();
      // The pixel data must describe exactly a width x height image.
      if (ok_ && (width <= 0 || height <= 0)) ok_ = false;
      pixels = ok_ ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
      if (ok_ && L.has(4.23)) {
        if (pixels > left() / 4) {
          ok_ = false;
        } else {
          rgb = p_ + pos_;
          alpha = rgb + pixels * 3;
          skip(pixels * 4);
        }
      } else if (ok_ && stored != pixels * 3) {
        ok_ = false;
      }
      if (building() && x) {
        if (!fillBuffer(&x->pixels, pixels * 3, rgb, 0) ||
            !fillBuffer(&x->alpha, pixels, alpha, 255)) {
          made<void>(nullptr);
        }
        x->width = width;
        x->height = height;
      }
    }
    tail(x);
    if (!keep(x, vlFreeRaster) || !linked(x, vlLinkRaster, vlFreeRaster)) x = nullptr;
    int32_t anchors = count(2 * pointSize + tailSize);
    for (int32_t k = 0; k < anchors && ok_; k++) {
      Vector image = point(), model = point();
      Anchor *a = building() && x ? made(vlCopyAnchor(d->prototypes.anchor)) : nullptr;
      tail(a);
      if (!keep(a, vlFreeAnchor)) continue;
      a->raster = x;
      a->imagePoint = image;
      a->modelPoint = model;
      linked(a, vlLinkAnchor, vlFreeAnchor);
    }
    if (building() && x) kvPlaceRaster(x);
  }
}

void Reader::signs(Floor *f) {
  int32_t n = count(pointSize + 8 + 4 + tailSize);
  for (int32_t i = 0; i < n && ok_; i++) {
    Vector at = point();
    int32_t colour = i32(), style = i32(), t = i32();
    Sign *x = building() && f ? made(vlCopySign(d->prototypes.sign)) : nullptr;
    tail(x);
    if (!keep(x, vlFreeSign)) continue;
    x->floor = f;
    x->position = at;
    x->colour = colour;
    x->style = style;
    x->task = task(t);
    linked(x, vlLinkSign, vlFreeSign);
  }
}

void Reader::texts(Floor *f) {
  int32_t n = count(pointSize + 4 + 16 + 4 + 4 + tailSize);
  for (int32_t i = 0; i < n && ok_; i++) {
    Vector at = point();
    int32_t colour = i32();
    double height = f64(), angle = f64();
    Text *x = building() && f ? made(vlCopyText(d->prototypes.text)) : nullptr;
    string(x ? x->string : nullptr, sizeof x->string);
    int32_t t = i32();
    tail(x);
    if (!keep(x, vlFreeText)) continue;
    x->floor = f;
    x->position = at;
    x->colour = colour;
    x->height = height;
    x->angle = angle;
    x->task = task(t);
    linked(x, vlLinkText, vlFreeText);
  }
}

void Reader::settings() {
  double visibility = L.has(4.7213) ? f64() : vlDefaultVisibility;
  double longitude = f64(), latitude = f64(), timeZone = f64();
  int32_t date[6];
  for (int32_t &v : date) v = i32();
  int32_t wind = i32();
  double external = f64(), internal = f64(), altitude = f64();
  int32_t optimiser[5] = {vlDefaultGenerationSize, vlDefaultChromosomeLength,
                          vlDefaultIterationCount, vlDefaultCrossoverProbability,
                          vlDefaultMutationProbability};
  if (!L.has(4.57))
    for (int32_t &v : optimiser) v = i32();
  double meteo[vlMeteoRows][vlMeteoMonths];
  for (auto &row : meteo)
    for (double &v : row) v = f64();
  const int32_t variables = vlDefaultVariable && vlDefaultVariableCount > 0 ? vlDefaultVariableCount : 0;
  std::vector<double> variable;
  if (L.has(4.57)) {
    for (int32_t &v : optimiser) v = i32();
    if (static_cast<uint64_t>(variables) * 8 > left()) ok_ = false;
    for (int32_t k = 0; k < variables && ok_; k++) variable.push_back(f64());
  }
  int32_t page[6] = {vlDefaultPresentationFormat,       vlDefaultPresentationOrientation,
                     vlDefaultPresentationTopMargin,    vlDefaultPresentationLeftMargin,
                     vlDefaultPresentationBottomMargin, vlDefaultPresentationRightMargin};
  if (L.has(4.218)) {
    for (int32_t &v : page) v = i32();
    if (ok_ && (page[0] < 0 || page[0] >= vlPaperFormatCount)) ok_ = false;
  }
  if (!building()) return;
  vlDefaultVisibility = visibility;
  vlDefaultSolar.longitude = longitude;
  vlDefaultSolar.latitude = latitude;
  vlDefaultSolar.timeZone = timeZone;
  vlDefaultSolar.year = date[0];
  vlDefaultSolar.month = date[1];
  vlDefaultSolar.day = date[2];
  vlDefaultSolar.hour = date[3];
  vlDefaultSolar.minute = date[4];
  vlDefaultSolar.second = date[5];
  vlDefaultWindSpeed = wind;
  vlDefaultExternalTemperature = external;
  vlDefaultInternalTemperature = internal;
  vlDefaultAltitude = altitude;
  std::memcpy(vlDefaultMeteo, meteo, sizeof meteo);
  vlDefaultGenerationSize = optimiser[0];
  vlDefaultChromosomeLength = optimiser[1];
  vlDefaultIterationCount = optimiser[2];
  vlDefaultCrossoverProbability = optimiser[3];
  vlDefaultMutationProbability = optimiser[4];
  for (size_t k = 0; k < variable.size(); k++) vlDefaultVariable[k] = variable[k];
  vlDefaultPresentationFormat = page[0];
  vlDefaultPresentationOrientation = page[1];
  vlDefaultPresentationTopMargin = page[2];
  vlDefaultPresentationLeftMargin = page[3];
  vlDefaultPresentationBottomMargin = page[4];
  vlDefaultPresentationRightMargin = page[5];
  vlComputeSolarTable();
}

void Reader::views() {
  if (!L.has(4.22)) return;
  for (int32_t i = 0; i < views_ && ok_; i++) {
    int32_t width = i32(), height = i32();
    Matrix m = matrix();
    Vector corner[4];
    for (Vector &c : corner) c = point();
    View *v = building() ? made(vlCopyView(d->prototypes.view)) : nullptr;
    tail(v);
    if (!keep(v, vlFreeView)) continue;
    v->width = width;
    v->height = height;
    v->matrix = m;
    ListNode *node = v->rectangle && v->rectangle->coordinates ? v->rectangle->coordinates->first
                                                               : nullptr;
    for (int k = 0; k < 4 && node; k++, node = node->next)
      static_cast<Coordinate *>(node->item)->position = corner[k];
    linked(v, vlLinkView, vlFreeView);
  }
}

bool Reader::run() {
  if (!header()) return false;
  if (build_ && !merge_ && !vlInitDocument()) {
    allocationFailed_ = true;
    return false;
  }
  if (build_ && merge_) {
    materialOffset_ = d->materials->count;
    compositeOffset_ = d->composites->count;
    conceptOffset_ = d->concepts->count;
    ruleOffset_ = d->rules->count;
    taskOffset_ = d->tasks->count;
    groupOffset_ = d->groups->count;
    spaceOffset_ = d->spaces->count;
  }
  counts();
  viewBlock();
  users();
  materials();
  composites();
  if (L.oldRecords()) oldRecords();
  if (L.has(4.33)) {
    concepts();
    rules();
  }
  groups();
  tasks();
  dependencies();
  spaces();
  resources();
  elevations();
  cameras();
  lights();
  floors();
  settings();
  views();
  int32_t language = vlDefaultLanguage, mode = vlDefaultInterfaceMode;
  if (L.has(4.71)) {
    language = i32();
    mode = i32();
    if (ok_ && (language < 1 || language > 4)) ok_ = false;
  }
  if (building()) {
    vlDefaultLanguage = language;
    vlDefaultInterfaceMode = mode;
  }
  string(build_ && !merge_ ? d->scriptText : nullptr, vlScriptTextSize);
  if (L.has(4.31)) skip(closingSize);
  if (build_) kvSetProgress(0);
  if (!ok_) return false;
  if (build_) {
    if (d->groups->first) vlSetCurrentGroup(static_cast<Group *>(d->groups->first->item));
    if (d->floors->last) vlSetCurrentFloor(static_cast<Floor *>(d->floors->last->item));
  }
  return true;
}

}  // namespace

namespace {

// The second pass; false when memory ran out. A record link that could not
// get its list node says nothing, so the document checker has the last word.
bool readInto(const unsigned char *data, size_t size, int merge) {
  Reader reader(data, size, merge, true);
  // The long lists the read fills are indexed once, at its end, and so are
  // the ends of every floor's walls and beams, which the first edit joining
  // one of them would otherwise index from a walk of its floor.
  mmDeferKeptIndexes();
  const bool read = reader.run();
  mmMakeDeferredIndexes();
  if (read) vlIndexFloorEnds(vlVelor->floors);
  return read && vlCheckDocumentRecords() == 1;
}

// After a read that ran out of memory: the document as it was before, from
// its own bytes, with its file name and its modified state. Its undo history
// is gone with the reset.
void restore(const std::vector<unsigned char> &before, const std::wstring &name, bool modified) {
  if (!readInto(before.data(), before.size(), 0)) {
    vlInitDocument();
    return;
  }
  std::wcsncpy(vlVelor->fileName, name.c_str(), vlFileNameSize - 1);
  vlVelor->fileName[vlFileNameSize - 1] = 0;
  if (modified)
    vlMarkDocumentModified();
  else
    vlVelor->savedTransaction = vlLastDoneTransaction();
}

}  // namespace

int vlReadDocumentBytes(const unsigned char *data, size_t size, int merge) {
  if (!vlVelor || (!data && size)) {
    kvShowStatus(17, "");
    return 0;
  }
  // First the whole file is checked; the document is changed only when it
  // is sound.
  if (!Reader(data, size, merge, false).run()) {
    kvShowStatus(17, "");
    return 0;
  }
  if (!merge) {
    // The open reads into an empty root while the document waits aside, so
    // that a failure gives it back exactly: elements with their ids, the
    // history and its position, the name, the settings.
    DocumentAside *aside = vlSetDocumentAside();
    if (!aside) {
      kvShowStatus(17, "");
      return 0;
    }
    if (!readInto(data, size, 0)) {
      vlRestoreDocumentAside(aside);
      kvShowStatus(17, "");
      return 0;
    }
    vlFreeDocumentAside(aside);
    vlVelor->savedTransaction = vlLastDoneTransaction();
    return 1;
  }
  std::vector<unsigned char> before;
  vlEncodeDocument(&before, vlNewestFileVersion);
  const std::wstring name = vlVelor->fileName;
  const bool modified = vlDocumentModified() != 0;
  if (!readInto(data, size, 1)) {
    // Only memory can run out here: the document comes back as it was.
    restore(before, name, modified);
    kvShowStatus(17, "");
    return 0;
  }
  // A merge changes the document outside its history.
  vlMarkDocumentModified();
  return 1;
}

int vlReadDocument(const wchar_t *path, int merge) {
  char bytes[vlPathSize];
  FILE *file = vlVelor && vlBytePath(path, bytes) ? std::fopen(bytes, "rb") : nullptr;
  if (!file) {
    kvShowStatus(17, "");
    return 0;
  }
  std::vector<unsigned char> data;
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + n);
  bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) {
    kvShowStatus(17, "");
    return 0;
  }
  if (!vlReadDocumentBytes(data.data(), data.size(), merge)) return 0;
  if (!merge) {
    std::wcsncpy(vlVelor->fileName, path, vlFileNameSize - 1);
    vlVelor->fileName[vlFileNameSize - 1] = 0;
  }
  return 1;
}
