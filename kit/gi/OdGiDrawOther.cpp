// Draw functions of the remaining kinds: multilines from their style,
// wipeouts as fills in the background colour, shapes, images (pixels and frame),
// subdivision meshes as shells, and solids kept as modeler data through the
// modeler module.
#include "OdDbFaces.h"
#include "OdDbMline.h"
#include "OdDbOtherEntities.h"
#include "OdDbRasterImage.h"
#include "OdGiDrawFunctions.h"
#include "OdGiModelerModule.h"
#include "OdGiRasterModule.h"
#include "OdGiTextSupport.h"

#include <cmath>
#include <iostream>
#include <vector>

namespace {

OdGeVector3d unitNormal(const OdGeVector3d& n) { return n.isZeroLength() ? OdGeVector3d::kZAxis : n.normal(); }

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Corners of an image's visible part: its clip boundary when clipping is
// on, else the whole image. Pixel coordinates run right and down from the
// centre of the top-left pixel.
std::vector<OdGePoint3d> imageOutline(const OdDbRasterImage& image) {
  const OdGeVector3d u = image.uVector(), v = image.vVector();
  const double w = image.imageSize().x, h = image.imageSize().y;
  if (!std::isfinite(w + h) || !(w > 0) || !(h > 0) || !finite(image.origin())) return {};
  auto world = [&](double px, double py) { return image.origin() + u * (px + 0.5) + v * (h - (py + 0.5)); };
  std::vector<OdGePoint3d> pts;
  const auto& clip = image.clipBoundary();
  if (image.isClipped() && image.clipBoundaryType() == OdDbRasterImage::kRect && clip.size() >= 2) {
    const OdGePoint2d a = clip[0], b = clip[1];
    pts = {world(a.x, a.y), world(b.x, a.y), world(b.x, b.y), world(a.x, b.y)};
  } else if (image.isClipped() && clip.size() >= 3) {
    for (const auto& p : clip) pts.push_back(world(p.x, p.y));
    if (pts.size() > 3 && (pts.front() - pts.back()).isZeroLength()) pts.pop_back();
  } else {
    pts = {world(-0.5, h - 0.5), world(w - 0.5, h - 0.5), world(w - 0.5, -0.5), world(-0.5, -0.5)};
  }
  std::erase_if(pts, [](const OdGePoint3d& p) { return !finite(p); });
  return pts;
}

}  // namespace

void odGiDrawMline(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& ml = static_cast<const OdDbMline&>(e);
  const auto& vertices = ml.vertices();
  if (vertices.size() < 2) return;
  std::size_t elements = 0;
  for (const auto& v : vertices) elements = std::max<std::size_t>(elements, v.elementParams.size());
  // Each element runs through the vertices, offset along each vertex's miter.
  std::vector<OdGePoint3d> pts;
  for (std::size_t i = 0; i < elements; ++i) {
    pts.clear();
    for (const auto& v : vertices) {
      if (i >= v.elementParams.size() || v.elementParams[unsigned(i)].isEmpty()) continue;
      const double offset = v.elementParams[unsigned(i)][0];
      if (!std::isfinite(offset) || !finite(v.position)) continue;
      pts.push_back(v.position + v.miter * offset);
    }
    if (ml.closedMline() && pts.size() > 2) pts.push_back(pts.front());
    if (pts.size() >= 2) wd.geometry().polylineProc(OdInt32(pts.size()), pts.data(), nullptr, nullptr, -1);
  }
}

void odGiDrawWipeout(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& wipeout = static_cast<const OdDbWipeout&>(e);
  std::vector<OdGePoint3d> pts = imageOutline(wipeout);
  if (pts.size() < 3) return;
  OdGiSubEntityTraits& traits = wd.subEntityTraits();
  const OdCmEntityColor color = traits.trueColor();
  const OdGiFillType fill = traits.fillType();
  const ODCOLORREF bg = wd.context() ? wd.context()->paletteBackground() : 0xFFFFFF;
  OdCmEntityColor background;
  background.setRGB(ODGETRED(bg), ODGETGREEN(bg), ODGETBLUE(bg));
  traits.setTrueColor(background);
  traits.setFillType(kOdGiFillAlways);
  wd.geometry().polygonProc(OdInt32(pts.size()), pts.data(), nullptr, nullptr);
  traits.setFillType(fill);
  traits.setTrueColor(color);
}

void odGiDrawRasterImage(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& image = static_cast<const OdDbRasterImage&>(e);
  std::vector<OdGePoint3d> pts = imageOutline(image);
  if (pts.size() < 3) return;
  // The pixels come from the image file through the raster module when the
  // program links it (devices that draw no pictures ignore them); the
  // frame shows where the image lies either way.
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString(L"RasterProcessor"));
  if (auto* raster = dynamic_cast<OdGiRasterModule*>(module.get())) raster->draw(image, wd);
  pts.push_back(pts.front());
  wd.geometry().polylineProc(OdInt32(pts.size()), pts.data(), nullptr, nullptr, -1);
}

void odGiDrawShape(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& shape = static_cast<const OdDbShape&>(e);
  const double size = shape.size();
  if (!(size > 0) || !std::isfinite(size) || !finite(shape.position())) return;
  const double width = shape.widthFactor() > 0 && std::isfinite(shape.widthFactor()) ? shape.widthFactor() : 1.0;
  const OdGeVector3d normal = unitNormal(shape.normal());
  OdGeVector3d xDir = OdGeMatrix3d::arbitraryXAxis(normal);
  if (std::isfinite(shape.rotation())) xDir.rotateBy(shape.rotation(), normal);
  const OdGeVector3d yDir = normal.crossProduct(xDir);
  OdGiTextStyle style = odGiTextStyleFor(shape.styleId(), wd);
  style.setIsShape(true);
  style.setTextSize(size);
  style.setXScale(width);
  wd.geometry().shapeProc(shape.position(), xDir * (size * width), yDir * size, shape.shapeNumber(), &style, nullptr);
}

void odGiDrawSubDMesh(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& mesh = static_cast<const OdDbSubDMesh&>(e);
  const auto& v = mesh.vertices();
  const auto& f = mesh.faceList();
  if (v.isEmpty() || f.isEmpty()) return;
  for (const auto& p : v)
    if (!finite(p)) return;
  wd.geometry().shellProc(OdInt32(v.size()), v.getPtr(), OdInt32(f.size()), f.getPtr(), nullptr, nullptr, nullptr);
}

void odGiDrawModelerGeometry(const OdDbEntity& e, OdGiWorldDraw& wd) {
  // Regions, solids and bodies are drawn by the modeler module when the program links it.
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString(L"ModelerGeometry"));
  if (auto* modeler = dynamic_cast<OdGiModelerModule*>(module.get())) {
    modeler->draw(static_cast<const OdDbModelerGeometry&>(e), wd);
    return;
  }
  static OdStaticRxObject<OdGiContext> defaults;
  OdGiContext* ctx = wd.context() ? wd.context() : &defaults;
  // A notice line on the standard output, which a log file takes over.
  const std::string kind = e.isA()->nameA();
  if (ctx->fontCache().firstNotice("modeler:" + kind))
    std::cout << kind << " entities are not drawn: they need a solid modeler" << std::endl;
}
