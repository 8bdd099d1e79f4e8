// The objects of a DWG file as the file stores them, before they become
// database objects. Each kind has a plain struct here and one field list in
// DwgFields.h that says, with its version conditions, how it is stored.
// The tables of this file are laid out by hand.
// clang-format off
#pragma once
#include "DwgBitReader.h"
#include "DwgHeader.h"
#include "DwgObjectStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

// Fixed object type numbers of the format; class-defined types start at 500.
namespace DwgType {
enum : std::uint16_t {
  Text = 1, Attrib = 2, Attdef = 3, Block = 4, EndBlk = 5, SeqEnd = 6, Insert = 7, MInsert = 8,
  Vertex2d = 10, Vertex3d = 11, VertexMesh = 12, VertexPface = 13, VertexPfaceFace = 14,
  Polyline2d = 15, Polyline3d = 16, Arc = 17, Circle = 18, Line = 19,
  DimOrdinate = 20, DimLinear = 21, DimAligned = 22, DimAng3Pt = 23, DimAng2Ln = 24,
  DimRadius = 25, DimDiameter = 26, Point = 27, Face3d = 28, PolylinePface = 29, PolylineMesh = 30,
  Solid = 31, Trace = 32, Shape = 33, Viewport = 34, Ellipse = 35, Spline = 36, Region = 37,
  Solid3d = 38, Body = 39, Ray = 40, XLine = 41, Dictionary = 42, OleFrame = 43, MText = 44,
  Leader = 45, Tolerance = 46, MLine = 47, BlockControl = 48, BlockHeader = 49, LayerControl = 50,
  Layer = 51, StyleControl = 52, Style = 53, LtypeControl = 56, Ltype = 57, ViewControl = 60,
  View = 61, UcsControl = 62, Ucs = 63, VportControl = 64, Vport = 65, AppIdControl = 66,
  AppId = 67, DimStyleControl = 68, DimStyle = 69, VpEntHdrControl = 70, VpEntHdr = 71,
  Group = 72, MLineStyle = 73, Ole2Frame = 74, LongTransaction = 76, LwPolyline = 77, Hatch = 78,
  XRecord = 79, PlaceHolder = 80, VbaProject = 81, Layout = 82,
  FirstClass = 500
};
}

// DXF name of a fixed type ("LINE", "DIMENSION", "POLYLINE"); empty when
// the type is not an entity or not known.
const char* dwgFixedEntityName(std::uint16_t type);
bool dwgIsFixedEntity(std::uint16_t type);

// Data every entity carries.
struct DwgEntityCommon {
  unsigned entMode = 0;  // 0 owner given, 1 paper space, 2 model space
  DwgColor color;
  double ltScale = 1.0;
  unsigned ltFlags = 0;       // 0 by layer, 1 by block, 2 continuous, 3 handle
  unsigned plotFlags = 0;
  unsigned materialFlags = 0;
  std::uint8_t shadowFlags = 0;  // casts and receives shadows (2007+)
  std::int16_t invisible = 0;
  std::uint8_t lineWeight = 29;  // file code; 29 by layer, 30 by block, 31 default
  bool noLinks = true;
  bool byLayerLt = true;      // R13-R14
  bool dataStored = false;    // 2013+: the entity's data is in the data storage section
  std::string graphics;       // proxy graphics, when stored
  std::uint64_t layer = 0, ltype = 0, plotStyle = 0, material = 0;
  std::uint64_t colorBook = 0;       // DBCOLOR object of a colour-book colour (2004+)
  std::uint64_t prev = 0, next = 0;  // R13-R2000 entity chain
};

struct DwgLine { DwgPoint3 start, end; double thickness = 0; DwgPoint3 normal{0, 0, 1}; };
struct DwgPointEnt { DwgPoint3 pos; double thickness = 0; DwgPoint3 normal{0, 0, 1}; double xAngle = 0; };
struct DwgCircle { DwgPoint3 center; double radius = 0, thickness = 0; DwgPoint3 normal{0, 0, 1};
                   double startAngle = 0, endAngle = 0; };
struct DwgEllipse { DwgPoint3 center, major, normal{0, 0, 1}; double ratio = 1, start = 0, end = 0; };
struct DwgRay { DwgPoint3 base, dir; };

struct DwgMTextData {
  DwgPoint3 insertion, normal{0, 0, 1}, xDir{1, 0, 0};
  double rectWidth = 0, rectHeight = 0, height = 0, extHeight = 0, extWidth = 0, lineSpacing = 1;
  std::int16_t attachment = 1, drawDir = 1, lineSpacingStyle = 1;
  std::wstring text;
  std::uint64_t style = 0;
  std::int32_t background = 0;  // 1 fill, 2 fill with the drawing's background colour, 16 frame
  double backgroundScale = 1.5;
  DwgColor backgroundColor;
};

struct DwgTextData {
  double elevation = 0;
  DwgPoint2 insertion, alignment;
  DwgPoint3 normal{0, 0, 1};
  double thickness = 0, oblique = 0, rotation = 0, height = 0, widthFactor = 1;
  std::wstring text;
  std::int16_t generation = 0, hAlign = 0, vAlign = 0;
  std::uint64_t style = 0;
  // Attributes and their definitions.
  std::wstring tag, prompt;
  std::int16_t fieldLength = 0;
  std::uint8_t flags = 0;
  bool lockPosition = false;
  std::optional<DwgMTextData> mtext;  // 2018+ multi-line attributes
};

struct DwgInsertData {
  DwgPoint3 position, scale{1, 1, 1}, normal{0, 0, 1};
  double rotation = 0;
  bool hasAttribs = false;
  std::int16_t columns = 1, rows = 1;
  double colSpacing = 0, rowSpacing = 0;
  std::uint64_t block = 0, seqEnd = 0;
  std::vector<std::uint64_t> owned;  // attributes (2004+), or first/last (R13-R2000)
  std::uint64_t first = 0, last = 0;
};

struct DwgVertexData {
  std::uint8_t flags = 0;
  DwgPoint3 pos;
  double startWidth = 0, endWidth = 0, bulge = 0, tangent = 0;
  std::int32_t id = 0;
  std::int16_t face[4] = {0, 0, 0, 0};
};

