// Tables (ACAD_TABLE) as DWG objects. Files before 2010 keep the grid in the
// entity: sizes, then one record per cell with its content and the
// overrides of the table style the database keeps (alignment, text
// height). From 2010 on the grid lives in an embedded table content: rows
// and columns with their sizes, each cell with its text or block and a
// content format holding those overrides, and the merged ranges. Tables
// whose grid does not fit or whose style the file cannot hold are left out
// and counted with the kinds not written.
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

// A cell of the table content (2010 on): its text as a value or its
// block, with the overrides the database keeps in the content's format.
DwgTableContentCell contentCellOf(DwgModelMaker& m, const OdDbTableCell& c) {
  DwgTableContentCell d;
  d.style.type = 1;
  // A cell without content keeps its overrides in its own style.
  DwgTableCellContent content;
  const bool empty = c.type != 2 && c.text.isEmpty();
  DwgTableCellContent& x = empty ? content : d.contents.emplace_back();
  if (c.type == 2) {
    x.type = 4;
    x.object = m.h(OdDbObjectId(c.block));
  } else {
    x.type = 1;
    x.value.flags = 6;
    x.value.dataType = 4;
    const std::u16string units = odToUtf16(c.text.c_str());
    for (char16_t u : units) {
      x.value.bytes += char(u & 0xFF);
      x.value.bytes += char(u >> 8);
    }
    x.value.bytes.append(2, '\0');
    x.value.shown = c.text.c_str();
  }
  DwgTableContentFormat& f = x.format;
  if (c.rotation != 0) {
    f.overrides |= 0x04;
    f.rotation = c.rotation;
  }
  if (c.type == 2 && c.blockScale != 1) {
    f.overrides |= 0x08;
    f.blockScale = c.blockScale;
  }
  if (c.alignment > 0) {
    f.overrides |= 0x10;
    f.alignment = c.alignment;
  }
  if (c.textHeight > 0) {
    f.overrides |= 0x80;
    f.textHeight = c.textHeight;
  }
  x.hasFormat = f.overrides != 0;
  if (empty && x.hasFormat) {
    d.style.dataFlags = 1;
    d.style.overrides = f.overrides;
    d.style.content = f;
    d.style.content.overrides = 0;
  }
  return d;
}

// The table content of a table of 2010 on: columns, rows of cells, the
// ranges the merged cells span, the style; then one part holding every row.
void contentOf(DwgModelMaker& m, const OdDbTable* e, DwgTableData& d) {
  DwgTableContentData& c = d.content;
  const unsigned rows = e->numRows(), columns = e->numColumns();
  for (double w : e->columnWidths()) {
    DwgTableContentColumn& col = c.columns.emplace_back();
    col.style.type = 3;
    col.width = w;
  }
  const OdArray<OdDbTableCell>& cells = e->cells();
  for (unsigned i = 0; i < rows; ++i) {
    DwgTableContentRow& row = c.rows.emplace_back();
    row.style.type = 2;
    row.height = e->rowHeights()[i];
    row.cells.reserve(columns);
    for (unsigned j = 0; j < columns; ++j) {
      const std::size_t at = std::size_t(i) * columns + j;
      row.cells.push_back(at < cells.size() ? contentCellOf(m, cells[at]) : DwgTableContentCell{});
      if (at >= cells.size()) row.cells.back().style.type = 1;
      if (at >= cells.size() || cells[at].merged) continue;
      const OdDbTableCell& t = cells[at];
      if (t.mergedWidth <= 1 && t.mergedHeight <= 1) continue;
      DwgTableMergedRange& r = c.merged.emplace_back();
      r.top = std::int32_t(i);
      r.left = std::int32_t(j);
      r.bottom = std::int32_t(std::min<unsigned>(i + t.mergedHeight - 1, rows - 1));
      r.right = std::int32_t(std::min<unsigned>(j + t.mergedWidth - 1, columns - 1));
    }
  }
  c.tableStyle.type = 4;
  c.style = m.h(e->tableStyle());
  DwgTableBreakRows& part = d.breakRows.emplace_back();
  part.end = std::int32_t(rows) - 1;
  d.contentRead = true;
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
  if (!fits(e) || !styleFits) {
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
  auto& d = dwgFieldsEmplace<DwgTableData>(o.fields);
  d.insert.position = dwgPoint(e->position());
  d.insert.normal = dwgPoint(e->normal());
  d.insert.rotation = rotationOf(e);
  d.insert.block = h(e->blockTableRecord());
  d.flags = std::int16_t(e->tableFlags());
  d.direction = dwgPoint(e->direction());
  for (double v : e->rowHeights()) d.rowHeights.push_back(v);
  for (double v : e->columnWidths()) d.columnWidths.push_back(v);
  d.style = h(e->tableStyle());
  if (m_v >= DwgVersion::R2010) {
    contentOf(*this, e, d);
    return true;
  }
  d.cells.reserve(cells);
  for (const OdDbTableCell& c : e->cells()) d.cells.push_back(cellOf(*this, c));
  // A grid given fewer cells than it has ends in empty ones.
  d.cells.resize(cells);
  return true;
}
