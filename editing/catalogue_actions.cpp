// The actions of the construction catalogue: composites, their layers and materials, and their
// performers. See editing/table_actions.h.
#include "editing/table_actions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/bridge.h"
#include "editing/table_action_support.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/transaction.h"

using namespace table_actions;

// Edits the catalogue of composites, layers and materials through undoable transactions. Each tool
// acts on the release, checks its row or query and commits a transaction; the matching performer
// applies it when t->done is set and reverts it otherwise, or exchanges a stored value with the
// current one. Two back-references must stay in step with the forward pointers: a material's users
// are the layers made of it, a composite's users the elements built of it. The removal tools rely
// on these lists to refuse what is still in use, so the performers append and remove entries along
// with each change.
int vlInsertComposite() {
  if (!released() || connected()) return 0;
  Document *d = doc();
  Builder b(118);
  Composite *composite = vlNewComposite();
  // The first layer is of the first material; with no material at all the
  // composite starts without layers rather than with a layer of nothing.
  Material *first = at<Material>(d->materials, 0);
  Layer *layer = composite && first ? vlNewLayer() : nullptr;
  // Passes with no material at all, or with a layer that went into the list. When the append fails
  // the layer is not yet owned by the composite, so the two are freed separately below.
  if (composite && (!first || (layer && mmAppendItem(composite->layers, layer)))) {
    if (layer) {
      layer->composite = composite;
      layer->material = first;
      layer->thickness = 0.25;
    }
    char *name = nameCopy();
    // The whole fixed-size buffer is copied, so the name field must hold textSize bytes. Without a
    // copy the composite keeps the name it was created with.
    if (name) memcpy(composite->name, name, textSize);
    mmRelease(name);
  } else {
    vlFreeLayer(layer);
    vlFreeComposite(composite);
    composite = nullptr;
  }
  b.object(composite, vlFreeComposite);
  // Values 0 is the composite to make current again on undo; there may be none.
  b.putMaybeNull(&Transaction::values, d->currentComposite);
  return b.commit();
}

// The layer joins its material's users only while the composite is in the catalogue. Looking at
// layer 0 is enough, since the insertion makes at most one.
void vlPerformCompositeInsertion(Transaction *t) {
  Document *d = doc();
  Composite *composite = obj<Composite>(t, 0);
  if (!composite) return;
  Layer *layer = at<Layer>(composite->layers, 0);
  List *users = layer && layer->material ? layer->material->users : nullptr;
  if (t->done) {
    if (!mmAppendItem(d->composites, composite)) return failed(t);
    if (layer && !appendTo(users, layer)) {
      // Takes back the first append, so that a failure leaves no composite in the catalogue whose
      // layer is unknown to its material.
      removeExact(d->composites, composite);
      return failed(t);
    }
    vlSetCurrentComposite(composite, 7);
  } else {
    removeExact(d->composites, composite);
    vlSetCurrentComposite(val<Composite>(t, 0), 7);
    removeExact(users, layer);
  }
  status(t, 965);
  kvUpdateParameters();
  kvRefreshViews(0x707, 2);
}

int vlRenameComposite() {
  if (!released()) return 0;
  Composite *composite = at<Composite>(doc()->composites, py());
  if (!composite || connected()) return 0;
  return commitText(119, composite);
}

// There is no branch on t->done: the same exchange serves to do and to undo.
void vlPerformCompositeRename(Transaction *t) {
  exchangeName<Composite>(t);
  status(t, 968);
  kvUpdateParameters();
  kvRefreshViews(0x400, 1);
}

int vlRemoveComposite() {
  if (!released()) return 0;
  const int y = py();
  Composite *composite = at<Composite>(doc()->composites, y);
  if (!composite) return 0;
  // The first composite, and any composite an element is built of, stay:
  // freeing one in use would leave its elements pointing at nothing.
  if (y == 0 || composite->users->count > 0) {
    refuseCurrentView(976);
    return 0;
  }
  if (connected()) return 0;
  Builder b(120);
  // Given without a free function, unlike a new composite, because it still stands in the
  // catalogue at this point.
  b.object(composite);
  b.value(newInt(y), mmRelease);
  return b.commit();
}

