// Objects a DXF drawing keeps as proxies (their DXF name and groups) whose
// kinds a DWG file stores with fields: groups, draw-order tables, colour
// book colours, multileader styles, annotation scales, dictionary variables,
// the image and wipeout display settings, the clip boundaries of block
// references, the ties of dimensions to what they measure, underlays
// (entities) with their definitions, visual styles, and detail and section
// view styles. One table row per kind gives the two ways: the proxy's
// groups to the fields when writing, and the fields back to groups when a
// DWG file is read, so that both formats give the drawing the same objects. Materials, which the drawing database keeps
// with their groups, are read and written the same way (at the end).
#include "DwgBuilder.h"
#include "DwgModelFromDbParts.h"
#include "DwgFields.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <numbers>
#include <string_view>

namespace {

std::string hexOf(std::uint64_t h) { return OdDbHandle(h).ascii().toUtf8(); }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The groups of a proxy's own part (those after its first subclass marker),
// read into fields. A required group that is missing, or any group whose
// value does not parse or does not fit its field, makes the groups unfit.
class ProxyGroups {
 public:
  // The groups after the subclass marker `subclass`, or after the first
  // marker when it is null.
  ProxyGroups(const DwgModelMaker& m, const std::vector<OdDbDxfGroup>& all, const char* subclass = nullptr) : m_m(m) {
    auto marker = std::find_if(all.begin(), all.end(), [subclass](const OdDbDxfGroup& g) {
      return g.code == 100 && (!subclass || trimmed(g.value) == subclass);
    });
    if (marker == all.end()) {
      m_ok = false;
      return;
    }
    m_groups.assign(marker + 1, all.end());
  }

  bool ok() const { return m_ok; }
  void fail() { m_ok = false; }
  const std::vector<OdDbDxfGroup>& all() const { return m_groups; }

  const OdDbDxfGroup* find(int code) const {
    for (const OdDbDxfGroup& g : m_groups)
      if (g.code == code) return &g;
    return nullptr;
  }

  template <class T> void integer(int code, T& v, bool required = true) {
    const OdDbDxfGroup* g = find(code);
    if (!g) {
      if (required) fail();
      return;
    }
    if (!parseInteger(g->value, v)) fail();
  }
  void flag(int code, bool& v, bool required = true) {
    int i = v ? 1 : 0;
    integer(code, i, required);
    v = i != 0;
  }
  void real(int code, double& v, bool required = true) {
    const OdDbDxfGroup* g = find(code);
    if (!g) {
      if (required) fail();
      return;
    }
    if (!parseReal(g->value, v)) fail();
  }
  void text(int code, std::wstring& v, bool required = true) {
    const OdDbDxfGroup* g = find(code);
    if (!g) {
      if (required) fail();
      return;
    }
    v = OdString::decodeUtf8(g->value);
  }
  // A colour kept as its 32-bit value: the method in the top byte, then the
  // index or the true colour.
  void color(int code, DwgColor& c, bool required = true) {
    std::int32_t raw = 0;
    const bool present = find(code) != nullptr;
    integer(code, raw, required);
    if (present && m_ok) c = colorOfValue(raw);
  }
  // A reference to an object the file holds; one the file does not hold is
  // left empty, or makes the groups unfit when `required`.
  void handle(int code, std::uint64_t& h, bool required = false) {
    const OdDbDxfGroup* g = find(code);
    h = 0;
    if (!g) {
      if (required) fail();
      return;
    }
    std::uint64_t v = 0;
    if (!parseHandle(g->value, v)) {
      fail();
      return;
    }
    if (m_m.written(v)) h = v;
    else if (required) fail();
  }
  bool written(std::uint64_t h) const { return m_m.written(h); }
  DwgVersion version() const { return m_m.version(); }
  // The object the groups are of, for fields that come from its place in
  // the drawing.
  void setObject(const OdDbObject* o) { m_object = o; }
  // The block whose extension dictionary holds the object; zero when the
  // object is held elsewhere.
  std::uint64_t blockOfDictionary() const {
    auto owner = m_object ? odOpen<OdDbDictionary>(m_object->ownerId()) : OdDbDictionaryPtr();
    auto block = owner ? odOpen<OdDbBlockTableRecord>(owner->ownerId()) : OdDbBlockTableRecordPtr();
    return block && block->extensionDictionary() == owner->objectId() ? m_m.h(block->objectId()) : 0;
  }
  // The text style of a name; zero when the drawing has none of it.
  std::uint64_t textStyle(const std::string& name) const {
    auto table = odOpen<OdDbSymbolTable>(m_m.db().getTextStyleTableId());
    return table ? m_m.h(table->getAt(OdString::decodeUtf8(name))) : 0;
  }
  // A reference to an object that is written after this one (so not known
  // to be written yet): it must be there and not null.
  void laterHandle(int code, std::uint64_t& h) {
    const OdDbDxfGroup* g = find(code);
    if (!g || !parseHandle(g->value, h) || h == 0) fail();
  }

  static bool parseHandle(std::string_view s, std::uint64_t& v) {
    s = trimmed(s);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
  }

  static DwgColor colorOfValue(std::int32_t raw) {
    DwgColor c;
    c.rgb = std::uint32_t(raw);
    c.applyMethod();
    if (c.hasRgb) {
      c.rgb &= 0xFFFFFF;
      c.index = 7;  // what files without true colours show
    } else {
      c.rgb = 0;
    }
    return c;
  }

 public:
  template <class T> static bool parseInteger(std::string_view s, T& v) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long x = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
    // Colour values and the like are written signed or unsigned.
    if constexpr (std::is_same_v<T, std::int32_t>)
      if (x > std::numeric_limits<std::int32_t>::max() && x <= std::numeric_limits<std::uint32_t>::max())
        x -= 0x100000000LL;
    if (x < std::numeric_limits<T>::min() || x > std::numeric_limits<T>::max()) return false;
    v = T(x);
    return true;
  }
  static bool parseReal(std::string_view s, double& v) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double x = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
    if (!std::isfinite(x) || std::fabs(x) > 1e300) return false;
    v = x;
    return true;
  }

 private:
  const DwgModelMaker& m_m;
  const OdDbObject* m_object = nullptr;
  std::vector<OdDbDxfGroup> m_groups;
  bool m_ok = true;
};

// The groups of a kind whose groups come in a fixed order, taken one after
// another (subclass markers passed over); each takes the next group, which
// must have the code and a value that fits.
class GroupCursor {
 public:
  explicit GroupCursor(const ProxyGroups& g) : m_g(g.all()) {}
  bool done() {
    skipMarkers();
    return m_at == m_g.size();
  }
  template <class T> bool integer(int code, T& v) {
    const OdDbDxfGroup* g = next(code);
    return g && ProxyGroups::parseInteger(g->value, v);
  }
  bool real(int code, double& v) {
    const OdDbDxfGroup* g = next(code);
    return g && ProxyGroups::parseReal(g->value, v);
  }
  bool point(int code, DwgPoint3& p) { return real(code, p.x) && real(code + 10, p.y) && real(code + 20, p.z); }
  bool text(int code, std::wstring& v) {
    const OdDbDxfGroup* g = next(code);
    if (g) v = OdString::decodeUtf8(g->value);
    return g != nullptr;
  }
  bool handle(int code, std::uint64_t& h) {
    const OdDbDxfGroup* g = next(code);
    return g && ProxyGroups::parseHandle(g->value, h);
  }
  // Whether the next group has the code (it is not taken).
  bool at(int code) {
    skipMarkers();
    return m_at < m_g.size() && m_g[m_at].code == code;
  }

 private:
  void skipMarkers() {
    while (m_at < m_g.size() && m_g[m_at].code == 100) ++m_at;
  }
  const OdDbDxfGroup* next(int code) {
    skipMarkers();
    if (m_at == m_g.size() || m_g[m_at].code != code) return nullptr;
    return &m_g[m_at++];
  }
  const std::vector<OdDbDxfGroup>& m_g;
  std::size_t m_at = 0;
};

std::int32_t colorValue(const DwgColor& c) {
  if (c.hasRgb) return std::int32_t(0xC2000000u | (c.rgb & 0xFFFFFF));
  if (c.index == 256) return std::int32_t(0xC0000000u);
  if (c.index == 0) return std::int32_t(0xC1000000u);
  return std::int32_t(0xC3000000u | std::uint32_t(c.index & 0xFF));
}

// Groups written back, numbers in the C locale's form.
class GroupsOut {
 public:
  explicit GroupsOut(std::vector<OdDbDxfGroup>& g, const DwgBuilder* b = nullptr) : m_g(g), m_b(b) {}
  void integer(int code, long long v) { m_g.push_back({OdInt16(code), std::to_string(v)}); }
  void real(int code, double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v + 0.0);
    m_g.push_back({OdInt16(code), std::string(buf, ec == std::errc() ? end : buf)});
  }
  void text(int code, const std::wstring& v) { m_g.push_back({OdInt16(code), OdString::encodeUtf8(v)}); }
  void handle(int code, std::uint64_t h) { m_g.push_back({OdInt16(code), hexOf(h)}); }
  void color(int code, const DwgColor& c) { integer(code, colorValue(c)); }
  void point(int code, const DwgPoint3& p) {
    real(code, p.x);
    real(code + 10, p.y);
    real(code + 20, p.z);
  }

  // The name of a text style the file holds, for groups that name it.
  std::wstring styleName(std::uint64_t h) const {
    const DwgObject* o = m_b ? m_b->find(h) : nullptr;
    const auto* style = o ? std::get_if<DwgStyleData>(&o->fields) : nullptr;
    return style ? style->entry.name : std::wstring(L"Standard");
  }

 private:
  std::vector<OdDbDxfGroup>& m_g;
  const DwgBuilder* m_b;
};

// ---- the kinds ----

void groupFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgGroupData& d = f.emplace<DwgGroupData>();
  g.text(300, d.description, false);
  g.integer(70, d.unnamed);
  g.integer(71, d.selectable);
  // Members the file does not hold (kinds not written) are left out.
  for (const OdDbDxfGroup& x : g.all()) {
    if (x.code != 340) continue;
    std::uint64_t h = 0;
    if (!ProxyGroups::parseHandle(x.value, h)) return g.fail();
    if (g.written(h)) d.entities.push_back(h);
  }
}

void sortEntsFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgSortEntsData& d = f.emplace<DwgSortEntsData>();
  g.handle(330, d.block, true);
  // Pairs of an entity (331) and the handle it sorts by (5).
  const auto& all = g.all();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].code != 331) continue;
    std::uint64_t entity = 0, sort = 0;
    if (i + 1 >= all.size() || all[i + 1].code != 5 || !ProxyGroups::parseHandle(all[i].value, entity) ||
        !ProxyGroups::parseHandle(all[i + 1].value, sort))
      return g.fail();
    if (!g.written(entity)) continue;
    d.entities.push_back(entity);
    d.sortHandles.push_back(sort);
  }
}

void dbColorFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgColor& c = f.emplace<DwgDbColorData>().color;
  // DXF files of 2000 give no colour at all: such a colour is kept as by
  // layer, which is what a colour object holds before it is set.
  g.integer(62, c.index, false);
  if (c.index < 0 || c.index > 256) g.fail();
  if (g.find(420)) {
    std::int32_t rgb = 0;
    g.integer(420, rgb);
    c.hasRgb = true;
    c.rgb = std::uint32_t(rgb) & 0xFFFFFF;
  }
  // The book and colour names, joined by a dollar sign.
  std::wstring names;
  g.text(430, names, false);
  if (const std::size_t dollar = names.find(L'$'); dollar != std::wstring::npos) {
    c.book = names.substr(0, dollar);
    c.name = names.substr(dollar + 1);
  } else {
    c.name = names;
  }
}

void mleaderStyleFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgMLeaderStyleData& d = dwgFieldsEmplace<DwgMLeaderStyleData>(f);
  g.integer(179, d.version, false);
  g.integer(170, d.contentType);
  g.integer(171, d.mleaderOrder);
  g.integer(172, d.leaderOrder);
  g.integer(90, d.maxPoints);
  g.real(40, d.firstAngle);
  g.real(41, d.secondAngle);
  g.integer(173, d.leaderType);
  g.color(91, d.lineColor);
  g.handle(340, d.lineType);
  g.integer(92, d.lineWeight);
  g.flag(290, d.landing);
  g.real(42, d.landingGap);
  g.flag(291, d.dogleg);
  g.real(43, d.landingDistance);
  g.text(3, d.description, false);
  g.handle(341, d.arrow);
  g.real(44, d.arrowSize);
  g.text(300, d.defaultText, false);
  g.handle(342, d.textStyle, true);
  g.integer(174, d.leftAttach);
  g.integer(178, d.rightAttach);
  g.integer(175, d.textAngleType);
  g.integer(176, d.textAlignType);
  g.color(93, d.textColor);
  g.real(45, d.textHeight);
  g.flag(292, d.textFrame);
  g.flag(297, d.alignLeft, false);
  g.real(46, d.alignSpace);
  g.handle(343, d.block);
  g.color(94, d.blockColor);
  g.real(47, d.blockScale.x);
  g.real(49, d.blockScale.y);
  g.real(140, d.blockScale.z);
  g.flag(293, d.blockScaleOn);
  g.real(141, d.blockRotation);
  g.flag(294, d.blockRotationOn);
  g.integer(177, d.blockConnection);
  g.real(142, d.scale);
  g.flag(295, d.changed);
  g.flag(296, d.annotative);
  g.real(143, d.breakSize);
  g.integer(271, d.attachDir, false);
  g.integer(272, d.bottomAttach, false);
  g.integer(273, d.topAttach, false);
  g.flag(298, d.textExtended, false);
}

void mleaderStyleGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion v) {
  const auto* fields = dwgFieldsIf<DwgMLeaderStyleData>(f);
  if (!fields) throw std::bad_variant_access();
  const auto& d = *fields;
  if (v >= DwgVersion::R2010) out.integer(179, d.version);
  out.integer(170, d.contentType);
  out.integer(171, d.mleaderOrder);
  out.integer(172, d.leaderOrder);
  out.integer(90, d.maxPoints);
  out.real(40, d.firstAngle);
  out.real(41, d.secondAngle);
  out.integer(173, d.leaderType);
  out.color(91, d.lineColor);
  if (d.lineType) out.handle(340, d.lineType);
  out.integer(92, d.lineWeight);
  out.integer(290, d.landing);
  out.real(42, d.landingGap);
  out.integer(291, d.dogleg);
  out.real(43, d.landingDistance);
  out.text(3, d.description);
  if (d.arrow) out.handle(341, d.arrow);
  out.real(44, d.arrowSize);
  out.text(300, d.defaultText);
  if (d.textStyle) out.handle(342, d.textStyle);
  out.integer(174, d.leftAttach);
  out.integer(178, d.rightAttach);
  out.integer(175, d.textAngleType);
  out.integer(176, d.textAlignType);
  out.color(93, d.textColor);
  out.real(45, d.textHeight);
  out.integer(292, d.textFrame);
  out.integer(297, d.alignLeft);
  out.real(46, d.alignSpace);
  if (d.block) out.handle(343, d.block);
  out.color(94, d.blockColor);
  out.real(47, d.blockScale.x);
  out.real(49, d.blockScale.y);
  out.real(140, d.blockScale.z);
  out.integer(293, d.blockScaleOn);
  out.real(141, d.blockRotation);
  out.integer(294, d.blockRotationOn);
  out.integer(177, d.blockConnection);
  out.real(142, d.scale);
  out.integer(295, d.changed);
  out.integer(296, d.annotative);
  out.real(143, d.breakSize);
  if (v >= DwgVersion::R2010) {
    out.integer(271, d.attachDir);
    out.integer(272, d.bottomAttach);
    out.integer(273, d.topAttach);
  }
  if (v >= DwgVersion::R2013) out.integer(298, d.textExtended);
}

void scaleFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgScaleData& d = f.emplace<DwgScaleData>();
  g.integer(70, d.flags, false);
  g.text(300, d.name);
  g.real(140, d.paperUnits);
  g.real(141, d.drawingUnits);
  g.flag(290, d.unitScale, false);
}

void scaleGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const auto& d = std::get<DwgScaleData>(f);
  out.integer(70, d.flags);
  out.text(300, d.name);
  out.real(140, d.paperUnits);
  out.real(141, d.drawingUnits);
  out.integer(290, d.unitScale);
}

void dictionaryVarFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgDictionaryVarData& d = f.emplace<DwgDictionaryVarData>();
  g.integer(280, d.schema, false);
  g.text(1, d.value);
}

void dictionaryVarGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const auto& d = std::get<DwgDictionaryVarData>(f);
  out.integer(280, d.schema);
  out.text(1, d.value);
}

void rasterVariablesFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgRasterVariablesData& d = f.emplace<DwgRasterVariablesData>();
  g.integer(90, d.version, false);
  g.integer(70, d.frame);
  g.integer(71, d.quality);
  g.integer(72, d.units);
}

void rasterVariablesGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const auto& d = std::get<DwgRasterVariablesData>(f);
  out.integer(90, d.version);
  out.integer(70, d.frame);
  out.integer(71, d.quality);
  out.integer(72, d.units);
}

void wipeoutVariablesFields(ProxyGroups& g, DwgFieldsVariant& f) {
  g.integer(70, f.emplace<DwgWipeoutVariablesData>().frame);
}

void wipeoutVariablesGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  out.integer(70, std::get<DwgWipeoutVariablesData>(f).frame);
}

void spatialFilterFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgSpatialFilterData& d = dwgFieldsEmplace<DwgSpatialFilterData>(f);
  GroupCursor c(g);
  std::int16_t n = 0;
  if (!c.integer(70, n) || n < 0) return g.fail();
  for (int i = 0; i < n; ++i) {
    DwgPoint2& p = d.points.emplace_back();
    if (!c.real(10, p.x) || !c.real(20, p.y)) return g.fail();
  }
  if (!c.point(210, d.normal) || !c.point(11, d.origin) || !c.integer(71, d.display) || !c.integer(72, d.frontClip))
    return g.fail();
  if (d.frontClip && !c.real(40, d.front)) return g.fail();
  if (!c.integer(73, d.backClip)) return g.fail();
  if (d.backClip && !c.real(41, d.back)) return g.fail();
  for (double& v : d.inverse)
    if (!c.real(40, v)) return g.fail();
  for (double& v : d.clip)
    if (!c.real(40, v)) return g.fail();
  if (!c.done()) g.fail();
}

void spatialFilterGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const auto& d = *dwgFieldsIf<DwgSpatialFilterData>(f);
  out.text(100, L"AcDbSpatialFilter");
  out.integer(70, std::int64_t(d.points.size()));
  for (const DwgPoint2& p : d.points) {
    out.real(10, p.x);
    out.real(20, p.y);
  }
  out.point(210, d.normal);
  out.point(11, d.origin);
  out.integer(71, d.display);
  out.integer(72, d.frontClip);
  if (d.frontClip) out.real(40, d.front);
  out.integer(73, d.backClip);
  if (d.backClip) out.real(41, d.back);
  for (double v : d.inverse) out.real(40, v);
  for (double v : d.clip) out.real(40, v);
}

void dbColorGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const DwgColor& c = std::get<DwgDbColorData>(f).color;
  out.integer(62, c.index);
  if (c.hasRgb) out.integer(420, std::int32_t(c.rgb & 0xFFFFFF));
  if (!c.name.empty() || !c.book.empty()) out.text(430, c.book + L"$" + c.name);
}

// VISUALSTYLE groups come in three layouts. Files before 2010 name each of
// the first 28 properties by a code of its own, with a colour index 62 that
// no field holds, then the edge style apply value, the internal flag and a
// real of 2007 files; 2010 files put the layout and the internal flag first
// and give each property its flag (176); from 2013 on the properties are
// counted (70) and each is a value of its kind (90, 40, 62 with 420, 290 or
// 1) with its flag. The DXF of those files says 3 for the layout their DWG
// stores as 2. A colour is an index, and a true colour's value after it.

constexpr int kVisualStyleCodes[28] = {71, 72, 73, 90, 40, 41, 63, 74, 91,  64,  65,  75, 175, 42,
                                       92, 66, 43, 76, 77, 78, 67, 79, 170, 171, 290, 93, 44,  173};
constexpr int kVisualStyleOldProperties = 28;

