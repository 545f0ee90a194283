// Planning resources: records that own their assignments.
#include "model/resource.h"

#include "geometry/list.h"
#include "model/assignment.h"

Resource *vlNewResource() {
  Resource *resource = mmNew<Resource>();
  if (!resource) return nullptr;
  resource->assignments = mmNewList(mmCompareAddresses, vlFreeAssignment);
  if (!resource->assignments) {
    // The record is the only thing allocated so far, so mmDelete alone is enough.
    mmDelete(resource);
    return nullptr;
  }
  vlInitResource(resource);
  return resource;
}

void vlInitResource(Resource *resource) {
  // Only the first byte is cleared; older characters remain behind the terminator.
  resource->name[0] = 0;
  resource->style = 0;
  resource->unit = 0;
  for (double &rate : resource->rates) rate = 0;
}

void vlFreeResource(void *item) {
  Resource *resource = static_cast<Resource *>(item);
  if (!resource) return;
  // Frees the assignments too, through the vlFreeAssignment given to the list in vlNewResource.
  mmFreeList(resource->assignments);
  mmDelete(resource);
}