// The composite keeps its layers while it is out of the catalogue, but they leave their materials'
// users, so that they no longer block the removal of a material. Undo puts the composite back at
// its old row and enters the layers again.
void vlPerformCompositeRemove(Transaction *t) {
  Document *d = doc();
  Composite *composite = obj<Composite>(t, 0);
  if (!composite) return;
  if (t->done) {
    removeExact(d->composites, composite);
    // Row 0 can serve as the fallback because vlRemoveComposite refuses to remove it.
    vlSetCurrentComposite(at<Composite>(d->composites, 0), 7);
    for (ListNode *n = composite->layers->first; n; n = n->next) {
      Layer *layer = static_cast<Layer *>(n->item);
      if (layer && layer->material) removeExact(layer->material->users, layer);
    }
  } else {
    Appender into;
    into.insert(d->composites, composite, intAt(t->values, 0));
    for (ListNode *n = composite->layers->first; n; n = n->next) {
      Layer *layer = static_cast<Layer *>(n->item);
      if (layer && layer->material) into.append(layer->material->users, layer);
    }
    // The outcome of all the insertions is read here, before the composite becomes current.
    if (!into.finish()) return failed(t);
    vlSetCurrentComposite(composite, 7);
  }
  status(t, 974);
  kvUpdateParameters();
  kvRefreshViews(0x707, 2);
}

// Selector constants stored in composite-change transactions, which own
// nothing: the selector is read through the address.
static const int selectors[3] = {0, 1, 2};

// Gives the selected elements the current composite in one of two places, chosen by the selector:
// a setting of 1.9 gives selector 1 and 2.5 gives 2, while 0.5 and 3 are refused.
int vlChangeComposite() {
  if (!released() || connected()) return 0;
  Document *d = doc();
  double value = vlDefaultSelectValue;
  if (!(value >= 1 && value < 3)) return 0;  // 1 or 2 once truncated; NaN fails too
  const int selector = static_cast<int>(value);
  List *selected = mmNewList(mmCompareAddresses, nullptr);
  if (!selected) return 0;
  vlCollectSelectedOfTypes(selected, 0x8440a);
  if (selected->count == 0) {
    mmFreeList(selected);
    return 0;
  }
  Composite *target = d->currentComposite;
  Builder b(121);
  // The performer reads by position: values 0 is the target, which may be null, and values 1 the
  // selector's address.
  b.putMaybeNull(&Transaction::values, target);
  b.putMaybeNull(&Transaction::values, const_cast<int *>(&selectors[selector]));
  for (ListNode *n = selected->first; n && b.ok; n = n->next) {
    ObjectHeader *element = vlHeader(n->item);
    Composite *old = vlGetObjectComposite(element, selector);
    if (old == target) continue;
    b.object(element);
    // A null old composite must still take its slot, or the pairs after it would shift by one.
    b.putMaybeNull(&Transaction::objects, old);
  }
  mmFreeList(selected);
  return b.commit();
}

// Works in passes. The appends, which can fail, come first for all pairs; only when they have
// succeeded are the old entries removed and the elements changed. The refit comes last, once every
// element has its composite.
void vlPerformCompositeChange(Transaction *t) {
  Composite *target = val<Composite>(t, 0);
  const int *selector = val<int>(t, 1);
  if (!selector) return;
  // Visits the pairs (element, old composite) stored by vlChangeComposite, two nodes a step.
  auto each = [t](auto visit) {
    for (ListNode *n = t->objects->first; n && n->next; n = n->next->next)
      visit(vlHeader(n->item), static_cast<Composite *>(n->next->item));
  };
  // A composite that is none (an unresolved index from a file) has no users.
  Appender into;
  each([&](ObjectHeader *element, Composite *old) {
    Composite *to = t->done ? target : old;
    if (to) into.append(to->users, element);
  });
  if (!into.finish()) return failed(t);
  ObjectHeader *last = nullptr;
  each([&](ObjectHeader *element, Composite *old) {
    Composite *from = t->done ? old : target, *to = t->done ? target : old;
    // The older node: the one just appended is the newest when from == to.
    // The users list's index finds it without a walk of every user.
    if (from)
      if (ListNode *u = mmFindNode(from->users, element)) mmRemoveNode(from->users, u);
    vlSetObjectComposite(element, to, *selector);
    status(t, 977);
    last = element;
  });
  each([](ObjectHeader *element, Composite *) { vlRefitElement(element); });
  doc()->picked = last;
  kvUpdateParameters();
  kvRefreshViews(0x24707, 2);
}

