// Genetic layout optimisation: chromosomes, generations and the run that
// evolves them. In layout mode (vlDefaultOptimalMode 1) a chromosome places
// the document's spaces as axis-aligned rectangles on a grid of cells of
// vlDefaultSpaceUnitLength, four genes per space in the order of
// Document.spaces (x cell, y cell, width, height in cells); the fitness
// rewards required adjacencies and punishes overlaps and rectangles outside
// the domain or the site. In script mode the genes are plain integers whose
// fitness the document's script computes. Every random number comes from
// kwRandomInteger (the one rand() stream).
//
// Ownership: a generation owns its chromosomes (vlFreeChromosome);
// Document.generations owns the generations (vlFreeGeneration).
// Document.bestChromosome points into a generation and owns nothing.
#pragma once

#include <cstdint>

#include "geometry/bounds.h"

struct List;
struct Space;

struct Chromosome {
  int32_t *genes = nullptr;  // `length` genes, owned
  int32_t length = 0;        // number of genes (vlDefaultChromosomeLength when made)
  double fitness = 0;        // at most 100 in layout mode; negative with many overlaps
  int32_t duplicate = 0;     // 1: same fitness as the one before it in its sorted generation
};

struct Generation {
  List *chromosomes = nullptr;  // Chromosome, best first once sorted; owned
};

// The layout domain of the last run (also written by whoever calls
// vlLayoutDomain with them): the total area of the spaces, the domain box in
// model coordinates and its size in cells.
extern double dSpacesArea;
extern Bounds sLayoutBnd;
extern int32_t iStepX;
extern int32_t iStepY;

// The relation of two spaces of Document.spaces: entry (later index - earlier
// index - 1) of the later space's relation list; 2 is a required adjacency.
// 0 when either space is not in the list, both are the same, or the later
// space's list is too short.
int32_t vlSpaceRelation(const Space *a, const Space *b);

// The layout domain. OUT area: the sum of the spaces' areas. The site is the
// first selected slab of the current floor whose region area exceeds that
// sum: OUT box is the bounding box of its outer boundary and the OUT steps
// are its sides in cells, rounded. Without such a slab the domain is a
// rectangle of about three times the total area in the ratio
// vlDefaultLayoutRatio from the origin. A cell size or ratio that is not a
// positive finite number gives 0 steps.
void vlLayoutDomain(double *area, int32_t *stepsX, int32_t *stepsY, Bounds *box);

// Evaluates the chromosome in layout mode from the domain globals above and
// stores its fitness; the chromosome becomes Document.bestChromosome. Only
// the spaces that have all four genes take part (a chromosome shorter than
// the spaces is read as far as it goes).
void vlLayoutFitness(Chromosome *chromosome);

// Random genes for the current mode, fitness 0, duplicate 0. Layout mode:
// per space with area A, x in 0..iStepX - 1, y in 0..iStepY - 1, width in
// 2..ceil(sqrt(A) / u), height ceil(A / (u^2 width)). Script mode: each gene
// in 0..vlDefaultAlleleCount.
void vlRandomiseChromosome(Chromosome *chromosome);
// A chromosome of vlDefaultChromosomeLength genes (0 when that is negative),
// randomised; null when allocation fails.
Chromosome *vlNewChromosome();
// A new chromosome with the genes, length and fitness of the given one,
// duplicate 0; null when allocation fails.
Chromosome *vlCopyChromosome(const Chromosome *chromosome);
// Frees the genes and the record. Null is ignored.
void vlFreeChromosome(void *chromosome);

// An empty generation that owns its chromosomes; null when allocation fails.
Generation *vlNewGeneration();
// Frees the chromosomes, the list and the record. Null is ignored.
void vlFreeGeneration(void *generation);
// Reorders the generation best first: a member of the highest fitness is
// taken at each step, the later one among equals, and a fitness that is not a
// number counts below every other. A member whose fitness equals that of the
// member taken just before it gets duplicate 1, every other member 0.
void vlSortGeneration(Generation *generation);

// One optimisation run. Replaces Document.generations by a new list of
// vlDefaultIterationCount generations of vlDefaultGenerationSize members (the
// previous list is left to the caller) and makes the best member of the last
// one Document.bestChromosome. The first generation is copies of the kept
// Document.bestChromosome when there is one of the current chromosome length,
// else random. Advances the progress gauge once per further generation and
// sets it to 0 at the end. Does nothing when the generation size or the
// iteration count is 0 or below, when there is no document, or when called
// from inside a run (a fitness script that starts another).
void vlOptimiseLayout();
