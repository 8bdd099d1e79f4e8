// Tables (ACAD_TABLE) as DWG objects. Files before 2010 keep the grid in the
// entity: sizes, then one record per cell with its content and the
// overrides of the table style the database keeps (alignment, text
// height). From 2010 on the grid lives in an embedded table content, which
// is not written: such tables are left out and counted with the kinds not
// written, as are tables whose grid does not fit.
#include "DwgModelFromDbParts.h"

#include "OdGeMatrix3d.h"

#include <cmath>

namespace {

// Bounds on a grid the file is given.
constexpr unsigned kMaxRowsOrColumns = 1u << 16;
constexpr std::size_t kMaxCells = std::size_t(1) << 20;

DwgTableCell cellOf(DwgModelMaker& m, const OdDbTableCell& c) {
  DwgTableCell d;
  d.type = c.type == 2 ? 2 : 1;
  d.edgeFlags = c.edgeFlags;
  d.merged = c.merged;
  d.autoFit = c.autoFit;
  d.mergedWidth = std::int32_t(std::min<OdUInt32>(c.mergedWidth, kMaxRowsOrColumns));
  d.mergedHeight = std::int32_t(std::min<OdUInt32>(c.mergedHeight, kMaxRowsOrColumns));
  d.rotation = std::isfinite(c.rotation) ? c.rotation : 0.0;
  if (d.type == 1) {
    d.text = c.text.c_str();
  } else {
    d.block = m.h(OdDbObjectId(c.block));
    d.blockScale = std::isfinite(c.blockScale) ? c.blockScale : 1.0;
  }
  if (c.alignment > 0) {
    d.overrides |= 0x01;
    d.alignment = c.alignment;
  }
  if (c.textHeight > 0 && std::isfinite(c.textHeight)) {
    d.overrides |= 0x20;
    d.textHeight = c.textHeight;
  }
  d.hasOverrides = d.overrides != 0;
  return d;
}

// The turn of the table's direction about its normal, from the x axis of
// its plane: the block reference's rotation.
double rotationOf(const OdDbTable* e) {
  OdGeVector3d n = e->normal();
  if (n.isZeroLength() || !std::isfinite(n.x + n.y + n.z)) n = OdGeVector3d::kZAxis;
  n = n.normal();
  const OdGeVector3d d = e->direction();
  if (d.isZeroLength() || !std::isfinite(d.x + d.y + d.z)) return 0;
  return (OdGeMatrix3d::planeToWorld(n) * OdGeVector3d::kXAxis).angleTo(d, n);
}

}  // namespace

bool DwgModelMaker::addTable(const OdDbTable* e, std::uint64_t block, unsigned entMode) {
  const unsigned rows = e->numRows(), columns = e->numColumns();
  const std::size_t cells = std::size_t(rows) * columns;
  if (m_v >= DwgVersion::R2010 || rows == 0 || columns == 0 || rows > kMaxRowsOrColumns ||
      columns > kMaxRowsOrColumns || cells > kMaxCells || e->cells().size() > cells) {
    skip("ACAD_TABLE");
    return false;
  }
  const std::uint16_t type = classNumber("ACAD_TABLE");
  if (!type) {
    skip("ACAD_TABLE");
    return false;
  }
  DwgObject& o = add(h(e->objectId()), type, "ACAD_TABLE", true);
  entityCommon(o, e);
  o.ent.entMode = entMode;
  common(o, e, block);
  auto& d = o.fields.emplace<DwgTableData>();
  d.insert.position = dwgPoint(e->position());
  d.insert.normal = dwgPoint(e->normal());
  d.insert.rotation = rotationOf(e);
  d.insert.block = h(e->blockTableRecord());
  d.flags = std::int16_t(e->tableFlags());
  d.direction = dwgPoint(e->direction());
  for (double v : e->rowHeights()) d.rowHeights.push_back(v);
  for (double v : e->columnWidths()) d.columnWidths.push_back(v);
  d.style = h(e->tableStyle());
  d.cells.reserve(cells);
  for (const OdDbTableCell& c : e->cells()) d.cells.push_back(cellOf(*this, c));
  // A grid given fewer cells than it has ends in empty ones.
  d.cells.resize(cells);
  return true;
}