int visualStyleCode(std::size_t i, bool typed) {
  if (!typed) return kVisualStyleCodes[i];
  switch (kDwgVisualStyleLayout[i].kind) {
    case 'L': return 90;
    case 'D': return 40;
    case 'M': return 62;
    case 'B': return 290;
    default: return 1;
  }
}

// The properties 2013 adds, as AutoCAD's own styles have them, for styles
// from older layouts.
void visualStyleDefaults(DwgVisualStyleData& d) {
  auto& v = d.values;
  const std::int32_t flags[9] = {0, 1, 1, 0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 9; ++i) v[28 + i].integer = flags[i];
  for (std::size_t i : {37, 42, 46, 47, 48, 50}) v[i].integer = 50;
  v[39].real = v[52].real = v[56].real = v[57].real = 1;
  v[43].integer = 3;
  v[53].integer = 2;
  v[41].color.hasRgb = v[44].color.hasRgb = true;
  v[41].color.rgb = 0;
  v[44].color.rgb = 0x0000FF;
  v[41].color.index = v[44].color.index = 0;
  v[51].color.index = 0;
  v[51].color.rgb = 0xC0000000u;
  v[51].flag = v[52].flag = 0;
  v[54].text = L"strokes_ogs.tif";
}

// A colour given in groups as an index and, when there is one, a true
// colour. Files before 2004 keep the index only; later ones carry the
// method in the value.
DwgColor colorFromGroups(std::int16_t index, bool hasTrue, std::int32_t rgb, DwgVersion v) {
  DwgColor c;
  if (v <= DwgVersion::R2000) {
    c.index = index;
    return c;
  }
  c.index = 0;
  if (hasTrue) {
    c.hasRgb = true;
    c.rgb = std::uint32_t(rgb) & 0xFFFFFF;
  } else {
    c.rgb = index == 256   ? 0xC0000000u
            : index == 0   ? 0xC1000000u
            : index == 257 ? 0xC8000000u
                           : 0xC3000000u | std::uint32_t(index);
  }
  return c;
}

// The groups of a kind whose groups come in a fixed order, one after
// another, subclass markers passed over.
class GroupsInOrder {
 public:
  GroupsInOrder(ProxyGroups& g, DwgVersion v) : m_g(g), m_v(v) {}
  const OdDbDxfGroup* next(int code) {
    while (m_at < m_g.all().size() && m_g.all()[m_at].code == 100) ++m_at;
    if (m_at == m_g.all().size() || m_g.all()[m_at].code != code) return nullptr;
    return &m_g.all()[m_at++];
  }
  bool done() { return !next(-1) && m_at == m_g.all().size(); }
  template <class T> bool integer(int code, T& v) {
    const OdDbDxfGroup* x = next(code);
    return x && ProxyGroups::parseInteger(x->value, v);
  }
  bool real(int code, double& v) {
    const OdDbDxfGroup* x = next(code);
    return x && ProxyGroups::parseReal(x->value, v);
  }
  bool text(int code, std::wstring& v) {
    const OdDbDxfGroup* x = next(code);
    if (x) v = OdString::decodeUtf8(x->value);
    return x != nullptr;
  }
  // A reference to an object the file holds.
  bool handle(int code, std::uint64_t& h) {
    const OdDbDxfGroup* x = next(code);
    return x && ProxyGroups::parseHandle(x->value, h) && m_g.written(h);
  }
  // An index, then the true colour group when there is one.
  bool color(int code, int trueCode, DwgColor& c) {
    std::int16_t index = 0;
    if (!integer(code, index) || index < 0 || index > 257) return false;
    std::int32_t rgb = 0;
    const bool hasTrue = m_at < m_g.all().size() && m_g.all()[m_at].code == trueCode;
    if (hasTrue && !integer(trueCode, rgb)) return false;
    c = colorFromGroups(index, hasTrue, rgb, m_v);
    return true;
  }
  // One property's value, by its kind.
  bool value(std::size_t i, bool typed, DwgVisualStyleValue& v) {
    const int code = visualStyleCode(i, typed);
    switch (kDwgVisualStyleLayout[i].kind) {
      case 'D': return real(code, v.real);
      case 'M': return color(code, typed ? 420 : code + 358, v.color);
      case 'T': return text(code, v.text);
      default: return integer(code, v.integer);
    }
  }

 private:
  ProxyGroups& m_g;
  DwgVersion m_v;
  std::size_t m_at = 0;
};

// Whether a value fits the field the written version stores it in.
bool visualStyleValueFits(const DwgVisualStyleValue& v, char how) {
  switch (how) {
    case 'S':
      return v.integer >= std::numeric_limits<std::int16_t>::min() &&
             v.integer <= std::numeric_limits<std::int16_t>::max();
    case 'C': return v.integer >= 0 && v.integer <= 255;
    case 'B': return v.integer == 0 || v.integer == 1;
    case 'I': return v.real == std::floor(v.real) && std::fabs(v.real) <= 2147483647.0;
    default: return true;
  }
}

void visualStyleFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgVisualStyleData& d = dwgFieldsEmplace<DwgVisualStyleData>(f);
  visualStyleDefaults(d);
  GroupsInOrder c(g, g.version());
  if (!c.text(2, d.description) || !c.integer(70, d.type)) return g.fail();
  std::int16_t layout = 0;
  if (!g.find(177)) {
    // Before 2010: each property once, by its code.
    for (std::size_t i = 0; i < kVisualStyleOldProperties; ++i) {
      if (i == 6) c.next(62);  // the index no field holds
      if (!c.value(i, false, d.values[i])) return g.fail();
      if (i == 24 && !c.integer(174, d.edgeStyleApply)) return g.fail();
    }
    if (!c.integer(291, d.internalOnly) || !c.real(45, d.unknown2007)) return g.fail();
  } else {
    if (!c.integer(177, layout) || !c.integer(291, d.internalOnly)) return g.fail();
    std::int16_t count = kVisualStyleOldProperties;
    const bool typed = g.find(176) && c.integer(70, count);
    if (typed && count != std::int16_t(kDwgVisualStyleProperties)) return g.fail();
    d.layout = typed ? std::int16_t(layout - 1) : layout;
    for (std::size_t i = 0; i < std::size_t(count); ++i)
      if (!c.value(i, typed, d.values[i]) || !c.integer(176, d.values[i].flag)) return g.fail();
  }
  if (!c.done()) return g.fail();
  const DwgVersion v = g.version();
  // Files before 2010 keep the face opacity and specular level negative
  // while the face modifiers leave them off; later files keep them as they
  // are, whatever the modifiers say.
  const bool wasOld = !g.find(177), isOld = v <= DwgVersion::R2007;
  if (wasOld != isOld) {
    for (std::size_t i : {4, 5}) {
      double& level = d.values[i].real;
      const bool on = (d.values[3].integer & (i == 4 ? 1 : 2)) != 0;
      level = isOld && !on ? -std::fabs(level) : std::fabs(level);
    }
  }
  for (std::size_t i = 0; i < kDwgVisualStyleProperties; ++i) {
    const DwgVisualStyleProperty& p = kDwgVisualStyleLayout[i];
    const char how = v <= DwgVersion::R2007 ? p.before2010 : v == DwgVersion::R2010 ? p.in2010 : p.kind;
    if (!visualStyleValueFits(d.values[i], how)) return g.fail();
  }
}

// A colour's index and, for a true colour, its value.
std::int16_t visualStyleIndex(const DwgColor& c, bool& hasTrue) {
  hasTrue = false;
  switch (c.rgb >> 24) {
    case 0xC0: return 256;
    case 0xC1: return 0;
    case 0xC2: hasTrue = true; return odcmNearestAci(OdUInt8(c.rgb >> 16), OdUInt8(c.rgb >> 8), OdUInt8(c.rgb));
    case 0xC3: return std::int16_t(c.rgb & 0xFF);
    case 0xC8: return 257;
    default: return c.index;
  }
}

void visualStyleValueGroups(GroupsOut& out, const DwgVisualStyleValue& v, std::size_t i, bool typed) {
  const int code = visualStyleCode(i, typed);
  switch (kDwgVisualStyleLayout[i].kind) {
    case 'D': return out.real(code, v.real);
    case 'T': return out.text(code, v.text);
    case 'M': {
      bool hasTrue = false;
      out.integer(code, visualStyleIndex(v.color, hasTrue));
      if (hasTrue) out.integer(typed ? 420 : code + 358, std::int32_t(v.color.rgb & 0xFFFFFF));
      return;
    }
    default: return out.integer(code, v.integer);
  }
}

void visualStyleGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion v) {
  const auto& d = *dwgFieldsIf<DwgVisualStyleData>(f);
  out.text(2, d.description);
  out.integer(70, d.type);
  if (v <= DwgVersion::R2007) {
    for (std::size_t i = 0; i < kVisualStyleOldProperties; ++i) {
      if (i == 6) out.integer(62, 5);
      visualStyleValueGroups(out, d.values[i], i, false);
      if (i == 24) out.integer(174, d.edgeStyleApply);
    }
    out.integer(291, d.internalOnly);
    out.real(45, d.unknown2007);
    return;
  }
  const bool typed = v >= DwgVersion::R2013;
  out.integer(177, typed ? d.layout + 1 : d.layout);
  out.integer(291, d.internalOnly);
  if (typed) out.integer(70, std::int64_t(kDwgVisualStyleProperties));
  const std::size_t count = typed ? kDwgVisualStyleProperties : kVisualStyleOldProperties;
  for (std::size_t i = 0; i < count; ++i) {
    visualStyleValueGroups(out, d.values[i], i, typed);
    out.integer(176, d.values[i].flag);
  }
}

// The context data of a text at one annotation scale: files have them from
// 2010 on (the rotation in degrees in DXF, in radians in DWG).
void textContextFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgTextContextData& d = f.emplace<DwgTextContextData>();
  GroupsInOrder c(g, g.version());
  if (g.version() < DwgVersion::R2010) return g.fail();
  if (!c.integer(70, d.version) || !c.integer(290, d.isDefault) || !c.handle(340, d.scale) ||
      !c.integer(70, d.horizontalMode) || !c.real(50, d.rotation) || !c.real(10, d.insertion.x) ||
      !c.real(20, d.insertion.y) || !c.real(11, d.alignment.x) || !c.real(21, d.alignment.y) || !c.done())
    return g.fail();
  d.rotation = OdaToRadian(d.rotation);
}

void textContextGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const auto& d = std::get<DwgTextContextData>(f);
  out.integer(70, d.version);
  out.integer(290, d.isDefault);
  out.text(100, L"AcDbAnnotScaleObjectContextData");
  out.handle(340, d.scale);
  out.integer(70, d.horizontalMode);
  out.real(50, OdaToDegree(d.rotation));
  out.real(10, d.insertion.x);
  out.real(20, d.insertion.y);
  out.real(11, d.alignment.x);
  out.real(21, d.alignment.y);
}

// From 2010 on a table style keeps cell styles instead of row styles: the
// table's own, then the title, header and data styles (rows 1, 2 and 0).
// Their borders run top, right, bottom, left, inside vertical, inside
// horizontal by bit; those of a row style top, inside horizontal, bottom,
// left, inside vertical, right.
struct NamedCellStyle {
  std::int32_t id, kind, row, mergeFlags;
  const wchar_t* name;
};
constexpr NamedCellStyle kCellStyles[] = {
    {1, 1, 1, 0x8000, L"_TITLE"}, {2, 1, 2, 0, L"_HEADER"}, {3, 2, 0, 0, L"_DATA"}};
constexpr std::int32_t kBorderEdges[6] = {1, 32, 4, 8, 16, 2};
constexpr std::uint32_t kNoColor = 0xC8000000u;

DwgColor byBlockColor() {
  DwgColor c;
  c.index = 0;
  return c;
}

DwgCellStyle cellStyleOfRow(const DwgTableStyleData& d, const DwgTableStyleRow& r, std::int32_t mergeFlags) {
  DwgCellStyle c;
  c.type = 5;
  c.dataFlags = 1;
  c.mergeFlags = mergeFlags;
  if (r.fillOn) {
    c.background = r.fillColor;
  } else {
    c.background.index = 0;
    c.background.rgb = kNoColor;
  }
  DwgTableContentFormat& f = c.content;
  f.dataType = r.dataType;
  f.unitType = r.unitType;
  f.format = r.format;
  f.alignment = r.alignment;
  f.color = r.textColor;
  f.textStyle = r.textStyle;
  f.textHeight = r.textHeight;
  c.marginFlags = 1;
  const double margins[6] = {d.verticalMargin,   d.horizontalMargin,     d.verticalMargin,
                             d.horizontalMargin, 3 * d.horizontalMargin, 3 * d.verticalMargin};
  std::copy(std::begin(margins), std::end(margins), std::begin(c.margins));
  for (int k = 0; k < 6; ++k) {
    DwgTableBorder& b = c.borders.emplace_back();
    b.edge = kBorderEdges[k];
    b.format.color = r.borders[k].color;
    b.format.lineWeight = r.borders[k].lineWeight;
    b.format.visible = r.borders[k].visible ? 0 : 1;  // stored as hidden
  }
  return c;
}

// The cell styles a table style of 2010 on keeps, from its row styles.
void cellStylesOfRows(DwgTableStyleData& d) {
  d.tableStyle.id = 4;
  d.tableStyle.kind = 2;
  d.tableStyle.name = L"Table";
  DwgCellStyle& t = d.tableStyle.style = cellStyleOfRow(d, d.rows[0], 0);
  t.borders.clear();
  t.content.alignment = 1;
  t.content.textHeight = 0.18;
  t.content.color = byBlockColor();
  d.cellStyles.clear();
  for (const NamedCellStyle& n : kCellStyles) {
    DwgNamedCellStyle& c = d.cellStyles.emplace_back();
    c.key = c.id = n.id;
    c.kind = n.kind;
    c.name = n.name;
    c.style = cellStyleOfRow(d, d.rows[n.row], n.mergeFlags);
  }
}

// The row styles of a table style of 2010 on, from its cell styles.
void rowsOfCellStyles(DwgTableStyleData& d) {
  const DwgCellStyle& t = d.tableStyle.style;
  if (t.dataFlags && (t.marginFlags & 1)) {
    d.verticalMargin = t.margins[0];
    d.horizontalMargin = t.margins[1];
  }
  for (const NamedCellStyle& n : kCellStyles) {
    auto c = std::find_if(d.cellStyles.begin(), d.cellStyles.end(),
                          [&](const DwgNamedCellStyle& x) { return x.name == n.name; });
    if (c == d.cellStyles.end() || !c->style.dataFlags) continue;
    DwgTableStyleRow& r = d.rows[n.row];
    const DwgTableContentFormat& f = c->style.content;
    r.textStyle = f.textStyle;
    r.textHeight = f.textHeight;
    r.alignment = std::int16_t(f.alignment);
    r.textColor = f.color;
    // A style without fill keeps colour 7 as its fill colour.
    r.fillOn = c->style.background.rgb != kNoColor;
    r.fillColor = r.fillOn ? c->style.background : DwgColor();
    if (!r.fillOn) r.fillColor.index = 7;
    r.dataType = f.dataType;
    r.unitType = f.unitType;
    r.format = f.format;
    for (const DwgTableBorder& b : c->style.borders)
      for (int k = 0; k < 6; ++k)
        if (b.edge == kBorderEdges[k]) {
          r.borders[k].color = b.format.color;
          r.borders[k].lineWeight = std::int16_t(b.format.lineWeight);
          r.borders[k].visible = b.format.visible == 0;
        }
  }
}

// TABLESTYLE: its own groups, then per row style (data, title, header)
// the text style by name, height, alignment, colours and the six borders;
// 2010 DXF files add a version, and 2007 ones a data type, unit and format
// per row. Files from 2010 on get cell styles made from the row styles.
void tableStyleFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgTableStyleData& d = dwgFieldsEmplace<DwgTableStyleData>(f);
  int row = -1;
  bool described = false;
  auto color = [&](const OdDbDxfGroup& x, DwgColor& c) {
    std::int16_t index = 0;
    if (!ProxyGroups::parseInteger(x.value, index) || index < 0 || index > 257) return false;
    c = DwgColor();
    c.index = index;
    return true;
  };
  for (const OdDbDxfGroup& x : g.all()) {
    bool ok = true;
    if (x.code == 7) {
      if (++row >= 3) return g.fail();
      d.rows[row].textStyle = g.textStyle(x.value);
      continue;
    }
    if (row < 0) {
      switch (x.code) {
        case 3:
          d.description = OdString::decodeUtf8(x.value);
          described = true;
          break;
        case 70: ok = ProxyGroups::parseInteger(x.value, d.flowDirection); break;
        case 71: ok = ProxyGroups::parseInteger(x.value, d.flags); break;
        case 40: ok = ProxyGroups::parseReal(x.value, d.horizontalMargin); break;
        case 41: ok = ProxyGroups::parseReal(x.value, d.verticalMargin); break;
        case 280:  // the version (2010 files) comes before the description
          if (described) {
            std::int16_t v = 0;
            ok = ProxyGroups::parseInteger(x.value, v);
            d.titleSuppressed = v != 0;
          }
          break;
        case 281: {
          std::int16_t v = 0;
          ok = ProxyGroups::parseInteger(x.value, v);
          d.headerSuppressed = v != 0;
          break;
        }
        default: break;
      }
      if (!ok) return g.fail();
      continue;
    }
    DwgTableStyleRow& r = d.rows[row];
    std::int16_t v = 0;
    if (x.code >= 274 && x.code <= 279) {
      ok = ProxyGroups::parseInteger(x.value, r.borders[x.code - 274].lineWeight);
    } else if (x.code >= 284 && x.code <= 289) {
      ok = ProxyGroups::parseInteger(x.value, v);
      r.borders[x.code - 284].visible = v != 0;
    } else if (x.code >= 64 && x.code <= 69) {
      ok = color(x, r.borders[x.code - 64].color);
    } else {
      switch (x.code) {
        case 140: ok = ProxyGroups::parseReal(x.value, r.textHeight); break;
        case 170: ok = ProxyGroups::parseInteger(x.value, r.alignment); break;
        case 62: ok = color(x, r.textColor); break;
        case 63: ok = color(x, r.fillColor); break;
        case 283:
          ok = ProxyGroups::parseInteger(x.value, v);
          r.fillOn = v != 0;
          break;
        case 90: ok = ProxyGroups::parseInteger(x.value, r.dataType); break;
        case 91: ok = ProxyGroups::parseInteger(x.value, r.unitType); break;
        case 1: r.format = OdString::decodeUtf8(x.value); break;
        default: break;
      }
    }
    if (!ok) return g.fail();
  }
  // A style without its three row styles does not fit.
  if (row != 2) return g.fail();
  if (g.version() >= DwgVersion::R2010) cellStylesOfRows(d);
}

void tableStyleGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion v) {
  DwgTableStyleData d = *dwgFieldsIf<DwgTableStyleData>(f);
  if (v >= DwgVersion::R2010) rowsOfCellStyles(d);
  if (v >= DwgVersion::R2010) out.integer(280, 0);
  out.text(3, d.description);
  out.integer(70, d.flowDirection);
  out.integer(71, d.flags);
  out.real(40, d.horizontalMargin);
  out.real(41, d.verticalMargin);
  out.integer(280, d.titleSuppressed);
  out.integer(281, d.headerSuppressed);
  for (const DwgTableStyleRow& r : d.rows) {
    out.text(7, out.styleName(r.textStyle));
    out.real(140, r.textHeight);
    out.integer(170, r.alignment);
    out.integer(62, r.textColor.index);
    out.integer(63, r.fillColor.index);
    out.integer(283, r.fillOn);
    if (v >= DwgVersion::R2007) {
      out.integer(90, r.dataType);
      out.integer(91, r.unitType);
      out.text(1, r.format);
    }
    for (int k = 0; k < 6; ++k) {
      out.integer(274 + k, r.borders[k].lineWeight);
      out.integer(284 + k, r.borders[k].visible);
      out.integer(64 + k, r.borders[k].color.index);
    }
  }
}

// CELLSTYLEMAP: the named cell styles, each as a table format (the cell
// style's own values, its content format, margins and borders, every part
// between its BEGIN and END marker texts) and then its id, kind and name.
class CellStyleGroups {
 public:
  CellStyleGroups(ProxyGroups& g, DwgVersion v) : m_g(g), m_at(g), m_v(v) {}