struct DwgPolylineData {
  std::int16_t flags = 0, curveType = 0;
  double startWidth = 0, endWidth = 0, thickness = 0, elevation = 0;
  DwgPoint3 normal{0, 0, 1};
  std::uint8_t splineFlags = 0, closedFlags = 0;
  std::int16_t numVerts = 0, numFaces = 0, mCount = 0, nCount = 0, mDensity = 0, nDensity = 0;
  std::vector<std::uint64_t> owned;
  std::uint64_t first = 0, last = 0, seqEnd = 0;
};

struct DwgLwPolyline {
  std::int16_t flags = 0;
  double constWidth = 0, elevation = 0, thickness = 0;
  DwgPoint3 normal{0, 0, 1};
  std::vector<DwgPoint2> points;
  std::vector<double> bulges;
  std::vector<std::int32_t> ids;
  std::vector<std::pair<double, double>> widths;
};

struct DwgFace { DwgPoint3 c[4]; std::int16_t invisible = 0; double thickness = 0; DwgPoint3 normal{0, 0, 1}; };

struct DwgShapeData { DwgPoint3 insertion; double scale = 1, rotation = 0, widthFactor = 1, oblique = 0, thickness = 0;
                      std::int16_t number = 0; DwgPoint3 normal{0, 0, 1}; std::uint64_t style = 0; };


struct DwgSplineData {
  std::int32_t scenario = 1, degree = 3, flags1 = 0, knotParam = 0;
  bool rational = false, closed = false, periodic = false, weighted = false;
  double fitTol = 0, knotTol = 0, ctrlTol = 0;
  DwgPoint3 startTan, endTan;
  std::vector<double> knots, weights;
  std::vector<DwgPoint3> ctrl, fit;
};

struct DwgDimensionData {
  std::uint8_t version = 0, flags = 0, flags2 = 0;
  DwgPoint3 normal{0, 0, 1};
  DwgPoint2 textMid, clonePt;
  double elevation = 0, textRotation = 0, horizDir = 0, insRotation = 0, measurement = 0;
  double lineSpacing = 1, extRotation = 0, dimRotation = 0, leaderLen = 0;
  std::int16_t attachment = 0, lineSpacingStyle = 0;
  std::wstring userText;
  DwgPoint3 insScale{1, 1, 1};
  DwgPoint3 p10, p13, p14, p15;
  DwgPoint2 p16;
  std::uint64_t dimStyle = 0, block = 0;
};

// Table records, with the fields each kind adds to the name.
struct DwgTableEntry {
  std::wstring name;
  bool flag64 = false, xdep = false;
  std::int16_t xrefIndex = 0;
  std::uint64_t xrefBlock = 0;
};

struct DwgBlockHeaderData {
  DwgTableEntry entry;
  bool anonymous = false, hasAttribs = false, isXref = false, isOverlaid = false, loaded = false;
  DwgPoint3 base;
  std::wstring xrefPath, description;
  std::int16_t insUnits = 0;
  bool explodable = true;
  std::uint8_t scaling = 0;
  std::uint64_t blockEntity = 0, endBlk = 0, layout = 0, firstEntity = 0, lastEntity = 0;
  std::vector<std::uint64_t> owned;  // 2004+
};

struct DwgLayerData {
  DwgTableEntry entry;
  bool frozen = false, off = false, frozenNewVp = false, locked = false, plot = true;
  std::int16_t lineWeight = -3;  // file code
  DwgColor color;
  std::uint64_t plotStyle = 0, material = 0, ltype = 0;
};

struct DwgLtypeDash {
  double length = 0, scale = 1, rotation = 0;
  DwgPoint2 offset;
  std::int16_t shapeCode = 0, shapeFlag = 0;
  std::uint64_t style = 0;
  std::wstring text;
};

struct DwgLtypeData {
  DwgTableEntry entry;
  std::wstring description;
  double patternLength = 0;
  std::uint8_t alignment = 'A';
  std::vector<DwgLtypeDash> dashes;
  // The texts of text dashes, each at its dash's shape code as a byte
  // offset: code-page text to R2004 (256 bytes), UTF-16 after (512 bytes,
  // present only when a dash has a text).
  std::string textArea;
};

struct DwgStyleData {
  DwgTableEntry entry;
  bool vertical = false, isShapeFile = false;
  double fixedHeight = 0, widthFactor = 1, oblique = 0, lastHeight = 0;
  std::uint8_t generation = 0;
  std::wstring font, bigFont;
};

struct DwgAppIdData { DwgTableEntry entry; };

struct DwgDictionaryData {
  std::int16_t cloning = 0;
  bool hardOwner = false;
  std::vector<std::wstring> names;
  std::vector<std::uint64_t> items;
};

struct DwgLayoutData {
  std::wstring pageSetupName, printerName, paperSize, plotViewName, styleSheet;
  std::int16_t plotFlags = 0, paperUnits = 0, plotRotation = 0, plotType = 0, scaleType = 0;
  double margins[4] = {0, 0, 0, 0};
  double paperWidth = 0, paperHeight = 0, realUnits = 1, drawingUnits = 1, scaleFactor = 1;
  DwgPoint2 plotOrigin, windowMin, windowMax, paperImageOrigin;
  std::wstring name;
  std::int16_t tabOrder = 0, flags = 0, orthoType = 0;
  DwgPoint3 ucsOrigin, insBase, ucsX, ucsY, extMin, extMax;
  DwgPoint2 limMin, limMax;
  double elevation = 0;
  std::uint64_t block = 0, lastViewport = 0;
};

struct DwgViewportData {
  DwgPoint3 center, target, direction{0, 0, 1};
  double width = 0, height = 0, twist = 0, viewHeight = 0, lens = 50, front = 0, back = 0;
  DwgPoint2 viewCenter;
  std::int16_t circleSides = 100;
  std::int32_t status = 0;
  std::uint8_t renderMode = 0;
  std::vector<std::uint64_t> frozenLayers;
  std::uint64_t clipBoundary = 0;
  std::uint64_t visualStyle = 0;  // 2007 on
};

struct DwgHatchEdge {
  std::uint8_t kind = 1;  // 1 line, 2 circular arc, 3 elliptical arc, 4 spline
  DwgPoint2 p0, p1;       // line ends; arc centre and (ellipse) major axis end
  double radius = 0, ratio = 1, start = 0, end = 0;
  bool ccw = true, rational = false, periodic = false;
  std::int32_t degree = 3;
  std::vector<double> knots, weights;
  std::vector<DwgPoint2> ctrl, fit;
  DwgPoint2 startTan, endTan;
};

