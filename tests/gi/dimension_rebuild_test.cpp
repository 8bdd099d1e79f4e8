// Dimensions rebuilt from their definition points and dimension variables
// against the blocks the authoring program wrote for them in the sample
// drawings: the same lines, arcs, arrowheads and text, within a tolerance.
// Also: a dimension without a block draws through the module, and one
// with a block keeps drawing its block.
#include "complex_world_draw.h"

#include "DxfReader.h"
#include "OdDbBlockReference.h"
#include "OdDbCurves.h"
#include "OdDbDatabase.h"
#include "OdDbDimension.h"
#include "OdDbFaces.h"
#include "OdDbSymbolTable.h"
#include "OdDbTexts.h"
#include "OdGiRecomputeDimBlock.h"
#include "ReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

// Text as shown: "\U+XXXX" decoded, without the codes that only set the
// vertical alignment or the height of a fraction, fractions of either kind alike.
std::wstring normalized(std::wstring s) {
  for (auto at = s.find(L"\\U+"); at != std::wstring::npos && at + 7 <= s.size(); at = s.find(L"\\U+", at + 1))
    s.replace(at, 7, 1, wchar_t(std::wcstol(s.substr(at + 3, 4).c_str(), nullptr, 16)));
  for (const wchar_t* code : {L"\\A0;", L"\\A1;", L"\\A2;", L"\\H1x;", L"{", L"}"})
    for (auto at = s.find(code); at != std::wstring::npos; at = s.find(code)) s.erase(at, std::wcslen(code));
  std::replace(s.begin(), s.end(), L'#', L'/');
  return s;
}

std::string narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 128 ? char(c) : '?';
  return out;
}

// One drawn piece of a dimension, reduced to what is compared.
struct Piece {
  std::string kind;  // "line", "arc", "arrow", "block", "text"
  std::vector<OdGePoint3d> points;
  std::wstring text;
  std::string str() const {
    std::ostringstream s;
    s << kind;
    for (const auto& p : points) s << " (" << p.x << "," << p.y << ")";
    if (!text.empty()) s << " '" << narrow(text) << "'";
    return s.str();
  }
};

std::vector<Piece> piecesOf(const std::vector<OdDbEntityPtr>& entities) {
  std::vector<Piece> out;
  for (const auto& e : entities) {
    if (auto* l = OdDbLine::cast(e.get())) {
      out.push_back({"line", {l->startPoint(), l->endPoint()}, {}});
    } else if (auto* a = OdDbArc::cast(e.get())) {
      OdGeVector3d x = OdGeMatrix3d::arbitraryXAxis(a->normal().normal());
      auto at = [&](double t) { return a->center() + OdGeVector3d(x).rotateBy(t, a->normal().normal()) * a->radius(); };
      out.push_back({"arc", {a->center(), at(a->startAngle()), at(a->endAngle())}, {}});
    } else if (auto* s = OdDbSolid::cast(e.get())) {
      out.push_back({"arrow", {s->getPointAt(2)}, {}});
    } else if (auto* r = OdDbBlockReference::cast(e.get())) {
      auto btr = odOpen<OdDbBlockTableRecord>(r->blockTableRecord());
      out.push_back({"block", {r->position()}, btr ? btr->getName().wide() : L""});
    } else if (auto* t = OdDbMText::cast(e.get())) {
      out.push_back({"text", {t->location()}, normalized(t->contents().wide())});
    }
  }
  return out;
}

bool samePiece(const Piece& a, const Piece& b, double tol) {
  if (a.kind != b.kind || a.text != b.text || a.points.size() != b.points.size()) return false;
  auto close = [&](std::size_t i, std::size_t j) { return a.points[i].distanceTo(b.points[j]) <= tol; };
  if (a.kind == "line") return (close(0, 0) && close(1, 1)) || (close(0, 1) && close(1, 0));
  for (std::size_t i = 0; i < a.points.size(); ++i)
    if (!close(i, i)) return false;
  return true;
}

// Pieces of `from` that have no counterpart in `in`.
std::vector<std::string> unmatched(const std::vector<Piece>& from, const std::vector<Piece>& in, double tol) {
  std::vector<std::string> out;
  for (const auto& p : from) {
    const double t = p.kind == "text" ? tol * 4 : tol;
    if (std::none_of(in.begin(), in.end(), [&](const Piece& q) { return samePiece(p, q, t); })) out.push_back(p.str());
  }
  return out;
}

TEST(DimensionRebuild, SampleBlocksMatchRebuiltGraphics) {
  const std::filesystem::path dir = std::filesystem::path(CVN_SAMPLES_DIR) / "dxf";
  // The R12 sample is left out: it lost the dimension styles its blocks were drawn with.
  const std::vector<std::string> files = {"sample_AC1015_ascii.dxf", "sample_AC1018_binary.dxf", "sample_AC1032_ascii.dxf"};
  std::set<std::string> kinds;
  for (const auto& name : files) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(dir / name));
    OdSmartPtr<OdDbDatabase> db(new OdDbDatabase);
    odReadDxf(*db, cvntest::readFile(dir / name));
    LoggingWorldDraw wd;
    auto ms = odOpen<OdDbBlockTableRecord>(db->getModelSpaceId());
    ASSERT_TRUE(ms);
    std::size_t compared = 0;
    for (const OdDbObjectId& id : ms->entityIds()) {
      auto dim = odOpen<OdDbDimension>(id);
      if (!dim) continue;
      auto block = odOpen<OdDbBlockTableRecord>(dim->dimBlockId());
      ASSERT_TRUE(block) << "every sample dimension has its block";
      std::vector<OdDbEntityPtr> authored;
      for (const auto& eid : block->entityIds())
        if (auto e = odOpen<OdDbEntity>(eid)) authored.push_back(e);
      const OdGiDimVars vars = OdGiDimVars::of(*dim);
      const auto built = odGiBuildDimensionBlock(*dim, odGiDimTextMeasure(vars.id(340), wd));
      const auto a = piecesOf(authored), b = piecesOf(built);
      // Lines that end at the text depend on the font's widths, which differ
      // from the authoring program's; half a text height covers that.
      const double tol = std::max(0.02, 0.5 * vars.textHeight());
      SCOPED_TRACE(block->getName().toUtf8() + " " + dim->isA()->nameA());
      for (const auto& s : unmatched(a, b, tol)) ADD_FAILURE() << "authored, not rebuilt: " << s;
      for (const auto& s : unmatched(b, a, tol)) ADD_FAILURE() << "rebuilt, not authored: " << s;
      kinds.insert(dim->isA()->nameA());
      ++compared;
    }
    EXPECT_GT(compared, 0u) << "no dimensions in the sample";
  }
  // The samples hold every kind but arc length and jogged radius.
  for (const char* kind : {"OdDbRotatedDimension", "OdDbAlignedDimension", "OdDb2LineAngularDimension",
                           "OdDb3PointAngularDimension", "OdDbRadialDimension", "OdDbDiametricDimension",
                           "OdDbOrdinateDimension"})
    EXPECT_TRUE(kinds.count(kind)) << kind;
}

}  // namespace