  bool cellStyle(DwgNamedCellStyle& n) {
    DwgCellStyle& c = n.style;
    if (!marker(300, "CELLSTYLE") || !marker(1, "TABLEFORMAT_BEGIN") || !m_at.integer(90, c.type) ||
        !m_at.integer(170, c.dataFlags) || !m_at.integer(91, c.overrides) || !m_at.integer(92, c.mergeFlags) ||
        !color(c.background) || !m_at.integer(93, c.layout) || !contentFormat(c.content) ||
        !m_at.integer(171, c.marginFlags))
      return false;
    if (m_at.at(301)) {
      if (!marker(301, "MARGIN") || !marker(1, "CELLMARGIN_BEGIN")) return false;
      for (double& m : c.margins)
        if (!m_at.real(40, m)) return false;
      if (!marker(309, "CELLMARGIN_END")) return false;
    }
    std::int32_t borders = 0;
    if (!m_at.integer(94, borders) || borders < 0 || std::size_t(borders) > m_g.all().size()) return false;
    for (std::int32_t i = 0; i < borders; ++i) {
      DwgTableBorder& b = c.borders.emplace_back();
      if (!m_at.integer(95, b.edge) || !marker(302, "GRIDFORMAT") || !gridFormat(b.format)) return false;
    }
    return marker(309, "TABLEFORMAT_END") && marker(1, "CELLSTYLE_BEGIN") && m_at.integer(90, n.id) &&
           m_at.integer(91, n.kind) && m_at.text(300, n.name) && marker(309, "CELLSTYLE_END");
  }
  GroupCursor& cursor() { return m_at; }

 private:
  bool marker(int code, std::string_view text) {
    std::wstring v;
    return m_at.text(code, v) && v == std::wstring(text.begin(), text.end());
  }
  // An index, then the true colour when there is one. Files before 2004
  // keep the index only, "none" (257) as 0.
  bool color(DwgColor& c) {
    std::int16_t index = 0;
    if (!m_at.integer(62, index) || index < 0 || index > 257) return false;
    std::int32_t rgb = 0;
    const bool hasTrue = m_at.at(420);
    if (hasTrue && !m_at.integer(420, rgb)) return false;
    c = colorFromGroups(m_v <= DwgVersion::R2000 && index == 257 ? 0 : index, hasTrue, rgb, m_v);
    return true;
  }
  // A text style or linetype: zero, or an object the file holds.
  bool reference(std::uint64_t& h) {
    if (!m_at.handle(340, h)) return false;
    if (!m_g.written(h)) h = 0;
    return true;
  }
  bool contentFormat(DwgTableContentFormat& f) {
    return marker(300, "CONTENTFORMAT") && marker(1, "CONTENTFORMAT_BEGIN") && m_at.integer(90, f.overrides) &&
           m_at.integer(91, f.flags) && m_at.integer(92, f.dataType) && m_at.integer(93, f.unitType) &&
           m_at.text(300, f.format) && m_at.real(40, f.rotation) && m_at.real(140, f.blockScale) &&
           m_at.integer(94, f.alignment) && color(f.color) && reference(f.textStyle) && m_at.real(144, f.textHeight) &&
           marker(309, "CONTENTFORMAT_END");
  }
  bool gridFormat(DwgTableGridFormat& f) {
    return marker(1, "GRIDFORMAT_BEGIN") && m_at.integer(90, f.overrides) && m_at.integer(91, f.type) &&
           color(f.color) && m_at.integer(92, f.lineWeight) && reference(f.linetype) && m_at.integer(93, f.visible) &&
           m_at.real(40, f.spacing) && marker(309, "GRIDFORMAT_END");
  }

  ProxyGroups& m_g;
  GroupCursor m_at;
  DwgVersion m_v;
};

void cellStyleMapFields(ProxyGroups& g, DwgFieldsVariant& f) {
  if (g.version() >= DwgVersion::R2010) return g.fail();
  DwgCellStyleMapData& d = dwgFieldsEmplace<DwgCellStyleMapData>(f);
  CellStyleGroups groups(g, g.version());
  std::int32_t n = 0;
  if (!groups.cursor().integer(90, n) || n < 0 || std::size_t(n) > g.all().size()) return g.fail();
  d.cellStyles.resize(std::size_t(n));
  for (DwgNamedCellStyle& c : d.cellStyles)
    if (!groups.cellStyle(c)) return g.fail();
  if (!groups.cursor().done()) return g.fail();
}

// The cell style map's groups back from its fields, in the order read above.
class CellStyleGroupsOut {
 public:
  CellStyleGroupsOut(GroupsOut& out, DwgVersion v) : m_out(out), m_v(v) {}

  void cellStyle(const DwgNamedCellStyle& n) {
    const DwgCellStyle& c = n.style;
    m_out.text(300, L"CELLSTYLE");
    m_out.text(1, L"TABLEFORMAT_BEGIN");
    m_out.integer(90, c.type);
    m_out.integer(170, c.dataFlags);
    m_out.integer(91, c.overrides);
    m_out.integer(92, c.mergeFlags);
    // Files before 2004 keep a background of none as by block (0); their
    // DXF files say none.
    if (m_v <= DwgVersion::R2000 && c.background.index == 0 && !c.background.hasRgb) m_out.integer(62, 257);
    else color(c.background);
    m_out.integer(93, c.layout);
    contentFormat(c.content);
    m_out.integer(171, c.marginFlags);
    if (c.marginFlags) {
      m_out.text(301, L"MARGIN");
      m_out.text(1, L"CELLMARGIN_BEGIN");
      for (double m : c.margins) m_out.real(40, m);
      m_out.text(309, L"CELLMARGIN_END");
    }
    m_out.integer(94, std::int64_t(c.borders.size()));
    for (const DwgTableBorder& b : c.borders) {
      m_out.integer(95, b.edge);
      m_out.text(302, L"GRIDFORMAT");
      gridFormat(b.format);
    }
    m_out.text(309, L"TABLEFORMAT_END");
    m_out.text(1, L"CELLSTYLE_BEGIN");
    m_out.integer(90, n.id);
    m_out.integer(91, n.kind);
    m_out.text(300, n.name);
    m_out.text(309, L"CELLSTYLE_END");
  }

 private:
  // An index, then the true colour when there is one; "none" is 257.
  void color(const DwgColor& c) {
    const unsigned method = c.rgb >> 24;
    m_out.integer(62, method == 0xC8 ? 257 : c.index);
    if (c.hasRgb) m_out.integer(420, std::int32_t(c.rgb & 0xFFFFFF));
  }
  void contentFormat(const DwgTableContentFormat& f) {
    m_out.text(300, L"CONTENTFORMAT");
    m_out.text(1, L"CONTENTFORMAT_BEGIN");
    m_out.integer(90, f.overrides);
    m_out.integer(91, f.flags);
    m_out.integer(92, f.dataType);
    m_out.integer(93, f.unitType);
    m_out.text(300, f.format);
    m_out.real(40, f.rotation);
    m_out.real(140, f.blockScale);
    m_out.integer(94, f.alignment);
    color(f.color);
    m_out.handle(340, f.textStyle);
    m_out.real(144, f.textHeight);
    m_out.text(309, L"CONTENTFORMAT_END");
  }
  void gridFormat(const DwgTableGridFormat& f) {
    m_out.text(1, L"GRIDFORMAT_BEGIN");
    m_out.integer(90, f.overrides);
    m_out.integer(91, f.type);
    color(f.color);
    m_out.integer(92, f.lineWeight);
    m_out.handle(340, f.linetype);
    m_out.integer(93, f.visible);
    m_out.real(40, f.spacing);
    m_out.text(309, L"GRIDFORMAT_END");
  }

  GroupsOut& m_out;
  DwgVersion m_v;
};

void cellStyleMapGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion v) {
  const auto* d = dwgFieldsIf<DwgCellStyleMapData>(f);
  if (!d) return;
  out.integer(90, std::int64_t(d->cellStyles.size()));
  CellStyleGroupsOut groups(out, v);
  for (const DwgNamedCellStyle& c : d->cellStyles) groups.cellStyle(c);
}

// Underlays: the rotation is kept in degrees by DXF files and in radians
// by DWG files. A clip boundary is not written.
void underlayFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgUnderlayData& d = f.emplace<DwgUnderlayData>();
  g.laterHandle(340, d.definition);
  g.real(10, d.insertion.x);
  g.real(20, d.insertion.y);
  g.real(30, d.insertion.z, false);
  g.real(41, d.scale.x, false);
  g.real(42, d.scale.y, false);
  g.real(43, d.scale.z, false);
  double degrees = 0;
  g.real(50, degrees, false);
  d.rotation = degrees * std::numbers::pi / 180;
  g.real(210, d.normal.x, false);
  g.real(220, d.normal.y, false);
  g.real(230, d.normal.z, false);
  g.integer(280, d.flags, false);
  g.integer(281, d.contrast, false);
  g.integer(282, d.fade, false);
  if (g.find(11) || g.find(21)) g.fail();
}

void underlayGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const auto& d = std::get<DwgUnderlayData>(f);
  if (d.definition) out.handle(340, d.definition);
  out.point(10, d.insertion);
  if (d.scale.x != 1 || d.scale.y != 1 || d.scale.z != 1) {
    out.real(41, d.scale.x);
    out.real(42, d.scale.y);
    out.real(43, d.scale.z);
  }
  if (d.rotation != 0) out.real(50, d.rotation * 180 / std::numbers::pi);
  if (d.normal.x != 0 || d.normal.y != 0 || d.normal.z != 1) out.point(210, d.normal);
  out.integer(280, d.flags);
  out.integer(281, d.contrast);
  out.integer(282, d.fade);
  for (const DwgPoint2& p : d.clip) {
    out.real(11, p.x);
    out.real(21, p.y);
  }
}

void underlayDefinitionFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgUnderlayDefinitionData& d = f.emplace<DwgUnderlayDefinitionData>();
  g.text(1, d.path);
  g.text(2, d.name, false);
}

void underlayDefinitionGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const auto& d = std::get<DwgUnderlayDefinitionData>(f);
  out.text(1, d.path);
  out.text(2, d.name);
}