struct DwgHatchPath {
  std::int32_t flags = 0;
  std::vector<DwgHatchEdge> edges;
  bool hasBulges = false, closed = true;
  std::vector<DwgPoint2> points;
  std::vector<double> bulges;
  std::int32_t numBoundary = 0;
  std::vector<std::uint64_t> boundary;
};

struct DwgHatchLine {
  double angle = 0;
  DwgPoint2 base, offset;
  std::vector<double> dashes;
};

struct DwgHatchData {
  std::int32_t gradient = 0, singleColor = 0;
  double gradAngle = 0, gradShift = 0, gradTint = 0;
  std::vector<std::uint32_t> gradColors;
  std::wstring gradName, name;
  double elevation = 0;
  DwgPoint3 normal{0, 0, 1};
  bool solid = false, associative = false, isDouble = false;
  std::vector<DwgHatchPath> paths;
  std::int16_t style = 0, patternType = 1;
  double angle = 0, scale = 1, pixelSize = 0;
  std::vector<DwgHatchLine> lines;
  std::vector<DwgPoint2> seeds;
};

struct DwgToleranceData {
  DwgPoint3 insertion, xDir{1, 0, 0}, normal{0, 0, 1};
  std::wstring text;
  std::uint64_t dimStyle = 0;
};

struct DwgLeaderData {
  bool unknown = false, hookOnXDir = false, arrowHead = true;
  std::int16_t annotType = 3, pathType = 0;
  std::vector<DwgPoint3> points;
  DwgPoint3 origin, normal{0, 0, 1}, xDir{1, 0, 0}, offset, endOffset;
  double boxHeight = 0, boxWidth = 0;
  std::uint64_t annotation = 0, dimStyle = 0;
};

// IMAGE and WIPEOUT.
struct DwgImageData {
  std::int32_t classVersion = 0;
  DwgPoint3 origin, u, v;
  DwgPoint2 size;
  std::int16_t display = 0, clipType = 1;
  bool clipping = false, clipInverted = false;
  std::uint8_t brightness = 50, contrast = 50, fade = 0;
  std::vector<DwgPoint2> clip;
  std::uint64_t imageDef = 0, reactor = 0;
};

struct DwgImageDefData {
  std::int32_t classVersion = 0;
  DwgPoint2 size, pixelSize;
  std::wstring path;
  bool loaded = false;
  std::uint8_t units = 0;
};

struct DwgMLineVertex {
  DwgPoint3 pos, dir, miter;
  std::vector<std::vector<double>> params, fills;  // per element
};

struct DwgMLineData {
  double scale = 1;
  std::uint8_t justification = 0, lines = 0;
  DwgPoint3 base, normal{0, 0, 1};
  std::int16_t openClosed = 1;
  std::vector<DwgMLineVertex> vertices;
  std::uint64_t style = 0;
};

struct DwgMLineStyleElement {
  double offset = 0;
  DwgColor color;
  std::int16_t ltIndex = 0;
  std::uint64_t ltype = 0;
};

struct DwgMLineStyleData {
  std::wstring name, description;
  std::int16_t flags = 0;
  DwgColor fill;
  double startAngle = 0, endAngle = 0;
  std::vector<DwgMLineStyleElement> elements;
};

// DIMSTYLE: its variables by DXF group code, as DXF files list them.
struct DwgDimValue {
  enum Kind : std::uint8_t { Real, Int, Text, Handle, Color } kind = Real;
  std::int16_t code = 0;
  double real = 0;
  std::int32_t integer = 0;
  std::wstring text;
  std::uint64_t handle = 0;
  DwgColor color;
};

struct DwgDimStyleData {
  DwgTableEntry entry;
  std::vector<DwgDimValue> values;
};

// DBCOLOR: a named colour of a colour book, as entities refer to it.
struct DwgDbColorData {
  DwgColor color;
};

// REGION, 3DSOLID and BODY: the modeler data as the object stores it.
// Version 1 keeps the ciphered text in blocks; version 2 the binary form.
struct DwgModelerData {
  bool empty = true;
  bool unknown = false;
  std::int16_t version = 1;
  std::vector<std::string> blocks;  // version 1: the stored blocks, still ciphered
  std::string binary;               // version 2
  std::uint64_t history = 0;        // 2007+: the solid's history object (written only)
};

// MESH: subdivision mesh as its control cage.
struct DwgMeshData {
  std::int16_t version = 2;
  bool blendCrease = false;
  std::int32_t level = 0;
  std::vector<DwgPoint3> vertices;
  std::vector<std::int32_t> faces, edges;
  std::vector<double> creases;
};

// MULTILEADER: its context data (leader roots with their lines, and the
// MTEXT or block content), then the entity's own overrides of its style.
struct DwgMLeaderLine {
  std::vector<DwgPoint3> points;
  std::int32_t index = 0;
};

struct DwgMLeaderRoot {
  DwgPoint3 connection, direction{1, 0, 0};
  bool hasDogleg = true;
  std::int32_t index = 0;
  double landing = 0;
  std::vector<DwgMLeaderLine> lines;
};

struct DwgMLeaderData {
  std::int16_t version = 2;
  std::vector<DwgMLeaderRoot> roots;
  double scale = 1, textHeight = 0, arrowSize = 0, landingGap = 0;
  DwgPoint3 contentBase;
  bool hasText = false, hasBlock = false;
  std::wstring text;
  DwgPoint3 textNormal{0, 0, 1}, textLocation, textDirection{1, 0, 0};
  double textRotation = 0, textWidth = 0, textHeightDefined = 0, lineSpacing = 1;
  std::int16_t lineSpacingStyle = 1, textAttachment = 1, flowDirection = 1;
  DwgColor textColor, blockColor;
  std::uint64_t textStyle = 0, block = 0;
  DwgPoint3 blockNormal{0, 0, 1}, blockLocation, blockScale{1, 1, 1};
  double blockRotation = 0;
  DwgPoint3 planeOrigin, planeX{1, 0, 0}, planeY{0, 1, 0};
  // The entity's own fields.
  std::uint64_t style = 0, lineType = 0, arrow = 0;
  std::int16_t leaderType = 1, contentType = 2;
  DwgColor lineColor;
  std::int32_t lineWeight = -2;
  bool landing = true, dogleg = true;
};

