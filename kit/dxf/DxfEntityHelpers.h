// Helpers of the entity readers: the entity's own groups, points from
// coordinate groups, a cursor for counted structures. Normals and object
// coordinates go through the functions of OdGeOcs.h, which the DWG reader
// shares.
#pragma once
#include "DxfReaderContext.h"
#include "OdDbReadValues.h"
#include "OdGeOcs.h"

#include <algorithm>
#include <cmath>

namespace dxf {

// The groups of the entity's own part: from the first subclass marker
// after "AcDbEntity" (or from the start in files without markers) up to the
// extended data.
struct Body {
  const DxfGroup* first;
  const DxfGroup* last;
  const DxfGroup* begin() const { return first; }
  const DxfGroup* end() const { return last; }
};

inline Body body(const DxfReaderContext& ctx) {
  const std::vector<DxfGroup>& gs = ctx.groups;
  const DxfGroup* b = gs.data();
  const DxfGroup* e = gs.data() + gs.size();
  const DxfGroup* x = std::find_if(b, e, [](const DxfGroup& g) { return g.code >= 1000; });
  const DxfGroup* m = std::find_if(b, x, [](const DxfGroup& g) { return g.code == 100 && g.text != "AcDbEntity"; });
  bool anyMarker = std::any_of(b, x, [](const DxfGroup& g) { return g.code == 100; });
  return Body{anyMarker ? m : b, x};
}

// Sets one coordinate of a point from groups c, c+10, c+20.
inline bool coord(DxfReaderContext& ctx, const DxfGroup& g, int c, OdGePoint3d& p) {
  if (g.code == c) p.x = ctx.real(g);
  else if (g.code == c + 10) p.y = ctx.real(g);
  else if (g.code == c + 20) p.z = ctx.real(g);
  else return false;
  return true;
}
inline bool coord(DxfReaderContext& ctx, const DxfGroup& g, int c, OdGeVector3d& v) {
  if (g.code == c) v.x = ctx.real(g);
  else if (g.code == c + 10) v.y = ctx.real(g);
  else if (g.code == c + 20) v.z = ctx.real(g);
  else return false;
  return true;
}

// A cursor over the body for structures that are counted (hatch loops,
// multiline vertices, mesh lists).
class Cursor {
 public:
  Cursor(DxfReaderContext& ctx, Body b) : m_ctx(ctx), m_p(b.first), m_end(b.last) {}
  bool done() const { return m_p >= m_end; }
  const DxfGroup* peek() const { return done() ? nullptr : m_p; }
  bool at(int code) const { return !done() && m_p->code == code; }
  const DxfGroup& take() { return *m_p++; }
  // The value of the next group when it has the code.
  bool real(int code, double& v) {
    if (!at(code)) return false;
    v = m_ctx.real(take());
    return true;
  }
  bool integer(int code, OdInt64& v) {
    if (!at(code)) return false;
    v = m_ctx.integer(take());
    return true;
  }
  OdInt64 count(int code) {
    OdInt64 n = 0;
    if (!integer(code, n)) return 0;
    return n < 0 ? 0 : n;
  }
  bool point2(int code, OdGePoint2d& p) {
    if (!at(code)) return false;
    p.x = m_ctx.real(take());
    if (at(code + 10)) p.y = m_ctx.real(take());
    if (at(code + 20)) take();
    return true;
  }
  bool point3(int code, OdGePoint3d& p) {
    if (!at(code)) return false;
    p.x = m_ctx.real(take());
    if (at(code + 10)) p.y = m_ctx.real(take());
    if (at(code + 20)) p.z = m_ctx.real(take());
    return true;
  }
  void skipTo(int code) {
    while (!done() && m_p->code != code) ++m_p;
  }

 private:
  DxfReaderContext& m_ctx;
  const DxfGroup* m_p;
  const DxfGroup* m_end;
};

}  // namespace dxf
