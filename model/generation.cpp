// The layout optimiser's records kept by the document: chromosomes and
// generations. See model/generation.h.
#include "model/generation.h"

#include "geometry/list.h"

// Pairs the making and freeing of chromosome records: a generation's list is built with
// vlFreeChromosome as its item callback, so freeing the list also releases the chromosomes and
// their genes.
void vlFreeChromosome(void *item) {
  Chromosome *chromosome = static_cast<Chromosome *>(item);
  if (!chromosome) return;
  mmRelease(chromosome->genes);
  mmDelete(chromosome);
}

Generation *vlNewGeneration() {
  Generation *generation = mmNew<Generation>();
  if (!generation) return nullptr;
  generation->chromosomes = mmNewList(mmCompareAddresses, vlFreeChromosome);
  if (!generation->chromosomes) {
    mmDelete(generation);
    return nullptr;
  }
  return generation;
}

void vlFreeGeneration(void *item) {
  Generation *generation = static_cast<Generation *>(item);
  if (!generation) return;
  // The list pointer lives in the record, so the list must go first.
  mmFreeList(generation->chromosomes);
  mmDelete(generation);
}