// ACAD_TABLE and TABLESTYLE. Before 2010 a table keeps its grid in the
// entity: the sizes, then one record per cell in row order; from 2010 on the
// grid is in an embedded table content (DwgTableContentData). Colours in
// both keep the 2004 form (index, colour value, names) in every version.
//
// The value of a cell (2007 on): its flags (bit 0: no value), data type
// (1 integer, 2 real, 4 text, others kept as bytes), unit type, format and
// the text it shows.
struct DwgTableValue {
  std::int32_t flags = 1, dataType = 0, unitType = 0;
  std::int32_t integer = 0;
  double real = 0;
  std::string bytes;  // texts as UTF-16 with their terminating zero
  std::wstring format, shown;
};

// A block cell's attribute text.
struct DwgTableAttr {
  std::uint64_t attdef = 0;
  std::int16_t index = 0;
  std::wstring text;
};

// One side of a cell's border as the cell overrides it.
struct DwgTableEdge {
  DwgColor color;
  std::int16_t lineWeight = 0, visibility = 0;
};

struct DwgTableCell {
  std::int16_t type = 1;  // 1 text, 2 block
  std::uint8_t edgeFlags = 0;
  bool merged = false, autoFit = false;
  std::int32_t mergedWidth = 1, mergedHeight = 1;
  double rotation = 0;
  std::wstring text;          // before 2007
  std::uint64_t field = 0;    // text cells
  std::uint64_t block = 0;    // block cells
  double blockScale = 1;
  bool hasAttrs = false;
  std::vector<DwgTableAttr> attrs;
  // Overrides of the table style, each present when its bit is set.
  bool hasOverrides = false;
  std::int32_t overrides = 0;
  std::uint8_t virtualEdges = 0;
  std::int16_t alignment = 0;
  bool fillNone = false;
  DwgColor background, content;
  std::uint64_t textStyle = 0;
  double textHeight = 0;
  DwgTableEdge edges[4];  // top, right, bottom, left
  std::int32_t extended = 0;  // 2007 on
  DwgTableValue value;        // 2007 on
};

// The table content of 2010 on, which a table embeds (and a table
// style keeps its cell styles in): columns and rows each with a cell style,
// the cells with their contents, the table's own cell style and the merged
// ranges. A grid format is one border line; a content format is how a
// cell's content shows; a cell style gathers both with the fill and margins.
struct DwgTableGridFormat {
  std::int32_t overrides = 0, type = 1;
  DwgColor color;
  std::int32_t lineWeight = -2;
  std::uint64_t linetype = 0;
  std::int32_t visible = 1;
  double spacing = 0.045;
};

struct DwgTableContentFormat {
  std::int32_t overrides = 0, flags = 0, dataType = 512, unitType = 0;
  std::wstring format;
  double rotation = 0, blockScale = 1;
  std::int32_t alignment = 0;
  DwgColor color;
  std::uint64_t textStyle = 0;
  double textHeight = 0;
};

struct DwgTableBorder {
  std::int32_t edge = 0;
  DwgTableGridFormat format;
};

struct DwgCellStyle {
  std::int32_t type = 1;
  std::int16_t dataFlags = 0;
  std::int32_t overrides = 0, mergeFlags = 0;
  DwgColor background;
  std::int32_t layout = 1;
  DwgTableContentFormat content;
  std::int16_t marginFlags = 0;
  double margins[6] = {0, 0, 0, 0, 0, 0};
  std::vector<DwgTableBorder> borders;
};

// A named value a column, row or cell carries for applications.
struct DwgTableCustomItem {
  std::wstring name;
  DwgTableValue value;
};

struct DwgTableContentAttr {
  std::uint64_t attdef = 0;
  std::wstring text;
  std::int32_t index = 0;
};

// One content of a cell: a value (1), a field (2) or a block (4).
struct DwgTableCellContent {
  std::int32_t type = 1;
  DwgTableValue value;
  std::uint64_t object = 0;
  std::vector<DwgTableContentAttr> attrs;
  std::int32_t unknown = 0;
  std::int16_t hasFormat = 0;
  DwgTableContentFormat format;
};

struct DwgTableCellGeometry {
  DwgPoint3 topLeft, center;
  double contentWidth = 0, contentHeight = 0, width = 0, height = 0;
  std::int32_t flags = 0;
};

struct DwgTableContentCell {
  std::int32_t flags = 0;
  std::wstring tooltip;
  std::int32_t customData = 0;
  std::vector<DwgTableCustomItem> items;
  std::int32_t hasLink = 0;
  std::uint64_t link = 0;
  std::int32_t linkRows = 0, linkColumns = 0, linkUnknown = 0;
  std::vector<DwgTableCellContent> contents;
  DwgCellStyle style;
  std::int32_t styleId = 0, hasGeometry = 0, geometryFlags = 0;
  double widthWithGap = 0, heightWithGap = 0;
  std::uint64_t geometryObject = 0;
  std::vector<DwgTableCellGeometry> geometry;
};

struct DwgTableContentRow {
  std::vector<DwgTableContentCell> cells;
  std::int32_t customData = 0;
  std::vector<DwgTableCustomItem> items;
  DwgCellStyle style;
  std::int32_t styleId = 0;
  double height = 0;
};

struct DwgTableContentColumn {
  std::wstring name;
  std::int32_t customData = 0;
  std::vector<DwgTableCustomItem> items;
  DwgCellStyle style;
  std::int32_t styleId = 0;
  double width = 0;
};

struct DwgTableMergedRange {
  std::int32_t top = 0, left = 0, bottom = 0, right = 0;
};

struct DwgTableContentData {
  std::wstring name, description;
  std::vector<DwgTableContentColumn> columns;
  std::vector<DwgTableContentRow> rows;
  std::vector<std::uint64_t> fields;
  DwgCellStyle tableStyle;
  std::vector<DwgTableMergedRange> merged;
  std::uint64_t style = 0;
};

// How a table breaks into parts (2010 on), and the row ranges of its parts.
struct DwgTableBreakHeight {
  DwgPoint3 position;
  double height = 0;
  std::int32_t flags = 0;
};

struct DwgTableBreaks {
  std::int32_t flags = 0, flowDirection = 0;
  double spacing = 0;
  std::int32_t unknown1 = 0, unknown2 = 0;
  std::vector<DwgTableBreakHeight> heights;
};

