// The element solid builders and their colouring, shared by the whole build
// (model/solid_generation.cpp), the element cache's keys and the edit's
// splice (model/solid_cache.cpp). Each builder appends the solids of one
// element to the list the builders append to (appendTarget).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/opening_solids.h"
#include "model/settings.h"
#include "model/solid_generation.h"

struct Beam;
struct Column;
struct Junction;
struct JunctionMember;
struct List;
struct Opening;
struct ObjectHeader;
struct Sign;
struct Slab;
struct Solid;
struct Wall;

namespace solid_generation {


// The name of the "Procedure" field, looked up once per generation.
struct ProcedureField {
  char name[256];
  ProcedureField() { vlProcedureFieldName(name, sizeof name); }
};

// The element's procedure, or null when it has none or an empty one.
const char *procedureOf(const ObjectHeader *element, const ProcedureField &field);
// False when the element's group is hidden.
bool visible(const ObjectHeader *element);
// Where the builders append while one element is built on its own; null: Document.solids.
extern thread_local List *appendTarget;
// The number of solids of the list the builders append to.
uint32_t solidCount();

// The frames and glazings of a wall's openings that an edit's build of the
// wall takes as they are: the solids the list shows for each opening whose
// inputs are those of the wall's last build. Set by the edit's splice while
// it builds one wall on its own; null: every part is made.
// The parts of each kept opening are a run of the wall's solids in its last
// build's order (`first`, `count`); the kept openings are listed in the order
// of the wall's list, so that the build meets them one after the other and
// neither the splice nor the build sorts or hashes the wall's openings.
// The build appends no kept solid: it notes in `taken`, in its order, each
// kept run it uses and how many solids it had made before it, and the splice
// puts the wall's solids together from that.
struct KeptOpeningParts {
  struct Parts {
    const Opening *opening;
    size_t first, count;  // the wall's solids [first, first + count)
  };
  std::vector<Parts> inOrder;  // in the order of the wall's list
  struct Taken {
    size_t parts;         // its place in inOrder
    uint32_t madeBefore;  // the solids the build had made before it
  };
  std::vector<Taken> taken;
  bool empty() const { return inOrder.empty(); }
};
extern thread_local KeptOpeningParts *keptOpeningParts;

// While a whole build runs, a wall whose body and holes are the bytes of a
// wall cut before it in that build takes a copy of that cut, record for
// record, instead of cutting its holes again, and a junction of the outline
// and size of one before it a copy of its extrusion (solid_builders.cpp). The
// build begins and ends the reuse; its end frees what was kept.
void beginSolidReuse();
void endSolidReuse();
// The walls and junctions of the build under way (or the last one) that took
// a kept solid.
uint64_t solidsReused();
// The transparency of the element's solids by its task's progress.
double sequenceAlpha(const ObjectHeader *element);
// Radiation class colour of a wall, beam or slab: class 11 - sun hours.
void setRadiationColour(Solid *solid, int32_t sunHours, double alpha);

// The colour of a wall's or beam's solid by precedence: selected, then
// radiation (the sun hours are asked for only while that display is on), then
// the construction's first material.
template <class Member>
void colourMember(Solid *solid, const Member *element, double alpha,
                  int32_t (*sunHours)(const Member *)) {
  if (element->selected)
    vlSetSelectedColour(solid, alpha);
  else if (vlDefaultRadiation)
    setRadiationColour(solid, sunHours(element), alpha);
  else
    vlSetCompositeColour(solid, element->composite, alpha);
}

// The colour of a post's solid: selected, else its construction's.
void colourColumn(Solid *s, const Column *column, double alpha);
// Selected when any of its members is, else the first member's construction.
void colourJunction(Solid *s, const Junction *junction, const JunctionMember *first);
// The colour of a slab's solid: selected, radiation, its fill (air) or its construction.
void colourSlab(Solid *s, const Slab *slab);

// Appends the solids of one element at the floor level `level`.
void buildSign(Sign *sign, double level, const ProcedureField &field);
void buildColumn(Column *column, double level, const ProcedureField &field);
void buildJunction(Junction *junction, double level);
void buildSlab(Slab *slab, double level);
void buildBeam(Beam *beam, double level);
void buildWall(Wall *wall, double level, const ProcedureField &field);
// Appends the spaces of the best chromosome in layout mode.
void buildLayoutSpaces();
// Whether buildLayoutSpaces makes the spaces' solids: in layout mode, with a
// best chromosome.
bool layoutSpacesShown();
// Evaluates the procedures of the tasks, which may append solids.
void buildTaskProcedures(const ProcedureField &field);

}  // namespace solid_generation
