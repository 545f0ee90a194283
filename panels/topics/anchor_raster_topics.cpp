// The anchor topic (5) and the raster topic (21): a reference image and the
// points that tie it to the model.
#include <cmath>
#include <cstring>
#include <vector>

#include "app/bridge.h"
#include "geometry/vector.h"
#include "model/anchor.h"
#include "model/document.h"
#include "model/object.h"
#include "model/raster.h"
#include "model/text_conversion.h"
#include "panels/topics/topic.h"

static constexpr double kMaxLength = 1e7;  // site coordinates may be large

// An image pixel as "%d", cut toward zero; a value no image has shows empty.
static std::wstring pixel(double value) {
  if (!std::isfinite(value) || std::fabs(value) > 1e9) return L"";
  return kvFormatInteger((long long)value);
}

ObjectHeader *kvBuildAnchorTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Anchor *anchor = static_cast<Anchor *>(kvShownElement(d, vlTypeAnchor, d->prototypes.anchor));
  if (!anchor) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, anchor));
  kvTopicRow x = kvNumberRow(kvText(1056) + kvText(581), anchor->modelPoint.x, 3, -kMaxLength, kMaxLength, 61,
                             [](double v) { vlVelor->prototypes.anchor->modelPoint.x = v; });
  kvTopicRow y = kvNumberRow(kvText(1057) + kvText(581), anchor->modelPoint.y, 3, -kMaxLength, kMaxLength, 62,
                             [](double v) { vlVelor->prototypes.anchor->modelPoint.y = v; });
  x.kind = y.kind = kvCellKind::Text;
  topic.rows.push_back(x);
  topic.rows.push_back(y);
  const std::wstring raster = kvText(376) + kvText(1090);
  topic.rows.push_back(kvLabelRow(raster + kvText(1056) + kvText(570), pixel(anchor->imagePoint.x)));
  topic.rows.push_back(kvLabelRow(raster + kvText(1057) + kvText(570), pixel(anchor->imagePoint.y)));
  return anchor;
}

ObjectHeader *kvBuildRasterTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Raster *raster = static_cast<Raster *>(kvShownElement(d, vlTypeRaster, d->prototypes.raster));
  if (!raster) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, raster));
  topic.rows.push_back(kvLabelRow(kvText(705) + kvText(570), kvFormatInteger(raster->width)));
  topic.rows.push_back(kvLabelRow(kvText(688) + kvText(570), kvFormatInteger(raster->height)));
  topic.rows.push_back(kvLabelRow(kvText(775), kvFormatReal(vlRasterScale(raster))));
  topic.rows.push_back(
      kvLabelRow(kvText(774) + kvText(572), kvFormatReal(kwDegrees(kwNormaliseRadians(vlRasterAngle(raster))))));
  // A name read from a file may lack its terminator.
  std::vector<char> name(raster->fileName, raster->fileName + sizeof raster->fileName - 1);
  name.push_back(0);
  std::wstring file;
  kvUtf8ToWide(name.data(), file);
  topic.rows.push_back(kvLabelRow(kvText(10), file));
  return raster;
}