struct DwgTableBreakRows {
  DwgPoint3 position;
  std::int32_t start = 0, end = 0;
};

// A named cell style of a table style or a cell style map.
struct DwgNamedCellStyle {
  std::int32_t key = 0, id = 0, kind = 0;
  std::wstring name;
  DwgCellStyle style;
};

struct DwgTableData {
  DwgInsertData insert;
  std::int16_t flags = 0x16;
  DwgPoint3 direction{1, 0, 0};
  std::vector<double> rowHeights, columnWidths;
  std::uint64_t style = 0;
  std::vector<DwgTableCell> cells;  // rows x columns, row by row
  // Overrides of the table style for the table as a whole (bits as the
  // table keeps them) and of its border colours, weights and visibility.
  bool hasOverrides = false;
  std::int32_t overrides = 0;
  bool titleSuppressed = false, headerSuppressed = false;
  std::int16_t flowDirection = 0;
  double horizontalMargin = 0, verticalMargin = 0;
  DwgColor rowColor[3], rowFillColor[3];
  bool rowFillNone[3] = {false, false, false};
  std::int16_t rowAlignment[3] = {0, 0, 0};
  std::uint64_t rowTextStyle[3] = {0, 0, 0};
  double rowTextHeight[3] = {0, 0, 0};
  bool hasBorderColors = false, hasBorderWeights = false, hasBorderVisibility = false;
  std::int32_t borderColorFlags = 0, borderWeightFlags = 0, borderVisibilityFlags = 0;
  DwgColor borderColors[18];
  std::int16_t borderWeights[18] = {}, borderVisibility[18] = {};
  bool gridRead = false;
  // 2010 on: the embedded content and what follows it.
  std::uint8_t contentVersion = 0;
  std::uint64_t contentObject = 0;
  std::int32_t contentUnknown = 0, contentUnknown2 = 0;
  bool contentFlag = true;
  DwgTableContentData content;
  std::int32_t hasBreaks = 0;
  DwgTableBreaks breaks;
  std::vector<DwgTableBreakRows> breakRows;
  bool contentRead = false;
};

// TABLESTYLE before 2010: three row styles (data, title, header), each with
// six borders (top, inside horizontal, bottom, left, inside vertical, right).
struct DwgTableStyleBorder {
  std::int16_t lineWeight = -2;
  bool visible = true;
  DwgColor color;
};

struct DwgTableStyleRow {
  std::uint64_t textStyle = 0;
  double textHeight = 0.18;
  std::int16_t alignment = 5;
  DwgColor textColor, fillColor;
  bool fillOn = false;
  DwgTableStyleBorder borders[6];
  std::int32_t dataType = 512, unitType = 0;  // 2007 on
  std::wstring format;
};

struct DwgTableStyleData {
  std::wstring description;
  std::int16_t flowDirection = 0, flags = 0;
  double horizontalMargin = 0.06, verticalMargin = 0.06;
  bool titleSuppressed = false, headerSuppressed = false;
  DwgTableStyleRow rows[3];
  // 2010 on: the cell style of the table, then the named cell styles.
  std::uint8_t version = 0, unknown = 0;
  std::int32_t unknown1 = 0, unknown2 = 0;
  std::uint64_t template_ = 0;
  DwgNamedCellStyle tableStyle;
  std::vector<DwgNamedCellStyle> cellStyles;
};

// CELLSTYLEMAP: the named cell styles a table style keeps for files
// before 2010 (and DXF) in its extension dictionary.
struct DwgCellStyleMapData {
  std::vector<DwgNamedCellStyle> cellStyles;
};

// XRECORD: the data items as stored (group code, then the value in a form
// that depends on the code); they are decoded when the database is built.
struct DwgXRecordData {
  std::string data;
  std::int16_t cloning = 1;
};

struct DwgGroupData {
  std::wstring description;
  std::int16_t unnamed = 0, selectable = 1;
  std::vector<std::uint64_t> entities;
};

// SORTENTSTABLE: the draw order of a block's entities, as pairs of an
// entity and the handle it sorts by.
struct DwgSortEntsData {
  std::uint64_t block = 0;
  std::vector<std::uint64_t> sortHandles, entities;
};

// Small named objects a DXF drawing keeps as proxies and the DWG file
// stores by class: multileader styles, annotation scales, system variables
// kept in a dictionary, and the display settings of images and wipeouts.
struct DwgMLeaderStyleData {
  std::int16_t version = 2, contentType = 2, mleaderOrder = 1, leaderOrder = 0;
  std::int32_t maxPoints = 2;
  double firstAngle = 0, secondAngle = 0;
  std::int16_t leaderType = 1;
  DwgColor lineColor;
  std::uint64_t lineType = 0;
  std::int32_t lineWeight = -2;
  bool landing = true, dogleg = true;
  double landingGap = 0.09, landingDistance = 0.36;
  std::wstring description;
  std::uint64_t arrow = 0;
  double arrowSize = 0.18;
  std::wstring defaultText;
  std::uint64_t textStyle = 0;
  std::int16_t leftAttach = 1, rightAttach = 1, textAngleType = 1, textAlignType = 0;
  DwgColor textColor;
  double textHeight = 0.18;
  bool textFrame = false, alignLeft = false;
  double alignSpace = 4;
  std::uint64_t block = 0;
  DwgColor blockColor;
  DwgPoint3 blockScale{1, 1, 1};
  bool blockScaleOn = true;
  double blockRotation = 0;
  bool blockRotationOn = true;
  std::int16_t blockConnection = 0;
  double scale = 1;
  bool changed = false, annotative = false;
  double breakSize = 0.125;
  std::int16_t attachDir = 0, topAttach = 9, bottomAttach = 9;
  bool textExtended = false;
};

struct DwgScaleData {
  std::int16_t flags = 0;
  std::wstring name;
  double paperUnits = 1, drawingUnits = 1;
  bool unitScale = false;
};

struct DwgDictionaryVarData {
  std::uint8_t schema = 0;
  std::wstring value;
};

// RASTERVARIABLES (image frame, quality, units) and WIPEOUTVARIABLES (frame).
struct DwgRasterVariablesData {
  std::int32_t version = 0;
  std::int16_t frame = 1, quality = 1, units = 0;
};

struct DwgWipeoutVariablesData {
  std::int16_t frame = 0;
};