// DIMASSOC: the dimension, the flags saying which of its points are tied,
// then one reference per set flag, each to objects the file holds.
void dimAssocFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgDimAssocData& d = f.emplace<DwgDimAssocData>();
  GroupCursor c(g);
  if (!c.handle(330, d.dimension) || !g.written(d.dimension) || !c.integer(90, d.flags) || d.flags < 0 ||
      d.flags > 15 || !c.integer(70, d.transSpace) || !c.integer(71, d.rotatedType))
    return g.fail();
  while (!c.done()) {
    DwgDimAssocRef& r = d.refs.emplace_back();
    if (!c.text(1, r.className) || r.className != L"AcDbOsnapPointRef" || !c.integer(72, r.osnapType)) return g.fail();
    while (c.at(331)) {
      std::uint64_t h = 0;
      if (!c.handle(331, h) || !g.written(h) || r.objects.size() >= 0x7FFF) return g.fail();
      r.objects.push_back(h);
    }
    std::int16_t lastPoint = 0;
    if (r.objects.empty() || !c.integer(73, r.subentType) || !c.integer(91, r.gsMarker) || !c.real(40, r.param) ||
        !c.point(10, r.point) || !c.integer(75, lastPoint) || lastPoint != 0)
      return g.fail();
  }
  int tied = 0;
  for (int bit = 0; bit < 4; ++bit) tied += (d.flags >> bit) & 1;
  if (std::size_t(tied) != d.refs.size()) g.fail();
}

void dimAssocGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const auto& d = std::get<DwgDimAssocData>(f);
  out.handle(330, d.dimension);
  out.integer(90, d.flags);
  out.integer(70, d.transSpace);
  out.integer(71, d.rotatedType);
  for (const DwgDimAssocRef& r : d.refs) {
    out.text(1, r.className);
    out.integer(72, r.osnapType);
    for (std::uint64_t h : r.objects) out.handle(331, h);
    out.integer(73, r.subentType);
    out.integer(91, r.gsMarker);
    out.real(40, r.param);
    out.point(10, r.point);
    out.integer(75, 0);
  }
}

// ---- detail and section view styles ----
// Their groups come in a fixed order: the model documentation part (with
// a display name and flags in files from 2018 on), the version and flags,
// then each part after a 71 numbering it. Files of 2000 give no colours;
// later ones give each as an index, with a true colour's value after it.

// The groups of a view style, one after another.
class ViewStyleCursor {
 public:
  ViewStyleCursor(ProxyGroups& g, DwgVersion v) : m_g(g), m_c(g), m_v(v) {}
  bool done() { return m_c.done(); }
  template <class T> bool integer(int code, T& v) { return m_c.integer(code, v); }
  bool real(int code, double& v) { return m_c.real(code, v); }
  bool text(int code, std::wstring& v) { return m_c.text(code, v); }
  bool flag(int code, bool& v) {
    int i = 0;
    if (!m_c.integer(code, i) || (i != 0 && i != 1)) return false;
    v = i != 0;
    return true;
  }
  // The number that opens a part.
  bool part(int n) {
    int got = -1;
    return m_c.integer(71, got) && got == n;
  }
  // A reference to an object the file holds; others are left empty.
  bool handle(std::uint64_t& h) {
    std::uint64_t v = 0;
    if (!m_c.handle(340, v)) return false;
    h = m_g.written(v) ? v : 0;
    return true;
  }
  // A colour: ByLayer (or `absent`) when the groups give none.
  bool color(DwgColor& c, std::int16_t absent = 256) {
    std::int16_t index = absent;
    std::int32_t rgb = 0;
    bool hasTrue = false;
    if (m_c.at(62)) {
      if (!m_c.integer(62, index) || index < 0 || index > 257) return false;
      hasTrue = m_c.at(420);
      if (hasTrue && !m_c.integer(420, rgb)) return false;
    }
    c = colorFromGroups(index, hasTrue, rgb, m_v);
    return true;
  }
  bool doc(DwgModelDocViewStyle& d) {
    if (!integer(70, d.version) || !text(3, d.description) || !flag(290, d.modified)) return false;
    if (m_c.at(300) && (!text(300, d.displayName) || !integer(90, d.flags))) return false;
    // Files from 2018 on show the description when no display name is given.
    if (d.displayName.empty()) d.displayName = d.description;
    return true;
  }

 private:
  ProxyGroups& m_g;
  GroupCursor m_c;
  DwgVersion m_v;
};

// Colours as files from 2004 on give them in groups.
void viewStyleColorGroups(GroupsOut& out, const DwgColor& c, DwgVersion v) {
  if (v <= DwgVersion::R2000) return;
  bool hasTrue = false;
  out.integer(62, visualStyleIndex(c, hasTrue));
  if (hasTrue) out.integer(420, std::int32_t(c.rgb & 0xFFFFFF));
}

void viewStyleDocGroups(GroupsOut& out, const DwgModelDocViewStyle& d, DwgVersion v) {
  out.integer(70, d.version);
  out.text(3, d.description);
  out.integer(290, d.modified);
  if (v >= DwgVersion::R2018) {
    out.text(300, d.displayName);
    out.integer(90, d.flags);
  }
}

void detailViewStyleFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgDetailViewStyleData& d = dwgFieldsEmplace<DwgDetailViewStyleData>(f);
  ViewStyleCursor c(g, g.version());
  const bool ok = c.doc(d.doc) && c.integer(70, d.version) && c.part(0) && c.integer(90, d.flags) && c.part(1) &&
                  c.handle(d.idStyle) && c.color(d.idColor) && c.real(40, d.idHeight) && c.handle(d.arrow) &&
                  c.color(d.arrowColor) && c.real(40, d.arrowSize) && c.text(300, d.idText) &&
                  c.real(40, d.idSpacing) && c.integer(280, d.idPlacement) && c.part(2) && c.handle(d.boundaryLtype) &&
                  c.integer(90, d.boundaryWeight) && c.color(d.boundaryColor) && c.part(3) && c.handle(d.labelStyle) &&
                  c.color(d.labelColor) && c.real(40, d.labelHeight) && c.integer(90, d.labelAttachment) &&
                  c.real(40, d.labelOffset) && c.integer(90, d.labelAlignment) && c.text(300, d.labelPattern) &&
                  c.part(4) && c.handle(d.connectionLtype) && c.integer(90, d.connectionWeight) &&
                  c.color(d.connectionColor) && c.handle(d.borderLtype) && c.integer(90, d.borderWeight) &&
                  c.color(d.borderColor) && c.integer(280, d.showArrows) && c.done();
  if (!ok) g.fail();
}

void detailViewStyleGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion v) {
  const auto& d = *dwgFieldsIf<DwgDetailViewStyleData>(f);
  viewStyleDocGroups(out, d.doc, v);
  out.text(100, L"AcDbDetailViewStyle");
  out.integer(70, d.version);
  out.integer(71, 0);
  out.integer(90, d.flags);
  out.integer(71, 1);
  out.handle(340, d.idStyle);
  viewStyleColorGroups(out, d.idColor, v);
  out.real(40, d.idHeight);
  out.handle(340, d.arrow);
  viewStyleColorGroups(out, d.arrowColor, v);
  out.real(40, d.arrowSize);
  out.text(300, d.idText);
  out.real(40, d.idSpacing);
  out.integer(280, d.idPlacement);
  out.integer(71, 2);
  out.handle(340, d.boundaryLtype);
  out.integer(90, d.boundaryWeight);
  viewStyleColorGroups(out, d.boundaryColor, v);
  out.integer(71, 3);
  out.handle(340, d.labelStyle);
  viewStyleColorGroups(out, d.labelColor, v);
  out.real(40, d.labelHeight);
  out.integer(90, d.labelAttachment);
  out.real(40, d.labelOffset);
  out.integer(90, d.labelAlignment);
  out.text(300, d.labelPattern);
  out.integer(71, 4);
  out.handle(340, d.connectionLtype);
  out.integer(90, d.connectionWeight);
  viewStyleColorGroups(out, d.connectionColor, v);
  out.handle(340, d.borderLtype);
  out.integer(90, d.borderWeight);
  viewStyleColorGroups(out, d.borderColor, v);
  out.integer(280, d.showArrows);
}

void sectionViewStyleFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgSectionViewStyleData& d = dwgFieldsEmplace<DwgSectionViewStyleData>(f);
  ViewStyleCursor c(g, g.version());
  std::int32_t angles = 0;
  bool ok = c.doc(d.doc) && c.integer(70, d.version) && c.part(0) && c.integer(90, d.flags) && c.part(1) &&
            c.handle(d.idStyle) && c.color(d.idColor) && c.real(40, d.idHeight) && c.handle(d.arrowStart) &&
            c.handle(d.arrowEnd) && c.color(d.arrowColor) && c.real(40, d.arrowSize) && c.text(300, d.excluded) &&
            c.real(40, d.idOffset) && c.integer(90, d.idPosition) && c.real(40, d.idExtension) &&
            c.integer(90, d.idAlignment) && c.part(2) && c.handle(d.planeLtype) && c.integer(90, d.planeWeight) &&
            c.color(d.planeColor) && c.handle(d.bendLtype) && c.integer(90, d.bendWeight) && c.color(d.bendColor) &&
            c.real(40, d.bendLength) && c.real(40, d.bendExtension) && c.real(40, d.endLength) && c.part(3) &&
            c.handle(d.labelStyle) && c.color(d.labelColor) && c.real(40, d.labelHeight) &&
            c.integer(90, d.labelAttachment) && c.real(40, d.labelOffset) && c.integer(90, d.labelAlignment) &&
            c.text(300, d.labelPattern) && c.part(4) && c.color(d.hatchColor) && c.color(d.hatchBackground, 257) &&
            c.text(300, d.hatchPattern) && c.real(40, d.hatchScale) && c.integer(90, d.hatchTransparency) &&
            c.flag(290, d.hatchFlag1) && c.flag(290, d.hatchFlag2) && c.integer(90, angles) && angles >= 0 &&
            std::size_t(angles) <= g.all().size();
  for (std::int32_t i = 0; ok && i < angles; ++i) ok = c.real(40, d.hatchAngles.emplace_back());
  if (!ok || !c.done()) g.fail();
}

void sectionViewStyleGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion v) {
  const auto& d = *dwgFieldsIf<DwgSectionViewStyleData>(f);
  viewStyleDocGroups(out, d.doc, v);
  out.text(100, L"AcDbSectionViewStyle");
  out.integer(70, d.version);
  out.integer(71, 0);
  out.integer(90, d.flags);
  out.integer(71, 1);
  out.handle(340, d.idStyle);
  viewStyleColorGroups(out, d.idColor, v);
  out.real(40, d.idHeight);
  out.handle(340, d.arrowStart);
  out.handle(340, d.arrowEnd);
  viewStyleColorGroups(out, d.arrowColor, v);
  out.real(40, d.arrowSize);
  out.text(300, d.excluded);
  out.real(40, d.idOffset);
  out.integer(90, d.idPosition);
  out.real(40, d.idExtension);
  out.integer(90, d.idAlignment);
  out.integer(71, 2);
  out.handle(340, d.planeLtype);
  out.integer(90, d.planeWeight);
  viewStyleColorGroups(out, d.planeColor, v);
  out.handle(340, d.bendLtype);
  out.integer(90, d.bendWeight);
  viewStyleColorGroups(out, d.bendColor, v);
  out.real(40, d.bendLength);
  out.real(40, d.bendExtension);
  out.real(40, d.endLength);
  out.integer(71, 3);
  out.handle(340, d.labelStyle);
  viewStyleColorGroups(out, d.labelColor, v);
  out.real(40, d.labelHeight);
  out.integer(90, d.labelAttachment);
  out.real(40, d.labelOffset);
  out.integer(90, d.labelAlignment);
  out.text(300, d.labelPattern);
  out.integer(71, 4);
  viewStyleColorGroups(out, d.hatchColor, v);
  viewStyleColorGroups(out, d.hatchBackground, v);
  out.text(300, d.hatchPattern);
  out.real(40, d.hatchScale);
  out.integer(90, d.hatchTransparency);
  out.integer(290, d.hatchFlag1);
  out.integer(290, d.hatchFlag2);
  out.integer(90, std::int64_t(d.hatchAngles.size()));
  for (double a : d.hatchAngles) out.real(40, a);
}

// ACDB_BLOCKREPRESENTATION_DATA: the version and the dynamic block an
// anonymous block shows.
void blockRepresentationFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgBlockTieData& d = f.emplace<DwgBlockTieData>();
  g.integer(70, d.version);
  g.handle(340, d.block, true);
}

void blockRepresentationGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const auto& d = std::get<DwgBlockTieData>(f);
  out.integer(70, d.version);
  out.handle(340, d.block);
}

// ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION: DXF gives only the version; the
// block it keeps is the one whose extension dictionary holds it.
void purgePreventerFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgBlockTieData& d = f.emplace<DwgBlockTieData>();
  g.integer(70, d.version);
  d.block = g.blockOfDictionary();
  if (!d.block || !g.written(d.block)) g.fail();
}

void purgePreventerGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  out.integer(70, std::get<DwgBlockTieData>(f).version);
}

// The subentity managers: their values are the 90 groups in order, the
// first the class version, and the associative manager's flag is 290. The
// version the samples show for each file version is the one written: the
// associative manager is of version 1 in files before 2013 and 2 from then
// on, the other of version 2 throughout.
void subentManagerFields(ProxyGroups& g, DwgFieldsVariant& f, bool assoc) {
  DwgSubentManagerData& d = f.emplace<DwgSubentManagerData>();
  GroupCursor c(g);
  if (!c.integer(90, d.version)) return g.fail();
  const std::int32_t expected = !assoc ? 2 : g.version() >= DwgVersion::R2013 ? 2 : 1;
  if (d.version != expected) return g.fail();
  while (c.at(90)) {
    if (d.values.size() >= 0x100000 || !c.integer(90, d.values.emplace_back())) return g.fail();
  }
  if (assoc && !c.integer(290, d.flag)) return g.fail();
  if (!c.done()) g.fail();
}

void persSubentManagerFields(ProxyGroups& g, DwgFieldsVariant& f) { subentManagerFields(g, f, false); }
void assocPersSubentManagerFields(ProxyGroups& g, DwgFieldsVariant& f) { subentManagerFields(g, f, true); }

void persSubentManagerGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const auto& d = std::get<DwgSubentManagerData>(f);
  out.integer(90, d.version);
  for (std::int32_t v : d.values) out.integer(90, v);
}

void assocPersSubentManagerGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion v) {
  persSubentManagerGroups(out, f, v);
  out.integer(290, std::get<DwgSubentManagerData>(f).flag);
}

// ACAD_EVALUATION_GRAPH: the two ids (96, 97), then each node (91 id, 93
// flags, 95 next id, 360 expression, four 92 links) and each edge (92 id,
// 93 flags, 94 count, 91 from and to, five 92 links). The expressions are
// checked once every object is added: a graph without them is left out.
void evalGraphFields(ProxyGroups& g, DwgFieldsVariant& f) {
  DwgEvalGraphData& d = f.emplace<DwgEvalGraphData>();
  GroupCursor c(g);
  if (!c.integer(96, d.firstNode) || !c.integer(97, d.lastNode)) return g.fail();
  while (c.at(91)) {
    DwgEvalNode& n = d.nodes.emplace_back();
    if (d.nodes.size() > 0x100000 || !c.integer(91, n.id) || !c.integer(93, n.flags) || !c.integer(95, n.nextId) ||
        !c.handle(360, n.expression) || n.expression == 0)
      return g.fail();
    for (std::int32_t& l : n.links)
      if (!c.integer(92, l)) return g.fail();
  }
  while (!c.done()) {
    DwgEvalEdge& e = d.edges.emplace_back();
    if (d.edges.size() > 0x100000 || !c.integer(92, e.id) || !c.integer(93, e.flags) || !c.integer(94, e.refCount) ||
        !c.integer(91, e.from) || !c.integer(91, e.to))
      return g.fail();
    for (std::int32_t& l : e.links)
      if (!c.integer(92, l)) return g.fail();
  }
}

void evalGraphGroups(GroupsOut& out, const DwgFieldsVariant& f, DwgVersion) {
  const auto& d = std::get<DwgEvalGraphData>(f);
  out.integer(96, d.firstNode);
  out.integer(97, d.lastNode);
  for (const DwgEvalNode& n : d.nodes) {
    out.integer(91, n.id);
    out.integer(93, n.flags);
    out.integer(95, n.nextId);
    out.handle(360, n.expression);
    for (std::int32_t l : n.links) out.integer(92, l);
  }
  for (const DwgEvalEdge& e : d.edges) {
    out.integer(92, e.id);
    out.integer(93, e.flags);
    out.integer(94, e.refCount);
    out.integer(91, e.from);
    out.integer(91, e.to);
    for (std::int32_t l : e.links) out.integer(92, l);
  }
}

struct ProxyKind {
  const char* dxfName;
  const char* subclass;
  std::uint16_t fixedType;  // 0: numbered by its class
  void (*toFields)(ProxyGroups&, DwgFieldsVariant&);
  // Null for kinds whose database objects are built elsewhere.
  void (*toGroups)(GroupsOut&, const DwgFieldsVariant&, DwgVersion);
  bool entity = false;
};

constexpr ProxyKind kKinds[] = {
    {"GROUP", "AcDbGroup", DwgType::Group, groupFields, nullptr},
    {"SORTENTSTABLE", "AcDbSortentsTable", 0, sortEntsFields, nullptr},
    {"DBCOLOR", "AcDbColor", 0, dbColorFields, dbColorGroups},
    {"MLEADERSTYLE", "AcDbMLeaderStyle", 0, mleaderStyleFields, mleaderStyleGroups},
    {"SCALE", "AcDbScale", 0, scaleFields, scaleGroups},
    {"DICTIONARYVAR", "DictionaryVariables", 0, dictionaryVarFields, dictionaryVarGroups},
    {"RASTERVARIABLES", "AcDbRasterVariables", 0, rasterVariablesFields, rasterVariablesGroups},
    {"WIPEOUTVARIABLES", "AcDbWipeoutVariables", 0, wipeoutVariablesFields, wipeoutVariablesGroups},
    {"SPATIAL_FILTER", "AcDbFilter", 0, spatialFilterFields, spatialFilterGroups},
    {"TABLESTYLE", "AcDbTableStyle", 0, tableStyleFields, tableStyleGroups},
    {"PDFDEFINITION", "AcDbUnderlayDefinition", 0, underlayDefinitionFields, underlayDefinitionGroups},
    {"DWFDEFINITION", "AcDbUnderlayDefinition", 0, underlayDefinitionFields, underlayDefinitionGroups},
    {"DGNDEFINITION", "AcDbUnderlayDefinition", 0, underlayDefinitionFields, underlayDefinitionGroups},
    {"DIMASSOC", "AcDbDimAssoc", 0, dimAssocFields, dimAssocGroups},
    {"PDFUNDERLAY", "AcDbUnderlayReference", 0, underlayFields, underlayGroups, true},
    {"DWFUNDERLAY", "AcDbUnderlayReference", 0, underlayFields, underlayGroups, true},
    {"DGNUNDERLAY", "AcDbUnderlayReference", 0, underlayFields, underlayGroups, true},
    {"VISUALSTYLE", "AcDbVisualStyle", 0, visualStyleFields, visualStyleGroups},
    {"ACDB_TEXTOBJECTCONTEXTDATA_CLASS", "AcDbObjectContextData", 0, textContextFields, textContextGroups},
    {"ACDBDETAILVIEWSTYLE", "AcDbModelDocViewStyle", 0, detailViewStyleFields, detailViewStyleGroups},
    {"ACDBSECTIONVIEWSTYLE", "AcDbModelDocViewStyle", 0, sectionViewStyleFields, sectionViewStyleGroups},
    {"ACDB_BLOCKREPRESENTATION_DATA", "AcDbBlockRepresentationData", 0, blockRepresentationFields,
     blockRepresentationGroups},
    {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", "AcDbDynamicBlockPurgePreventer", 0, purgePreventerFields,
     purgePreventerGroups},
    {"ACDBPERSSUBENTMANAGER", "AcDbPersSubentManager", 0, persSubentManagerFields, persSubentManagerGroups},
    {"ACDBASSOCPERSSUBENTMANAGER", "AcDbAssocPersSubentManager", 0, assocPersSubentManagerFields,
     assocPersSubentManagerGroups},
    {"ACAD_EVALUATION_GRAPH", "AcDbEvalGraph", 0, evalGraphFields, evalGraphGroups},
    {"CELLSTYLEMAP", "AcDbCellStyleMap", 0, cellStyleMapFields, cellStyleMapGroups},
};

