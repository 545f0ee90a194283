// Genetic layout optimisation: chromosomes, generations and the run that
// evolves them. In layout mode (vlDefaultOptimalMode 1) a chromosome places
// the document's spaces as axis-aligned rectangles on a grid of cells of
// vlDefaultSpaceUnitLength, four genes per space in the order of
// Document.spaces (x cell, y cell, width, height in cells); the fitness
// rewards required adjacencies and punishes overlaps and rectangles outside
// the domain or the site. In script mode the genes are plain integers whose
// fitness the document's script computes. Every random number comes from
// kwRandomInteger (the one rand() stream).
// The chromosome and generation records are the model's (model/generation.h),
// and so is the layout domain (model/layout_domain.h).
#pragma once

#include <cstdint>

#include "geometry/bounds.h"
#include "model/generation.h"
#include "model/layout_domain.h"

struct List;
struct Space;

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
