#include "OdGiModelerModule.h"

#include "OdDbDatabase.h"
#include "OdMdSectionData.h"

#include <cmath>

OdGiModelerModule::OdGiModelerModule(OdString name) : OdRxModule(std::move(name)) {}
OdGiModelerModule::~OdGiModelerModule() = default;

std::string OdGiModelerModule::dataOf(const OdDbModelerGeometry& entity) const {
  if (!entity.acisData().empty()) return entity.acisData();
  OdDbDatabase* db = entity.database();
  if (!db || db->acdsData().empty()) return {};
  const auto& section = db->acdsData();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_index || m_indexedSection != section.data() || m_indexedSize != section.size()) {
    m_index = std::make_unique<OdMdSectionIndex>(section);
    m_indexedSection = section.data();
    m_indexedSize = section.size();
  }
  return m_index->dataOf(entity.handle().value());
}

bool OdGiModelerModule::draw(const OdDbModelerGeometry& entity, OdGiWorldDraw& wd) const {
  const std::string data = dataOf(entity);
  if (data.empty()) return false;
  const std::vector<OdMdEdge> edges = OdMd::edgesOf(data);
  odGiDrawModelerEdges(edges, wd);
  return !edges.empty();
}

void odGiDrawModelerEdges(const std::vector<OdMdEdge>& edges, OdGiWorldDraw& wd) {
  for (const OdMdEdge& e : edges) {
    if (wd.isRegenAborted()) return;
    switch (e.kind) {
      case OdMdEdge::kLine: {
        const OdGePoint3d pts[2] = {e.start, e.end};
        wd.geometry().polylineProc(2, pts, nullptr, nullptr, -1);
        break;
      }
      case OdMdEdge::kEllipse: {
        OdGiEllipArc arc;
        arc.center = e.center;
        arc.majorAxis = e.major;
        arc.minorAxis = e.minor;
        arc.startAngle = e.startAngle;
        arc.endAngle = e.startAngle + e.sweep;
        wd.geometry().ellipArcProc(arc, nullptr, kOdGiArcSimple, nullptr);
        break;
      }
      case OdMdEdge::kNurbs: {
        OdGiNurbsCurve curve;
        curve.degree = e.degree;
        curve.controlPoints = e.controlPoints;
        curve.knots = e.knots;
        curve.weights = e.weights;
        if (curve.isValid()) wd.geometry().nurbsProc(curve);
        break;
      }
    }
  }
}

OdRxModule* odModelerGeometryModuleEntry(const OdString& name) { return new OdGiModelerModule(name); }