// SPATIAL_FILTER: the clip boundary of a block reference (kept in its
// extension dictionary), with the two 4x3 matrices of the clip.
struct DwgSpatialFilterData {
  std::vector<DwgPoint2> points;
  DwgPoint3 normal{0, 0, 1}, origin;
  std::int16_t display = 0, frontClip = 0, backClip = 0;
  double front = 0, back = 0;
  std::array<double, 12> inverse{}, clip{};
};

// Underlays (PDFUNDERLAY, DWFUNDERLAY, DGNUNDERLAY): a page of an outside
// document placed like a block reference, with its display settings, its
// clip boundary and the definition (UNDERLAYDEFINITION kinds: the file and
// the page or sheet) it shows.
struct DwgUnderlayData {
  DwgPoint3 normal{0, 0, 1}, insertion, scale{1, 1, 1};
  double rotation = 0;
  // Flags: 1 clipped, 2 shown, 4 monochrome, 8 adjusted for the background,
  // 16 clipped inside the boundary.
  std::uint8_t flags = 2, contrast = 100, fade = 0;
  std::vector<DwgPoint2> clip;
  std::uint64_t definition = 0;
};

struct DwgUnderlayDefinitionData {
  std::wstring path, name;
};

// DIMASSOC: what a dimension's points are tied to. One reference per set
// bit of the flags (lowest first), each a point of an object found by an
// object snap: the class of the reference, the snap kind, the objects, the
// subentity, the parameter and the point. References that intersect
// objects or keep a last point are not read.
struct DwgDimAssocRef {
  std::wstring className;
  std::uint8_t osnapType = 0;
  std::vector<std::uint64_t> objects;
  std::int16_t subentType = 0;
  std::int32_t gsMarker = 0;
  double param = 0;
  DwgPoint3 point;
};

struct DwgDimAssocData {
  std::uint64_t dimension = 0;
  std::int32_t flags = 0;
  bool transSpace = false;
  std::uint8_t rotatedType = 0;
  std::vector<DwgDimAssocRef> refs;
};

// MATERIAL: how a rendered face looks. Colours are kept as their 32-bit
// values (the method in the top byte), stored only when their method says
// they override the current colour. Each map is a blend factor, three
// mapping values, the 4x4 mapper transform (rows first), the source (1: an
// image file, whose name follows) and the file name.
struct DwgMaterialColor {
  std::uint8_t method = 0;  // 0 the current colour, 1 this one
  double factor = 1;
  std::int32_t value = 0;
};

struct DwgMaterialMap {
  double blend = 1;
  std::array<std::uint8_t, 3> mapping{2, 1, 1};  // projection, tiling, automatic transform
  std::array<double, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::uint8_t source = 1;
  std::wstring file;
};

struct DwgMaterialData {
  std::wstring name, description;
  DwgMaterialColor ambient, diffuse, specular;
  // Diffuse, specular, reflection, opacity, bump and refraction maps.
  std::array<DwgMaterialMap, 6> maps;
  double gloss = 0.5, opacity = 1, refractionIndex = 1;
  // From 2007 on.
  double translucence = 0, selfIllumination = 0, reflectivity = 0;
  std::int32_t illuminationModel = 0, channels = 63, mode = 0;
};

// Detail and section view styles (ACDBDETAILVIEWSTYLE, ACDBSECTIONVIEWSTYLE):
// how views cut out of a model are marked and labelled. Both start with the
// model documentation part; files from 2018 on add a display name and flags
// to it. Text styles and linetypes are references; colours are kept as read.
struct DwgModelDocViewStyle {
  std::int16_t version = 0;
  std::wstring description, displayName;
  bool modified = false;
  std::int32_t flags = 0;  // from 2018 on
};

struct DwgDetailViewStyleData {
  DwgModelDocViewStyle doc;
  std::int16_t version = 0;
  std::int32_t flags = 0;
  // Identifier: text style, colour and height, arrow symbol, colour and
  // size, a text and a spacing before it, and its placement.
  std::uint64_t idStyle = 0, arrow = 0;
  DwgColor idColor, arrowColor;
  double idHeight = 0, arrowSize = 0, idSpacing = 0;
  std::wstring idText;
  std::uint8_t idPlacement = 0;
  // Boundary, connection line and border: linetype, lineweight, colour.
  std::uint64_t boundaryLtype = 0, connectionLtype = 0, borderLtype = 0;
  std::int32_t boundaryWeight = 0, connectionWeight = 0, borderWeight = 0;
  DwgColor boundaryColor, connectionColor, borderColor;
  // View label: text style, colour, height, attachment, offset, alignment
  // and pattern.
  std::uint64_t labelStyle = 0;
  DwgColor labelColor;
  double labelHeight = 0, labelOffset = 0;
  std::int32_t labelAttachment = 0, labelAlignment = 0;
  std::wstring labelPattern;
  std::uint8_t showArrows = 0;
};

struct DwgSectionViewStyleData {
  DwgModelDocViewStyle doc;
  std::int16_t version = 0;
  std::int32_t flags = 0;
  // Identifier: text style, colour and height, start and end arrows with
  // their colour and size, the letters left out, an offset, a position, an
  // extension and a further value.
  std::uint64_t idStyle = 0, arrowStart = 0, arrowEnd = 0;
  DwgColor idColor, arrowColor;
  double idHeight = 0, arrowSize = 0, idOffset = 0, idExtension = 0;
  std::wstring excluded;
  std::int32_t idPosition = 0, idAlignment = 0;
  // Cutting plane and its bends: linetypes, lineweights, colours and three
  // lengths.
  std::uint64_t planeLtype = 0, bendLtype = 0;
  std::int32_t planeWeight = 0, bendWeight = 0;
  DwgColor planeColor, bendColor;
  double bendLength = 0, bendExtension = 0, endLength = 0;
  // View label as for detail views.
  std::uint64_t labelStyle = 0;
  DwgColor labelColor;
  double labelHeight = 0, labelOffset = 0;
  std::int32_t labelAttachment = 0, labelAlignment = 0;
  std::wstring labelPattern;
  // Hatch: colour, background colour, pattern, scale, transparency, two
  // flags and the hatch angles.
  DwgColor hatchColor, hatchBackground;
  std::wstring hatchPattern;
  double hatchScale = 1;
  std::int32_t hatchTransparency = 0;
  bool hatchFlag1 = false, hatchFlag2 = false;
  std::vector<double> hatchAngles;
};