// The material is looked up by the name in the query. The layer goes to the end of the current
// composite, so no row is stored.
int vlInsertLayer() {
  if (!released()) return 0;
  Document *d = doc();
  Material *material = nameInList<Material>(d->materials, vlDefaultSelectQuery);
  if (!material) {
    refuseCurrentView(textNoSuchMaterial);
    return 0;
  }
  if (connected() || !d->currentComposite) return 0;
  Builder b(122);
  Layer *layer = vlNewLayer();
  if (layer) {
    layer->composite = d->currentComposite;
    layer->material = material;
  }
  b.value(layer, vlFreeLayer);
  return b.commit();
}

// The layer enters or leaves two lists, its composite's layers and its material's users. If the
// second append fails the first is taken back, so the lists agree.
void vlPerformLayerInsertion(Transaction *t) {
  Layer *layer = val<Layer>(t, 0);
  if (!layer || !layer->composite || !layer->material) return;
  if (t->done) {
    if (!mmAppendItem(layer->composite->layers, layer)) return failed(t);
    if (!mmAppendItem(layer->material->users, layer)) {
      removeExact(layer->composite->layers, layer);
      return failed(t);
    }
  } else {
    // This layer, not whatever was appended last since.
    removeExact(layer->composite->layers, layer);
    removeExact(layer->material->users, layer);
  }
  vlRefitCompositeUsers(layer->composite);
  status(t, 980);
  kvUpdateParameters();
  kvRefreshViews(0x24707, 2);
}

// Null when no composite is current; the callers then do nothing.
static Layer *layerAt(int y) {
  Composite *composite = doc()->currentComposite;
  return composite ? at<Layer>(composite->layers, y) : nullptr;
}

int vlSetLayerType() {
  if (!released()) return 0;
  Layer *layer = layerAt(py());
  if (!layer) return 0;
  Material *material = nameInList<Material>(doc()->materials, vlDefaultSelectQuery);
  if (!material) {
    refuseCurrentView(textNoSuchMaterial);
    return 0;
  }
  if (connected()) return 0;
  Builder b(123);
  // Objects hold the layer and its old material, which may be null; values 0 is the new material.
  b.object(layer);
  b.putMaybeNull(&Transaction::objects, layer->material);
  b.value(material);
  return b.commit();
}

void vlPerformLayerType(Transaction *t) {
  Layer *layer = obj<Layer>(t, 0);
  if (!layer) return;
  Material *old = obj<Material>(t, 1), *next = val<Material>(t, 0);
  Material *from = t->done ? old : next, *to = t->done ? next : old;
  // The append comes first because it can fail, and nothing has changed by then. If both materials
  // are the same, the layer is listed twice for a moment and one entry goes again below.
  if (to && !appendTo(to->users, layer)) return failed(t);
  layer->material = to;
  if (from) removeExact(from->users, layer);
  status(t, 983);
  kvUpdateParameters();
  kvRefreshViews(0x20707, 2);
}

int vlSetLayerThickness() {
  if (!released()) return 0;
  Layer *layer = layerAt(py());
  if (!layer) return 0;
  // The text must be a finite number; a negative one is taken as 0.
  char *end = nullptr;
  // Text after the number is ignored: "0.3 m" gives 0.3. "abc" leaves end at the start and is
  // refused, "inf" parses but is not finite, and "-2" is stored as 0.
  const double value = strtod(vlDefaultSelectQuery, &end);
  if (end == vlDefaultSelectQuery || !std::isfinite(value)) {
    refuseCurrentView(textNotANumber);
    return 0;
  }
  if (connected()) return 0;
  Builder b(124);
  b.object(layer);
  b.value(newDouble(value < 0 ? 0 : value), mmRelease);
  return b.commit();
}

void vlPerformLayerThickness(Transaction *t) {
  Layer *layer = obj<Layer>(t, 0);
  double *value = val<double>(t, 0);
  if (!layer || !value) return;
  // The transaction holds whichever thickness is not in use. With 0.25 in the layer and 0.3
  // stored, doing leaves 0.25 stored, and undoing swaps them back.
  swapDoubles(&layer->thickness, value);
  vlRefitCompositeUsers(layer->composite);
  status(t, 986);
  kvUpdateParameters();
  kvRefreshViews(0x24707, 2);
}

