#include "OdGsBitmapDevice.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <thread>

#include "OdGsBaseVectorizeViewDef.h"
#include "OdUsableCores.h"
#include "OdRxDictionary.h"

namespace {

constexpr const OdChar* kBitPerPixel = L"BitPerPixel";
constexpr const OdChar* kRasterImage = L"RasterImage";

// A view of the bitmap device: sends the colour and line weight of each
// traits change to the cairo geometry.
class OdGsBitmapView : public OdGsBaseVectorizeViewDef {
 public:
  explicit OdGsBitmapView(OdGsBitmapDevice& device) : m_device(device) {}

  void beginViewVectorization() override {
    OdGsBaseVectorizeViewDef::beginViewVectorization();
    m_device.geometry().setDrawContext(drawContext());
    m_device.geometry().setDeviation(this);
  }

  void onTraitsModified() override {
    OdGsBaseVectorizeViewDef::onTraitsModified();
    const OdGiSubEntityTraitsData& t = effectiveTraits();
    const OdCmEntityColor& c = t.trueColor();
    ODCOLORREF rgb = c.isByColor() ? ODRGB(c.red(), c.green(), c.blue()) : m_device.getColor(OdUInt16(t.color()));
    // Colour 7 follows the background: black on light, white on dark.
    if (!c.isByColor() && t.color() == 7) {
      const ODCOLORREF bg = m_device.getBackgroundColor();
      const int lum = ODGETRED(bg) * 299 + ODGETGREEN(bg) * 587 + ODGETBLUE(bg) * 114;
      rgb = lum > 127500 ? ODRGB(0, 0, 0) : ODRGB(255, 255, 255);
    }
    m_device.geometry().setColor(rgb);
    m_device.geometry().setLineWidth(double(lineweightToPixels(t.lineWeight())));
  }

 private:
  OdGsBitmapDevice& m_device;
};

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

OdGsBitmapDevice::OdGsBitmapDevice() : m_threads(std::clamp(odUsableCores(), 1u, kMaxThreads)) {
  properties()->putAt(kBitPerPixel, odVariant(OdUInt32(24)));
}

OdGsViewPtr OdGsBitmapDevice::createView(const OdGsClientViewInfo* pViewInfo, bool bEnableLayerVisibilityPerView) {
  OdSmartPtr<OdGsBitmapView> view(new OdGsBitmapView(*this));
  view->init(this, pViewInfo, bEnableLayerVisibilityPerView);
  view->output().setDestGeometry(m_geometry);
  return OdGsViewPtr(view.get());
}

OdGiRasterImagePtr OdGsBitmapDevice::rasterImage() const {
  OdRxObjectPtr obj = const_cast<OdGsBitmapDevice*>(this)->properties()->getAt(kRasterImage);
  return OdGiRasterImagePtr(dynamic_cast<OdGiRasterImage*>(obj.get()));
}

void OdGsBitmapDevice::update(OdGsDCRect* pUpdatedRect) {
  properties()->putAt(kRasterImage, OdRxObjectPtr());
  const OdGsDCRect& rect = outputRect();
  // The image holds the output rectangle with a blank border on every side
  // as wide as the rectangle's offset from the origin.
  const long left = std::min(rect.m_min.x, rect.m_max.x), top = std::min(rect.m_min.y, rect.m_max.y);
  if (left < 0 || top < 0) return;
  const long width = rect.width() + 2 * left, height = rect.height() + 2 * top;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || (long long)width * height > kMaxPixels)
    return;

  OdRxObjectPtr bppValue = properties()->getAt(kBitPerPixel);
  auto* v = dynamic_cast<OdRxVariantValue*>(bppValue.get());
  const OdUInt32 bpp = (v && v->asInt() == 32) ? 32 : 24;
  // The picture is drawn straight into the image's pixels.
  OdSmartPtr<OdGiBitmapImage> image;
  try {
    image = OdSmartPtr<OdGiBitmapImage>(new OdGiBitmapImage(int(width), int(height), bpp));
  } catch (const std::bad_alloc&) { return; }
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(
      image->pixels(), CAIRO_FORMAT_RGB24, int(width), int(height), image->stride()));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return;
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return;

  const ODCOLORREF bg = getBackgroundColor();
  cairo_set_source_rgb(cr.get(), ODGETRED(bg) / 255.0, ODGETGREEN(bg) / 255.0, ODGETBLUE(bg) / 255.0);
  cairo_paint(cr.get());
  cairo_surface_flush(surface.get());

  {
    // The bands draw on the image's pixels until the end of this block,
    // however it is left.
    struct Drawing {
      OdGiCairoGeometry& geometry;
      ~Drawing() { geometry.endBands(); }
    } drawing{m_geometry};
    m_geometry.beginBands(image->pixels(), int(width), int(height), image->stride(), m_threads);
    OdGsBaseVectorizeDevice::update(pUpdatedRect);
  }
  cairo_surface_mark_dirty(surface.get());
  cr.reset();
  surface.reset();
  properties()->putAt(kRasterImage, OdRxObjectPtr(image.get()));
}

OdGsDevicePtr OdGsBitmapModule::createDevice() const { return OdGsDevicePtr(new OdGsBitmapDevice); }

OdRxModule* odWinBitmapModuleEntry(const OdString& name) { return new OdGsBitmapModule(name); }
