// Base of every drawable object in a block: layer, colour, linetype and
// its scale, line weight, transparency, visibility. Geometry lives in the
// subclasses; drawing them is the vectorizer's job (kit/gi).
#pragma once
#include "OdDbObject.h"
#include "OdCmColor.h"
#include "OdGeExtents3d.h"

#include <memory>
#include <string>

class OdDbEntity : public OdDbObject {
  ODRX_DECLARE_MEMBERS(OdDbEntity);

 public:
  // The block record that holds the entity (its owner).
  OdDbObjectId blockId() const { return ownerId(); }

  // Layer: the name is read from the layer record; setting by name looks the
  // layer up in the entity's database (eKeyNotFound when it has none such).
  OdString layer() const;
  OdDbObjectId layerId() const { return OdDbObjectId(m_layer); }
  OdResult setLayer(const OdString& name);
  void setLayer(OdDbObjectId id) { m_layer = id.stub(); }

  // Linetype: a null id means ByLayer unless the database says otherwise.
  OdString linetype() const;
  OdDbObjectId linetypeId() const { return OdDbObjectId(m_linetype); }
  OdResult setLinetype(const OdString& name);
  void setLinetype(OdDbObjectId id) { m_linetype = id.stub(); }
  double linetypeScale() const { return m_ltScale; }
  void setLinetypeScale(double s) { m_ltScale = s; }

  OdCmColor color() const { return OdCmColor(m_color); }
  const OdCmEntityColor& entityColor() const { return m_color; }
  void setColor(const OdCmColor& c) { m_color = c.entityColor(); }
  void setColor(const OdCmEntityColor& c) { m_color = c; }
  OdInt16 colorIndex() const { return m_color.colorIndex(); }
  void setColorIndex(OdInt16 index) { m_color.setColorIndex(index); }

  OdDb::LineWeight lineWeight() const { return OdDb::LineWeight(m_lineWeight); }
  void setLineWeight(OdDb::LineWeight lw) { m_lineWeight = OdInt16(lw); }
  OdCmTransparency transparency() const { return m_transparency; }
  void setTransparency(const OdCmTransparency& t) { m_transparency = t; }
  OdDb::Visibility visibility() const { return m_invisible ? OdDb::kInvisible : OdDb::kVisible; }
  void setVisibility(OdDb::Visibility v) { m_invisible = (v == OdDb::kInvisible); }

  // Plot style by name (PLOTSTYLE dictionary entry), material: kept for writing back.
  OdDbObjectId plotStyleNameId() const { return OdDbObjectId(extraIfAny() ? extraIfAny()->plotStyle : nullptr); }
  void setPlotStyleName(OdDbObjectId id);
  OdDbObjectId materialId() const { return OdDbObjectId(extraIfAny() ? extraIfAny()->material : nullptr); }
  void setMaterial(OdDbObjectId id);

  // Proxy graphics of the entity as stored in the file (group 310), for entities
  // the kit cannot draw itself. Empty when none.
  const std::string& proxyGraphics() const;
  void setProxyGraphics(std::string data);

  // World extents of the entity's own geometry. eNotApplicable when it has
  // none the kit can compute (texts and other entities whose extents need fonts).
  virtual OdResult getGeomExtents(OdGeExtents3d& ext) const;

  // Copies the common properties of another entity.
  void setPropertiesFrom(const OdDbEntity* other);

 private:
  OdDbStub* m_layer = nullptr;
  OdDbStub* m_linetype = nullptr;
  double m_ltScale = 1.0;
  OdCmEntityColor m_color;
  OdCmTransparency m_transparency;
  // The line weight (the standard weights and the negative ByLayer, ByBlock
  // and Default) and the visibility share two bytes, so that the entity's
  // own part fills whole eight-byte words.
  OdInt16 m_lineWeight : 15 = OdDb::kLnWtByLayer;
  OdUInt16 m_invisible : 1 = 0;
};

using OdDbEntityPtr = OdSmartPtr<OdDbEntity>;

// Base of lines and curves.
class OdDbCurve : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbCurve);

 public:
  virtual bool isClosed() const { return false; }
};
using OdDbCurvePtr = OdSmartPtr<OdDbCurve>;