int vlRemoveLayer() {
  if (!released()) return 0;
  const int y = py();
  Layer *layer = layerAt(y);
  if (!layer) return 0;
  // The first layer stays, so this tool never empties a composite.
  if (y == 0) {
    refuseCurrentView(991);
    return 0;
  }
  if (connected() || !layer->composite) return 0;
  Builder b(125);
  b.object(layer);
  // Undo re-inserts at the row, never at a number left in the query.
  b.value(newInt(y), mmRelease);
  return b.commit();
}

// Undo needs the row because the order of the layers counts: a layer removed from row 2 returns to
// row 2, not to the end. If its material's users cannot take it, it leaves the composite again.
void vlPerformLayerRemove(Transaction *t) {
  Layer *layer = obj<Layer>(t, 0);
  if (!layer || !layer->composite) return;
  List *users = layer->material ? layer->material->users : nullptr;
  if (t->done) {
    removeExact(layer->composite->layers, layer);
    removeExact(users, layer);
  } else {
    if (!insertAt(layer->composite->layers, layer, intAt(t->values, 0))) return failed(t);
    if (!appendTo(users, layer)) {
      removeExact(layer->composite->layers, layer);
      return failed(t);
    }
  }
  vlRefitCompositeUsers(layer->composite);
  status(t, 989);
  kvUpdateParameters();
  kvRefreshViews(0x24707, 2);
}

int vlInsertMaterial() {
  if (!released() || connected()) return 0;
  Builder b(126);
  Material *material = vlNewMaterial();
  if (material) {
    char *name = nameCopy();
    if (name) memcpy(material->name, name, textSize);
    mmRelease(name);
  }
  // The material is new and in no list yet, so its free function goes along with it.
  b.value(material, vlFreeMaterial);
  return b.commit();
}

void vlPerformMaterialInsertion(Transaction *t) {
  Material *material = val<Material>(t, 0);
  // On a false result the performer stops before the status and the refresh.
  if (!appendOrRemove(t, doc()->materials, material)) return;
  status(t, 993);
  kvRefreshViews(0x400, 1);
}

int vlRenameMaterial() {
  if (!released()) return 0;
  Material *material = at<Material>(doc()->materials, py());
  if (!material || connected()) return 0;
  return commitText(127, material);
}

void vlPerformMaterialRename(Transaction *t) {
  exchangeName<Material>(t);
  status(t, 996);
  kvRefreshViews(0x400, 1);
}

// Value x of a material, in the order of the page's columns.
static double *materialValue(Material *m, int x) {
  // The position in this array is the column number: 0 is density, 2 specificHeat, 11 xi. Changing
  // the order would make an edit write to another property. A column outside 0 to 11 gives null.
  double *values[12] = {&m->density,        &m->conductivity, &m->specificHeat, &m->humidityResistance,
                        &m->elasticModulus, &m->hatch,        &m->texture,      &m->scale,
                        &m->colour,         &m->alpha,        &m->delta,        &m->xi};
  return x >= 0 && x < 12 ? values[x] : nullptr;
}

int vlUpdateMaterial() {
  if (!released()) return 0;
  Material *material = at<Material>(doc()->materials, py());
  // A missing material and an unknown column both arrive as a null address.
  return commitDouble(128, material ? materialValue(material, px()) : nullptr);
}

void vlPerformMaterialUpdate(Transaction *t) {
  exchangeDouble(t);
  status(t, 999);
  kvUpdateParameters();
  kvRefreshViews(0x20404, 3);
}

int vlRemoveMaterial() {
  if (!released()) return 0;
  const int y = py();
  Material *material = at<Material>(doc()->materials, y);
  if (!material) return 0;
  // The first material is air, whose resistance the thermal values take
  // from their own table; a material layers are made of would leave them
  // pointing at nothing.
  if (y == 0) {
    refuseCurrentView(1004);
    return 0;
  }
  if (material->users->count > 0) {
    refuseCurrentView(textMaterialInUse);
    return 0;
  }
  if (connected()) return 0;
  Builder b(129);
  b.object(material);
  // The row lets undo put the material back where it stood, which keeps the rows of the materials
  // after it.
  b.value(newInt(y), mmRelease);
  return b.commit();
}

// No layer needs changing here, since vlRemoveMaterial commits only for a material without users.
void vlPerformMaterialRemove(Transaction *t) {
  Material *material = obj<Material>(t, 0);
  if (!material) return;
  if (!removeOrInsert(t, doc()->materials, material)) return;
  status(t, 1002);
  kvRefreshViews(0x400, 1);
}
