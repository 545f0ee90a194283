// Composites: records and the quantities computed over their layers.
#include "model/composite.h"

#include "geometry/list.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/palette.h"
#include "model/settings.h"

Composite *vlNewComposite() {
  Composite *composite = mmNew<Composite>();
  if (!composite) return nullptr;
  composite->layers = mmNewList(mmCompareAddresses, vlFreeLayer);
  composite->users = mmNewList(mmCompareAddresses, nullptr);
  if (!composite->layers || !composite->users) {
    vlFreeComposite(composite);
    return nullptr;
  }
  mmKeepIndex(composite->users);  // every element leaving it is searched for
  vlInitComposite(composite);
  return composite;
}

void vlInitComposite(Composite *composite) {
  composite->name[0] = 0;
  composite->selected = 0;
}

void vlFreeComposite(void *item) {
  Composite *composite = static_cast<Composite *>(item);
  if (!composite) return;
  if (composite->layers) mmFreeList(composite->layers);
  if (composite->users) mmFreeList(composite->users);
  mmDelete(composite);
}

// The first layer node; none for a missing composite, which an element read
// from a file can carry and which counts as a composite without layers.
static const ListNode *firstLayer(const Composite *composite) {
  return composite && composite->layers ? composite->layers->first : nullptr;
}

// Sum of term(layer) over the composite's layers.
template <class Term>
static double sumOverLayers(const Composite *composite, Term term) {
  double sum = 0;
  for (const ListNode *node = firstLayer(composite); node; node = node->next)
    if (node->item) sum += term(static_cast<const Layer *>(node->item));
  return sum;
}

double vlCompositeThickness(const Composite *composite) {
  return sumOverLayers(composite, [](const Layer *layer) { return layer->thickness; });
}

double vlCompositeWidth(const Composite *composite) { return vlCompositeThickness(composite); }

double vlCompositeModulus(const Composite *composite) {
  double thickness = vlCompositeThickness(composite);
  if (thickness == 0) return 0;  // no layers, or only empty ones
  double sum = sumOverLayers(composite, [](const Layer *layer) {
    return layer->material ? layer->material->elasticModulus * layer->thickness : 0.0;
  });
  return sum / thickness;
}

double vlCompositeWeight(const Composite *composite) {
  return sumOverLayers(composite, vlLayerWeight);
}

double vlCompositeDamping(const Composite *composite) {
  double damping = 1;
  for (const ListNode *node = firstLayer(composite); node; node = node->next)
    if (node->item) damping *= vlLayerDamping(static_cast<const Layer *>(node->item));
  return damping;
}

double vlCompositeTimeLag(const Composite *composite) {
  return sumOverLayers(composite, [](const Layer *layer) {
    return layer->material ? vlMaterialTimeLag(layer->material, layer->thickness) : 0.0;
  });
}

double vlCompositeUValue(const Composite *composite, int direction) {
  double resistance = sumOverLayers(composite, [direction](const Layer *layer) {
    return layer->material ? vlMaterialResistance(layer->material, layer->thickness, direction)
                           : 0.0;
  });
  resistance += vlInternalSurfaceResistance(direction);
  resistance += vlExternalSurfaceResistance(vlDefaultWindSpeed);
  return 1 / resistance;
}

int vlCompositeColour(const Composite *composite) {
  const ListNode *node = firstLayer(composite);
  const Layer *layer = node ? static_cast<const Layer *>(node->item) : nullptr;
  if (!layer || !layer->material) return 9;
  double colour = layer->material->colour + 0.5;  // palette indexes are never negative
  // Written so that NaN also fails the test.
  if (!(colour >= 0 && colour < vlPaletteSize)) return 9;
  return static_cast<int>(colour);
}
