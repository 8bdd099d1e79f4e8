// Fuzz target: the modeler data reader (SAT text, ciphered or plain, and
// SAB binary) and the edges made from it, with every curve turned into
// points as a device would.
#include "OdGiTessellation.h"
#include "OdMdEdges.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<OdGePoint3d> points;
  for (const OdMdEdge& e : OdMd::edgesOf(bytes)) {
    points.clear();
    if (e.kind == OdMdEdge::kEllipse) {
      OdGiTessellation::appendEllipticalArc(points, e.center, e.major, e.minor, e.startAngle, e.sweep, 0.01);
    } else if (e.kind == OdMdEdge::kNurbs) {
      OdGiNurbsCurve curve;
      curve.degree = e.degree;
      curve.controlPoints = e.controlPoints;
      curve.knots = e.knots;
      curve.weights = e.weights;
      OdGiTessellation::appendNurbs(points, curve, 0.01);
    }
  }
  return 0;
}