// Dynamic-block bookkeeping. ACDB_BLOCKREPRESENTATION_DATA ties an
// anonymous block to the dynamic block it shows; the purge preventer keeps
// a dynamic block from being purged. Both store a version and the block.
struct DwgBlockTieData {
  std::int16_t version = 1;
  std::uint64_t block = 0;
};

// The managers of persistent subentity names (ACDBPERSSUBENTMANAGER and
// ACDBASSOCPERSSUBENTMANAGER): a class version, then the values of their
// steps and subentities as one run of 32-bit values; the associative
// manager ends with a flag.
struct DwgSubentManagerData {
  std::int32_t version = 0;
  std::vector<std::int32_t> values;
  bool flag = false;
};

// ACAD_EVALUATION_GRAPH: the network of a dynamic block's parameters and
// actions. Each node names the expression object it evaluates (which the
// graph owns) and its four links; each edge joins two nodes.
struct DwgEvalNode {
  std::int32_t id = 0, flags = 0, nextId = 0;
  std::uint64_t expression = 0;
  std::int32_t links[4] = {};
};

struct DwgEvalEdge {
  std::int32_t id = 0, flags = 0, refCount = 0, from = 0, to = 0;
  std::int32_t links[5] = {};
};

struct DwgEvalGraphData {
  std::int32_t firstNode = 0, lastNode = 0;
  std::vector<DwgEvalNode> nodes;
  std::vector<DwgEvalEdge> edges;
};

// VISUALSTYLE: how a shaded view draws faces, edges and the display. The
// properties are kept in the order files from 2013 on store them, each with
// the flag that files from 2010 on keep beside it; older files store the
// first 28 of them in an order of their own, without flags.
struct DwgVisualStyleValue {
  std::int32_t integer = 0;  // integers and yes/no values
  double real = 0;
  DwgColor color;  // the method and value in the top byte of `rgb`, as files from 2004 on keep it
  std::wstring text;
  std::int16_t flag = 1;
};

inline constexpr std::size_t kDwgVisualStyleProperties = 58;

struct DwgVisualStyleData {
  std::wstring description;
  std::int16_t type = 0;
  std::int16_t layout = 2;  // what files from 2010 on store ahead of the properties
  bool internalOnly = false;
  std::array<DwgVisualStyleValue, kDwgVisualStyleProperties> values;
  std::int16_t edgeStyleApply = 0;  // files before 2010
  double unknown2007 = 0;           // 2007 files
};

// ACDB_TEXTOBJECTCONTEXTDATA_CLASS: where and how a text shows at one
// annotation scale.
struct DwgTextContextData {
  std::int16_t version = 4;
  bool isDefault = false;
  std::uint64_t scale = 0;
  std::int16_t horizontalMode = 0;
  double rotation = 0;
  DwgPoint2 insertion, alignment;
};

// VIEW and VPORT records: the view they keep.
struct DwgViewData {
  DwgTableEntry entry;
  double height = 1, width = 1, twist = 0, lens = 50, front = 0, back = 0;
  DwgPoint2 center, lowerLeft, upperRight{1, 1};
  DwgPoint3 target, direction{0, 0, 1};
  std::int16_t viewMode = 0, circleSides = 1000;
  std::uint8_t renderMode = 0;
  bool paperSpace = false;
  std::uint64_t visualStyle = 0;  // 2007 on
};

// The table objects (BLOCK_CONTROL, LAYER_CONTROL, ...): their records in
// table order; the block table adds model and paper space, the linetype
// table (in the same two places) the ByBlock and ByLayer linetypes.
struct DwgControlData {
  std::vector<std::uint64_t> entries;
  std::uint64_t modelSpace = 0, paperSpace = 0;
};

// The fields of a kind far larger than the common ones, kept on the heap so
// that every object's variant stays the size of the common kinds: a drawing
// holds objects by the hundred thousand and these kinds by the handful.
template <class T> class DwgHeapFields {
 public:
  DwgHeapFields() : m_p(std::make_unique<T>()) {}
  DwgHeapFields(const DwgHeapFields& o) : m_p(std::make_unique<T>(*o.m_p)) {}
  DwgHeapFields(DwgHeapFields&&) noexcept = default;
  DwgHeapFields& operator=(const DwgHeapFields& o) {
    m_p = std::make_unique<T>(*o.m_p);
    return *this;
  }
  DwgHeapFields& operator=(DwgHeapFields&&) noexcept = default;
  T& operator*() { return *m_p; }
  const T& operator*() const { return *m_p; }

 private:
  std::unique_ptr<T> m_p;
};

using DwgFieldsVariant =
    std::variant<std::monostate, DwgLine, DwgPointEnt, DwgCircle, DwgEllipse, DwgRay, DwgHeapFields<DwgTextData>, DwgInsertData,
                 DwgVertexData, DwgPolylineData, DwgLwPolyline, DwgFace, DwgShapeData, DwgHeapFields<DwgMTextData>,
                 DwgHeapFields<DwgSplineData>, DwgHeapFields<DwgDimensionData>, DwgHeapFields<DwgBlockHeaderData>, DwgLayerData, DwgLtypeData, DwgStyleData,
                 DwgAppIdData, DwgDictionaryData, DwgHeapFields<DwgLayoutData>, DwgControlData, DwgTableEntry, DwgHeapFields<DwgViewportData>, DwgHeapFields<DwgHatchData>,
                 DwgToleranceData, DwgHeapFields<DwgLeaderData>, DwgImageData, DwgImageDefData,
                 DwgMLineData, DwgHeapFields<DwgMLineStyleData>, DwgHeapFields<DwgViewData>, DwgXRecordData, DwgGroupData,
                 DwgSortEntsData, DwgMeshData, DwgDimStyleData, DwgHeapFields<DwgMLeaderData>, DwgHeapFields<DwgTableData>,
                 DwgDbColorData, DwgModelerData, DwgHeapFields<DwgMLeaderStyleData>, DwgScaleData, DwgDictionaryVarData,
                 DwgRasterVariablesData, DwgWipeoutVariablesData, DwgHeapFields<DwgSpatialFilterData>,
                 DwgHeapFields<DwgTableStyleData>, DwgHeapFields<DwgVisualStyleData>, DwgTextContextData,
                 DwgUnderlayData, DwgUnderlayDefinitionData, DwgDimAssocData, DwgHeapFields<DwgMaterialData>,
                 DwgHeapFields<DwgDetailViewStyleData>, DwgHeapFields<DwgSectionViewStyleData>, DwgBlockTieData, DwgSubentManagerData,
                 DwgEvalGraphData, DwgCellStyleMapData>;

