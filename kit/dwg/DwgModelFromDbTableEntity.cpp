// Tables (ACAD_TABLE) as DWG objects. Files before 2010 keep the grid in the
// entity: sizes, then one record per cell with its content and the
// overrides of the table style the database keeps (alignment, text
// height). From 2010 on the grid lives in an embedded table content, which
// is not written: such tables are left out and counted with the kinds not
// written, as are tables whose grid does not fit or whose style the file
// cannot hold.
#include "DwgModelFromDbParts.h"

#include "OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>

namespace {

// Bounds on a grid the file is given.
constexpr unsigned kMaxRowsOrColumns = 1u << 16;
constexpr std::size_t kMaxCells = std::size_t(1) << 20;

bool fits(double v) { return std::isfinite(v) && std::fabs(v) <= 1e300; }
bool fits(const OdGePoint3d& p) { return fits(p.x) && fits(p.y) && fits(p.z); }
bool fits(const OdGeVector3d& v) { return fits(v.x) && fits(v.y) && fits(v.z); }

// Whether the file can hold the cell as the database keeps it.
bool fits(const OdDbTableCell& c) {
  return (c.type == 1 || c.type == 2) && c.mergedWidth >= 1 && c.mergedWidth <= kMaxRowsOrColumns &&
         c.mergedHeight >= 1 && c.mergedHeight <= kMaxRowsOrColumns && fits(c.rotation) && fits(c.textHeight) &&
         c.textHeight >= 0 && fits(c.blockScale);
}

DwgTableCell cellOf(DwgModelMaker& m, const OdDbTableCell& c) {
  DwgTableCell d;
  d.type = c.type;
  d.edgeFlags = c.edgeFlags;
  d.merged = c.merged;
  d.autoFit = c.autoFit;
  d.mergedWidth = std::int32_t(c.mergedWidth);
  d.mergedHeight = std::int32_t(c.mergedHeight);
  d.rotation = c.rotation;
  if (d.type == 1) {
    d.text = c.text.c_str();
  } else {
    d.block = m.h(OdDbObjectId(c.block));
    d.blockScale = c.blockScale;
  }
  if (c.alignment > 0) {
    d.overrides |= 0x01;
    d.alignment = c.alignment;
  }
  if (c.textHeight > 0) {
    d.overrides |= 0x20;
    d.textHeight = c.textHeight;
  }
  d.hasOverrides = d.overrides != 0;
  return d;
}

// Whether the file can hold the table: a grid within the bounds, no more
// cells than it has, and values a reader takes.
bool fits(const OdDbTable* e) {
  const unsigned rows = e->numRows(), columns = e->numColumns();
  if (rows == 0 || columns == 0 || rows > kMaxRowsOrColumns || columns > kMaxRowsOrColumns ||
      std::size_t(rows) * columns > kMaxCells || e->cells().size() > std::size_t(rows) * columns)
    return false;
  if (!fits(e->position()) || !fits(e->normal()) || !fits(e->direction())) return false;
  for (double v : e->rowHeights())
    if (!fits(v)) return false;
  for (double v : e->columnWidths())
    if (!fits(v)) return false;
  return std::all_of(e->cells().begin(), e->cells().end(), [](const OdDbTableCell& c) { return fits(c); });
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
  // The style the table refers to must be in the file with it.
  bool styleFits = e->tableStyle().isNull();
  if (auto style = odOpen<OdDbProxyObject>(e->tableStyle()))
    styleFits = style->originalDxfName() == OdString("TABLESTYLE") && proxyObjectFits(style.get());
  if (m_v >= DwgVersion::R2010 || !fits(e) || !styleFits) {
    skip("ACAD_TABLE");
    return false;
  }
  const std::size_t cells = std::size_t(e->numRows()) * e->numColumns();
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
