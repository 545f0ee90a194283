// The layout optimiser's records, kept by the document: a chromosome places
// the spaces (its genes; see engineering/layout.h for their meaning and the
// run that makes them), a generation is a list of chromosomes.
//
// Ownership: a generation owns its chromosomes (vlFreeChromosome);
// Document.generations owns the generations (vlFreeGeneration).
// Document.bestChromosome points into a generation and owns nothing.
#pragma once

#include <cstdint>

struct List;

struct Chromosome {
  int32_t *genes = nullptr;  // `length` genes, owned
  int32_t length = 0;        // number of genes (vlDefaultChromosomeLength when made)
  double fitness = 0;        // at most 100 in layout mode; negative with many overlaps
  int32_t duplicate = 0;     // 1: same fitness as the one before it in its sorted generation
};

struct Generation {
  List *chromosomes = nullptr;  // Chromosome, best first once sorted; owned
};

// Frees the genes and the record. Null is ignored.
void vlFreeChromosome(void *chromosome);

// An empty generation that owns its chromosomes; null when allocation fails.
Generation *vlNewGeneration();
// Frees the chromosomes, the list and the record. Null is ignored.
void vlFreeGeneration(void *generation);