const ProxyKind* kindOf(std::string_view dxfName) {
  for (const ProxyKind& k : kKinds)
    if (dxfName == k.dxfName) return &k;
  return nullptr;
}

}  // namespace

bool DwgModelMaker::proxyObjectFits(const OdDbProxyObject* p) const {
  const ProxyKind* kind = kindOf(p->originalDxfName().toUtf8());
  if (!kind) return false;
  ProxyGroups groups(*this, p->groups());
  groups.setObject(p);
  DwgFieldsVariant fields;
  if (groups.ok()) kind->toFields(groups, fields);
  return groups.ok();
}

bool DwgModelMaker::addProxyObject(const OdDbProxyObject* p) {
  const std::string name = p->originalDxfName().toUtf8();
  const ProxyKind* kind = kindOf(name);
  if (!kind || kind->entity) return false;
  ProxyGroups groups(*this, p->groups());
  groups.setObject(p);
  DwgFieldsVariant fields;
  if (groups.ok()) kind->toFields(groups, fields);
  if (!groups.ok()) return false;
  const std::uint16_t type = kind->fixedType ? kind->fixedType : classNumber(kind->dxfName);
  if (!type) return false;
  DwgObject& o = add(h(p->objectId()), type, kind->dxfName, false);
  common(o, p, h(p->ownerId()));
  o.fields = std::move(fields);
  // A graph evaluates the expressions its nodes name: without them it is
  // left out.
  if (const auto* graph = std::get_if<DwgEvalGraphData>(&o.fields))
    for (const DwgEvalNode& n : graph->nodes) m_needed.emplace_back(o.handle, n.expression);
  return true;
}

bool DwgModelMaker::addProxyEntity(const OdDbProxyEntity* p, std::uint64_t block, unsigned entMode) {
  const std::string name = p->originalDxfName().toUtf8();
  const ProxyKind* kind = kindOf(name);
  if (!kind || !kind->entity) return false;
  ProxyGroups groups(*this, p->groups(), kind->subclass);
  DwgFieldsVariant fields;
  if (groups.ok()) kind->toFields(groups, fields);
  if (!groups.ok()) return false;
  const std::uint16_t type = classNumber(kind->dxfName);
  if (!type) return false;
  DwgObject& o = add(h(p->objectId()), type, kind->dxfName, true);
  entityCommon(o, p);
  o.ent.entMode = entMode;
  common(o, p, block);
  o.fields = std::move(fields);
  // An underlay shows its definition: without it the underlay is left out.
  if (const auto* u = std::get_if<DwgUnderlayData>(&o.fields)) m_needed.emplace_back(o.handle, u->definition);
  return true;
}

OdDbEntityPtr dwgBuildProxyEntityKind(DwgBuilder& b, const DwgObject& o) {
  OdDbEntityPtr e = b.proxy(o);
  const ProxyKind* kind = kindOf(o.dxfName);
  if (!kind || !kind->entity || !o.fieldsRead || std::holds_alternative<std::monostate>(o.fields)) return e;
  // The kind's own groups after its subclass marker; the common ones are
  // the entity's own data.
  auto& groups = static_cast<OdDbProxyEntity&>(*e).groups();
  groups.push_back({100, kind->subclass});
  GroupsOut out(groups);
  kind->toGroups(out, o.fields, b.version());
  return e;
}

void dwgBuildProxyKind(DwgBuilder& b, const DwgObject& o) {
  const ProxyKind* kind = kindOf(o.dxfName);
  if (!kind || kind->entity || !kind->toGroups || !o.fieldsRead || std::holds_alternative<std::monostate>(o.fields))
    return;
  auto p = dwgProxyObject(o, kind->subclass);
  GroupsOut out(p->groups(), &b);
  kind->toGroups(out, o.fields, b.version());
  b.add(p.get(), o, b.id(o.owner));
}

// ---- materials ----
// A material's groups name each colour and map by codes of their own. The
// DXF files leave out values at their defaults: a colour's method 0 and
// factor 1, a map's blend 1, source 1 (an image file; 0 for the refraction
// map, whose source is written only when set), mapping values 2, 1, 1 and
// the identity transform; the values files from 2007 on add at 0, but for
// the channel flags, always written.

namespace {

struct MaterialColorCodes {
  int method, factor, value;
};
constexpr MaterialColorCodes kMaterialColorCodes[3] = {{70, 40, 90}, {71, 41, 91}, {76, 45, 92}};

struct MaterialMapCodes {
  int blend, source, file;
  std::array<int, 3> mapping;
  int transform;
};
constexpr MaterialMapCodes kMaterialMapCodes[6] = {
    {42, 72, 3, {73, 74, 75}, 43},       {46, 77, 4, {78, 79, 170}, 47},      {48, 171, 6, {172, 173, 174}, 49},
    {141, 175, 7, {176, 177, 178}, 142}, {143, 179, 8, {270, 271, 272}, 144}, {146, 273, 9, {274, 275, 276}, 147},
};
constexpr std::size_t kRefractionMap = 5;

DwgMaterialColor& materialColor(DwgMaterialData& d, std::size_t i) {
  return i == 0 ? d.ambient : i == 1 ? d.diffuse : d.specular;
}

void materialFields(ProxyGroups& g, DwgMaterialData& d) {
  g.text(1, d.name);
  g.text(2, d.description, false);
  for (std::size_t i = 0; i < 3; ++i) {
    DwgMaterialColor& c = materialColor(d, i);
    const MaterialColorCodes& k = kMaterialColorCodes[i];
    g.integer(k.method, c.method, false);
    g.real(k.factor, c.factor, false);
    g.integer(k.value, c.value, false);
  }
  for (std::size_t i = 0; i < d.maps.size(); ++i) {
    DwgMaterialMap& m = d.maps[i];
    const MaterialMapCodes& k = kMaterialMapCodes[i];
    g.real(k.blend, m.blend, false);
    g.text(k.file, m.file, false);
    m.source = i == kRefractionMap && m.file.empty() ? 0 : 1;
    g.integer(k.source, m.source, false);
    for (std::size_t j = 0; j < 3; ++j) g.integer(k.mapping[j], m.mapping[j], false);
    // The transform is all sixteen values or none.
    std::size_t n = 0;
    for (const OdDbDxfGroup& x : g.all()) {
      if (x.code != k.transform) continue;
      if (n == m.transform.size() || !ProxyGroups::parseReal(x.value, m.transform[n])) return g.fail();
      ++n;
    }
    if (n != 0 && n != m.transform.size()) return g.fail();
  }
  g.real(44, d.gloss, false);
  g.real(140, d.opacity, false);
  g.real(145, d.refractionIndex, false);
  g.real(148, d.translucence, false);
  g.real(149, d.selfIllumination, false);
  g.real(468, d.reflectivity, false);
  g.integer(93, d.illuminationModel, false);
  g.integer(94, d.channels, false);
}

void materialGroups(GroupsOut& out, const DwgMaterialData& d, DwgVersion v) {
  out.text(1, d.name);
  if (!d.description.empty()) out.text(2, d.description);
  auto color = [&](std::size_t i) {
    const DwgMaterialColor& c = i == 0 ? d.ambient : i == 1 ? d.diffuse : d.specular;
    const MaterialColorCodes& k = kMaterialColorCodes[i];
    if (c.method != 0) out.integer(k.method, c.method);
    if (c.factor != 1) out.real(k.factor, c.factor);
    if (c.method == 1) out.integer(k.value, c.value);
  };
  auto map = [&](std::size_t i) {
    const DwgMaterialMap& m = d.maps[i];
    const MaterialMapCodes& k = kMaterialMapCodes[i];
    if (m.blend != 1) out.real(k.blend, m.blend);
    if (m.source != (i == kRefractionMap ? 0 : 1)) out.integer(k.source, m.source);
    if (m.source == 1 && !m.file.empty()) out.text(k.file, m.file);
    constexpr std::array<std::uint8_t, 3> kMapping{2, 1, 1};
    for (std::size_t j = 0; j < 3; ++j)
      if (m.mapping[j] != kMapping[j]) out.integer(k.mapping[j], m.mapping[j]);
    if (m.transform != DwgMaterialMap().transform)
      for (double x : m.transform) out.real(k.transform, x);
  };
  color(0);
  color(1);
  map(0);
  if (d.gloss != 0.5) out.real(44, d.gloss);
  color(2);
  map(1);
  map(2);
  if (d.opacity != 1) out.real(140, d.opacity);
  map(3);
  map(4);
  if (d.refractionIndex != 1) out.real(145, d.refractionIndex);
  map(5);
  if (v < DwgVersion::R2007) return;
  if (d.translucence != 0) out.real(148, d.translucence);
  if (d.selfIllumination != 0) out.real(149, d.selfIllumination);
  if (d.reflectivity != 0) out.real(468, d.reflectivity);
  if (d.illuminationModel != 0) out.integer(93, d.illuminationModel);
  out.integer(94, d.channels);
}

}  // namespace

bool DwgModelMaker::addMaterial(const OdDbMaterial* m) {
  std::vector<OdDbDxfGroup> groups = m->groups();
  // A material made in the drawing database has its name and description only.
  if (groups.empty()) {
    groups.push_back({1, m->name().toUtf8()});
    if (!m->description().isEmpty()) groups.push_back({2, m->description().toUtf8()});
  }
  groups.insert(groups.begin(), OdDbDxfGroup{100, "AcDbMaterial"});
  ProxyGroups g(*this, groups);
  DwgMaterialData d;
  if (g.ok()) materialFields(g, d);
  const std::uint16_t type = classNumber("MATERIAL");
  if (!g.ok() || !type) return false;
  DwgObject& o = add(h(m->objectId()), type, "MATERIAL", false);
  common(o, m, h(m->ownerId()));
  dwgFieldsEmplace<DwgMaterialData>(o.fields) = std::move(d);
  return true;
}

void dwgBuildMaterial(DwgBuilder& b, const DwgObject& o, const DwgMaterialData& d) {
  auto m = odMakeObject<OdDbMaterial>();
  m->setName(OdString(d.name));
  m->setDescription(OdString(d.description));
  GroupsOut out(m->groups(), &b);
  materialGroups(out, d, b.version());
  b.add(m.get(), o, b.id(o.owner));
}
