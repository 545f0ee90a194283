// Genetic layout optimisation: the fitness of a layout, making chromosomes,
// sorting generations, and the run (selection of the better
// half, one-point crossover with the worst-first parents, one mutation).
#include "engineering/layout.h"

#include <climits>
#include <cmath>

#include "app/bridge.h"
#include "geometry/list.h"
#include "geometry/numeric.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/space.h"

double dSpacesArea = 0;
Bounds sLayoutBnd;
int32_t iStepX = 0;
int32_t iStepY = 0;

// The script text that calls the document's fitness procedure.
static const char kFitnessCall[] = "(\u0645\u0644\u0627\u0621\u0645\u0629)";

// ---- Numbers ------------------------------------------------------------------------

// A double as an int32, truncated toward zero; NaN gives 0 and values beyond
// the range the nearest end, so that no non-finite number reaches the
// conversion.
static int32_t toInt(double value) {
  if (!(value == value)) return 0;
  if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// ---- Spaces -------------------------------------------------------------------------

int32_t vlSpaceRelation(const Space *a, const Space *b) {
  if (!vlVelor || a == b) return 0;
  int32_t ia = mmIndexOf(vlVelor->spaces, a), ib = mmIndexOf(vlVelor->spaces, b);
  if (ia < 0 || ib < 0) return 0;
  const Space *later = ia > ib ? a : b;
  void *value = mmNthItem(later->relations, static_cast<uint32_t>(std::abs(ia - ib) - 1));
  return value ? *static_cast<int32_t *>(value) : 0;
}

// ---- Fitness ---------------------------------------------------------------------------

// The rectangle of a space from its four genes, z from 0 to 1.
static Bounds spaceRectangle(const int32_t *genes, double u) {
  Bounds r;
  r.minimum = Vector{u * genes[0], u * genes[1], 0, 1};
  r.maximum = Vector{u * (static_cast<double>(genes[0]) + genes[2]),
                     u * (static_cast<double>(genes[1]) + genes[3]), 1, 1};
  return r;
}

// The closed four-corner polygon of a rectangle; null when allocation fails.
static Polyline *rectanglePolygon(const Bounds &r) {
  Polyline *polygon = kwNewPolyline();
  if (!polygon) return nullptr;
  polygon->open = 0;
  Vector corners[4] = {{r.minimum.x, r.minimum.y, 0, 1},
                       {r.maximum.x, r.minimum.y, 0, 1},
                       {r.maximum.x, r.maximum.y, 0, 1},
                       {r.minimum.x, r.maximum.y, 0, 1}};
  for (const Vector &corner : corners)
    if (!kwAppendPolylinePoint(polygon, &corner)) {
      kwFreePolyline(polygon);
      return nullptr;
    }
  return polygon;
}

// The site outline moved into the layout frame (minus the domain's minimum
// corner); null without a site or when allocation fails.
static Polyline *siteInLayoutFrame() {
  const Polyline *outline = vlLayoutSite(dSpacesArea);
  Polyline *moved = outline ? kwCopyPolyline(outline) : nullptr;
  if (!moved) return nullptr;
  for (ListNode *node = moved->coordinates->first; node; node = node->next) {
    Coordinate *c = static_cast<Coordinate *>(node->item);
    c->position.x -= sLayoutBnd.minimum.x;
    c->position.y -= sLayoutBnd.minimum.y;
  }
  return moved;
}

void vlLayoutFitness(Chromosome *chromosome) {
  if (!vlVelor) return;
  vlVelor->bestChromosome = chromosome;
  double u = vlDefaultSpaceUnitLength;
  double f = 50;
  Bounds domain;
  domain.minimum = Vector{0, 0, 0, 1};
  domain.maximum = Vector{u * iStepX, u * iStepY, 1, 1};
  Polyline *site = siteInLayoutFrame();

  // The spaces that have all four genes, with their rectangles.
  int32_t placed = 0;
  for (ListNode *node = vlVelor->spaces->first; node && 4 * (placed + 1) <= chromosome->length;
       node = node->next)
    placed++;
  int32_t adjacencies = 0, overlaps = 0;
  ListNode *node = vlVelor->spaces->first;
  for (int32_t i = 0; i < placed; i++, node = node->next) {
    const int32_t *genes = chromosome->genes + 4 * i;
    Bounds ri = spaceRectangle(genes, u);
    if (genes[2] == 0 || genes[3] == 0) f *= 0;
    if (!kwBoundsContain(&domain, &ri)) f *= 0.25;
    if (site) {
      Polyline *polygon = rectanglePolygon(ri);
      int overlap = polygon ? kwPolygonOverlap(site, polygon) : 2;
      if (overlap == 0) f *= 0;
      if (overlap == 1) f *= 0.25;
      kwFreePolyline(polygon);
    }
    ListNode *other = node->next;
    for (int32_t j = i + 1; j < placed; j++, other = other->next) {
      Bounds rj = spaceRectangle(chromosome->genes + 4 * j, u);
      if (kwBoundsOverlap(&ri, &rj)) {
        overlaps++;
      } else if (kwBoundsContactFace(&ri, &rj) != 0) {
        // Relation of space j to space i: entry j - i - 1 of j's row.
        const Space *later = static_cast<const Space *>(other->item);
        void *value = later ? mmNthItem(later->relations, static_cast<uint32_t>(j - i - 1)) : nullptr;
        if (value && *static_cast<int32_t *>(value) == 2) adjacencies++;
      }
    }
  }
  kwFreePolyline(site);
  // Left to right, (f + 50 a / n) - 50 o / n: the grouping decides the last
  // bit, and with it the order of ties in a sorted generation.
  if (placed > 0) f = f + 50.0 * adjacencies / placed - 50.0 * overlaps / placed;
  chromosome->fitness = f > 100 ? 100 : f;
}

// The fitness of the current mode: the layout's, or whatever the document's
// fitness procedure stores through the estimate primitive.
static void evaluate(Chromosome *chromosome) {
  if (vlDefaultOptimalMode == 1) {
    vlLayoutFitness(chromosome);
  } else {
    vlVelor->bestChromosome = chromosome;
    kvEvaluateText(kFitnessCall, 0);
  }
}

// ---- Chromosomes and generations -----------------------------------------------------------

void vlRandomiseChromosome(Chromosome *chromosome) {
  chromosome->fitness = 0;
  chromosome->duplicate = 0;
  if (vlDefaultOptimalMode != 1) {
    for (int32_t i = 0; i < chromosome->length; i++)
      chromosome->genes[i] = kwRandomInteger(0, vlDefaultAlleleCount);
    return;
  }
  double u = vlDefaultSpaceUnitLength;
  int32_t k = 0;
  for (ListNode *node = vlVelor->spaces->first; node && 4 * (k + 1) <= chromosome->length;
       node = node->next, k++) {
    const Space *space = static_cast<const Space *>(node->item);
    double area = space ? space->area : 0;
    int32_t *genes = chromosome->genes + 4 * k;
    genes[0] = kwRandomInteger(0, iStepX - 1);
    genes[1] = kwRandomInteger(0, iStepY - 1);
    genes[2] = kwRandomInteger(2, toInt(std::ceil(std::sqrt(area) / u)));
    genes[3] = toInt(std::ceil(area / (u * u * genes[2])));
  }
}

// A chromosome of `length` zero genes; null when allocation fails.
static Chromosome *allocateChromosome(int32_t length) {
  Chromosome *chromosome = mmNew<Chromosome>();
  if (!chromosome) return nullptr;
  chromosome->length = length > 0 ? length : 0;
  // At least one gene's room, so that an empty chromosome still has a block.
  chromosome->genes = static_cast<int32_t *>(
      mmAllocate(sizeof(int32_t) * static_cast<size_t>(chromosome->length > 0 ? chromosome->length : 1)));
  if (!chromosome->genes) {
    mmDelete(chromosome);
    return nullptr;
  }
  return chromosome;
}

Chromosome *vlNewChromosome() {
  Chromosome *chromosome = allocateChromosome(vlDefaultChromosomeLength);
  if (chromosome) vlRandomiseChromosome(chromosome);
  return chromosome;
}

Chromosome *vlCopyChromosome(const Chromosome *source) {
  Chromosome *copy = allocateChromosome(source->length);
  if (!copy) return nullptr;
  for (int32_t i = 0; i < source->length; i++) copy->genes[i] = source->genes[i];
  copy->fitness = source->fitness;
  return copy;
}

// True when fitness a ranks at or above b; NaN ranks below every number.
static bool ranksAtLeast(double a, double b) {
  if (std::isnan(a)) return std::isnan(b);
  return std::isnan(b) || a >= b;
}

void vlSortGeneration(Generation *generation) {
  // Selection by moving nodes from the front part to the back: the running
  // best starts with the first remaining member, so negative fitness values
  // order as well as positive ones.
  List *list = generation->chromosomes;
  uint32_t remaining = list->count;
  const Chromosome *previous = nullptr;
  for (; remaining > 0; remaining--) {
    ListNode *choice = list->first;
    ListNode *node = list->first;
    for (uint32_t i = 0; i < remaining; i++, node = node->next) {
      const Chromosome *c = static_cast<const Chromosome *>(node->item);
      if (ranksAtLeast(c->fitness, static_cast<const Chromosome *>(choice->item)->fitness)) choice = node;
    }
    Chromosome *taken = static_cast<Chromosome *>(choice->item);
    taken->duplicate = previous && previous->fitness == taken->fitness ? 1 : 0;
    previous = taken;
    mmMoveToBack(list, choice);
  }
}

// ---- The run ------------------------------------------------------------------------------

// The last generation of a list of generations; null when it has none.
static Generation *lastGeneration(const List *generations) {
  return generations->last ? static_cast<Generation *>(generations->last->item) : nullptr;
}

static Chromosome *member(const Generation *generation, int32_t index) {
  return static_cast<Chromosome *>(mmNthItem(generation->chromosomes, static_cast<uint32_t>(index)));
}

// The first generation: copies of the kept best chromosome, or random ones.
// Returns the generation, sorted, or null when nothing could be made.
static Generation *firstGeneration(const Chromosome *kept, int32_t size) {
  Generation *generation = vlNewGeneration();
  if (!generation) return nullptr;
  for (int32_t i = 0; i < size; i++) {
    Chromosome *c = kept ? vlCopyChromosome(kept) : vlNewChromosome();
    if (!c || !mmAppendItem(generation->chromosomes, c)) {
      vlFreeChromosome(c);
      break;
    }
    evaluate(c);
  }
  if (generation->chromosomes->count == 0) {
    vlFreeGeneration(generation);
    return nullptr;
  }
  vlSortGeneration(generation);
  return generation;
}

// The next generation from P: selection among the better half, crossover of
// each selected copy with a parent taken from the worst end of P, and at most
// one mutation. Returns the generation, sorted, or null when allocation fails.
static Generation *nextGeneration(const Generation *parents) {
  int32_t m = static_cast<int32_t>(parents->chromosomes->count);
  Generation *generation = vlNewGeneration();
  if (!generation) return nullptr;
  for (int32_t i = 0; i < m; i++) {
    Chromosome *c = vlCopyChromosome(member(parents, kwRandomInteger(0, m / 2)));
    if (!c || !mmAppendItem(generation->chromosomes, c)) {
      vlFreeChromosome(c);
      vlFreeGeneration(generation);
      return nullptr;
    }
  }
  int32_t length = vlDefaultChromosomeLength;
  int32_t mutation = kwRandomInteger(0, 1);
  int32_t cut = kwRandomInteger(0, length - 1);
  int32_t k = kwRandomInteger(0, m - 1);
  ListNode *parentNode = parents->chromosomes->last;
  int32_t j = 0;
  for (ListNode *node = generation->chromosomes->first; node; node = node->next, j++) {
    Chromosome *child = static_cast<Chromosome *>(node->item);
    const Chromosome *parent = static_cast<const Chromosome *>(parentNode->item);
    parentNode = parentNode->previous;
    // Genes are read and written only as far as both chromosomes go.
    int32_t shared = child->length < parent->length ? child->length : parent->length;
    int32_t from = j < k ? 0 : cut, to = j < k ? cut : shared;
    if (from < 0) from = 0;
    if (to > shared) to = shared;
    for (int32_t g = from; g < to; g++) child->genes[g] = parent->genes[g];
    if (j == k && mutation == 1 && cut >= 0 && cut < child->length)
      child->genes[cut] = kwRandomInteger(0, vlDefaultAlleleCount);
    evaluate(child);
  }
  vlSortGeneration(generation);
  return generation;
}

void vlOptimiseLayout() {
  static bool running = false;
  Document *d = vlVelor;
  if (!d || running || vlDefaultGenerationSize <= 0 || vlDefaultIterationCount <= 0) return;
  running = true;
  int32_t savedLength = vlDefaultChromosomeLength, savedAlleles = vlDefaultAlleleCount;
  int32_t iterations = vlDefaultIterationCount;
  double step = 100.0 / iterations, progress = 0;

  if (vlDefaultOptimalMode == 1) {
    vlLayoutDomain(&dSpacesArea, &iStepX, &iStepY, &sLayoutBnd);
    int32_t spaces = static_cast<int32_t>(d->spaces->count);
    vlDefaultChromosomeLength = 4 * spaces;
    vlDefaultAlleleCount = spaces;
  }

  // The run continues from the kept best, unless it no longer fits the
  // chromosome length (spaces added or removed since).
  Chromosome *previousBest = d->bestChromosome;
  const Chromosome *kept = previousBest;
  if (kept && kept->length != (vlDefaultChromosomeLength > 0 ? vlDefaultChromosomeLength : 0))
    kept = nullptr;
  List *generations = mmNewList(mmCompareAddresses, vlFreeGeneration);
  Generation *first = generations ? firstGeneration(kept, vlDefaultGenerationSize) : nullptr;
  if (first && mmAppendItem(generations, first)) {
    d->generations = generations;
    while (static_cast<int32_t>(generations->count) < iterations) {
      Generation *next = nextGeneration(lastGeneration(generations));
      if (!next || !mmAppendItem(generations, next)) {
        vlFreeGeneration(next);
        break;
      }
      progress += step;
      kvSetProgress(toInt(progress));
    }
    d->bestChromosome = member(lastGeneration(generations), 0);
  } else {
    // Nothing could be made: the document keeps its generations and best.
    vlFreeGeneration(first);
    mmFreeList(generations);
    d->bestChromosome = previousBest;
  }
  kvSetProgress(0);
  vlDefaultChromosomeLength = savedLength;
  vlDefaultAlleleCount = savedAlleles;
  running = false;
}
