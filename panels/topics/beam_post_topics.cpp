// The beam topic (6) and the post topic (8): structural members with their
// prototype rows, fired through their setters, and their weights and loads.
#include <cmath>

#include "app/bridge.h"
#include "engineering/beam_analysis.h"
#include "geometry/vector.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/object.h"
#include "panels/topics/topic.h"

// Fills the topic for a beam or a post. Both builders ask kvShownElement for the element to show,
// passing the prototype along, and return null with no rows added when there is none. Otherwise
// they append rows in display order and return the element. Number rows carry limits and a
// function that stores an edit; label rows hold text worked out once, while the topic is built.
static constexpr double kMaxLength = 10000;

static std::wstring metres(int text) { return kvText(text) + kvText(581); }
static std::wstring newtons(const std::wstring &label) { return label + kvText(590); }

ObjectHeader *kvBuildBeamTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Beam *beam = static_cast<Beam *>(kvShownElement(d, vlTypeBeam, d->prototypes.beam));
  if (!beam) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, beam));
  topic.rows.push_back(kvTaskRow(lists, beam));
  topic.rows.push_back(kvCompositeRow(kvText(1158) + L" (" + kvText(964) + L")", lists, beam->composite, 1, 1));
  // The value comes from the shown element, but the setter writes to the beam prototype, looked up
  // again at the time of the edit.
  topic.rows.push_back(kvNumberRow(metres(688), beam->height, 3, 0, kMaxLength, 63,
                                   [](double v) { vlVelor->prototypes.beam->height = v; }));
  // Derived from the two end points; it also serves below as the position of the second shear.
  const double length = kwDistance(&beam->start, &beam->end);
  topic.rows.push_back(kvLabelRow(metres(705), kvFormatReal(length)));
  topic.rows.push_back(kvLabelRow(metres(837), kvFormatReal(vlCompositeThickness(beam->composite))));
  topic.rows.push_back(kvLabelRow(newtons(kvText(836)), kvFormatReal(vlBeamWeight(beam))));
  topic.rows.push_back(kvLabelRow(newtons(kvText(710) + L"[" + kvText(508) + L"]"),
                                  kvFormatReal(vlBeamShear(beam, 0))));
  // The shear at the far end is shown without its sign, so -1200 reads as 1200; the one at
  // position 0 keeps its sign.
  topic.rows.push_back(kvLabelRow(newtons(kvText(710) + L"[" + kvText(511) + L"]"),
                                  kvFormatReal(std::fabs(vlBeamShear(beam, length)))));
  return beam;
}

ObjectHeader *kvBuildPostTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Column *post = static_cast<Column *>(kvShownElement(d, vlTypeColumn, d->prototypes.column));
  if (!post) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, post));
  topic.rows.push_back(kvTaskRow(lists, post));
  // Length, height and angle are stored fields of the post, so all three can be edited, unlike the
  // beam's length.
  topic.rows.push_back(kvNumberRow(metres(705), post->length, 3, 0, kMaxLength, 66,
                                   [](double v) { vlVelor->prototypes.column->length = v; }));
  topic.rows.push_back(kvCompositeRow(kvText(1158) + L" (" + kvText(964) + L")", lists, post->composite, 1, 1));
  topic.rows.push_back(kvNumberRow(metres(688), post->height, 3, 0, kMaxLength, 67,
                                   [](double v) { vlVelor->prototypes.column->height = v; }));
  topic.rows.push_back(kvNumberRow(kvText(610) + kvText(572), post->angle, 3, -360, 360, 68,
                                   [](double v) { vlVelor->prototypes.column->angle = v; }));
  topic.rows.push_back(kvLabelRow(newtons(kvText(836)), kvFormatReal(vlColumnWeight(post))));
  topic.rows.push_back(kvLabelRow(newtons(kvText(710)), kvFormatReal(vlColumnLoad(post))));
  return post;
}