// How each kind is kept in the variant, and access to its fields there.
template <class T> inline constexpr bool kDwgFieldsOnHeap = false;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgTableData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgTableStyleData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgVisualStyleData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgMaterialData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgDetailViewStyleData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgSectionViewStyleData> = true;
// The largest kinds of entities and objects are kept apart too, so that
// every object does not take the room of the largest: a drawing's many
// lines and circles take about half the memory.
template <> inline constexpr bool kDwgFieldsOnHeap<DwgTextData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgDimensionData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgLayoutData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgMLeaderData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgMLeaderStyleData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgMTextData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgHatchData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgSpatialFilterData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgBlockHeaderData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgViewData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgViewportData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgMLineStyleData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgSplineData> = true;
template <> inline constexpr bool kDwgFieldsOnHeap<DwgLeaderData> = true;
template <class T> using DwgFieldsStored = std::conditional_t<kDwgFieldsOnHeap<T>, DwgHeapFields<T>, T>;

// The fields of kind T the variant holds, or null.
template <class T> T* dwgFieldsIf(DwgFieldsVariant& f) {
  auto* p = std::get_if<DwgFieldsStored<T>>(&f);
  if constexpr (kDwgFieldsOnHeap<T>) return p ? &**p : nullptr;
  else return p;
}
template <class T> const T* dwgFieldsIf(const DwgFieldsVariant& f) {
  return dwgFieldsIf<T>(const_cast<DwgFieldsVariant&>(f));
}
// Fresh fields of kind T in the variant.
template <class T> T& dwgFieldsEmplace(DwgFieldsVariant& f) {
  auto& stored = f.emplace<DwgFieldsStored<T>>();
  if constexpr (kDwgFieldsOnHeap<T>) return *stored;
  else return stored;
}

struct DwgObject {
  std::uint16_t type = 0;
  std::string dxfName;  // "LINE", "LAYOUT", ...
  bool isEntity = false;
  std::uint64_t handle = 0, owner = 0, xdict = 0;
  std::vector<std::uint64_t> reactors;
  std::vector<DwgEed> eed;
  DwgEntityCommon ent;
  DwgFieldsVariant fields;
  bool fieldsRead = false;  // false when only the common part could be read
};

// An object whose handle an object earlier in the file has already; it
// comes before the object at `before` in the model's order.
struct DwgDuplicate {
  std::size_t before = 0;
  DwgObject object;
};

// All objects of a file, by handle, and the file facts around them.
struct DwgModel {
  DwgVersion version = DwgVersion::R2000;
  int codePage = 30;
  std::vector<DwgClass> classes;
  std::map<std::uint64_t, DwgObject> objects;
  std::vector<std::uint64_t> order;  // handles in object map order
  std::vector<DwgDuplicate> duplicates;  // objects whose handle another one has, in file order
  std::size_t damaged = 0;           // objects that could not be read at all
  std::vector<std::string> problems; // one line per object read in part or not at all
  std::vector<std::string> integrity; // checksums and sentinels that do not match
  std::uint64_t blockControl = 0, modelSpace = 0, paperSpace = 0;
  DwgHeaderVars header;
  bool hasHeader = false;
  std::uint64_t namedObjects = 0;  // the root dictionary the header names, 0 if none could be read
  // From the 2013 format on: the modeler data of regions, solids and bodies,
  // kept in the data storage section, by the entity's handle.
  std::map<std::uint64_t, std::string> modelerData;
};

// A leader's hook line: the short horizontal line, an arrowhead long, that
// joins a slanted last segment to the text. DWG files keep no hook point
// and no flag saying there is one; a leader has one when its annotation is
// an MTEXT tied to it (the text lists the leader among its reactors, as
// AutoCAD's files do for an associated annotation) and its last segment is
// more than 15 degrees off the horizontal direction.
bool dwgLeaderEndsSlanted(const DwgLeaderData& d);
bool dwgLeaderHasHookLine(const DwgObject& leader, const DwgLeaderData& d, const DwgObject* annotation);

// Anonymous block names are stored without their number ("*D", "*U") and
// every layout block as "*Paper_Space"; this gives them the unique names a
// drawing database needs (and DXF files show): the anonymous prefix followed
// by the block's position in the block table, and "*Paper_Space0", "1", ...
// for the blocks of the layouts that are not current.
void dwgNameBlocks(DwgModel& model);

// Reads the common entity data from the entity mode on, with its handle
// references: what follows the graphics of every entity, and what an
// entity embedded in another (the MTEXT of a multi-line attribute) stores.
void dwgReadEntityFromMode(DwgObjectStreams& s, DwgObject& o);

// A lean reading (for building a database) keeps the entities out of the
// model: it notes where each one's bytes are and what the building needs
// before it reads the entity whole, and keeps the objects section for that.
// Block markers (BLOCK, ENDBLK) and entities whose handle another object
// has already are kept whole in the model as before.
struct DwgEntityRef {
  std::uint64_t handle = 0, owner = 0;
  std::uint64_t next = 0;    // R13-R2000 entity chain
  std::uint32_t offset = 0;  // in the objects section (entities further on are kept whole)
  std::uint16_t type = 0;
  std::uint8_t entMode = 0;
  bool noLinks = true;
};

struct DwgLeanEntities {
  std::vector<DwgEntityRef> refs;  // in file order; their handles are in the model's order too
  std::string objectsStorage;      // the objects section when the container holds it apart
  std::string_view objects;        // the objects section (before 2004: the file itself)
};

// Reads every object of the file. With `tolerant`, objects that fail are
// counted in `damaged` and skipped; otherwise the first failure throws.
// With `lean`, entities are noted there instead of read whole (their fields
// unread, so damage in them is neither counted nor described).
DwgModel dwgReadModel(std::string_view file, bool tolerant, DwgLeanEntities* lean = nullptr);

// An entity that a lean reading noted, read whole; damage of its fields
// leaves them empty.
DwgObject dwgReadLeanEntity(const DwgModel& model, const DwgLeanEntities& lean, const DwgEntityRef& ref);
// clang-format on
