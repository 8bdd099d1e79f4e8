#include "OdDbTexts.h"

#include "OdGeMatrix3d.h"

ODRX_DEFINE_MEMBERS(OdDbText, OdDbEntity, "TEXT")
ODRX_DEFINE_MEMBERS(OdDbAttributeDefinition, OdDbText, "ATTDEF")
ODRX_DEFINE_MEMBERS(OdDbAttribute, OdDbText, "ATTRIB")
ODRX_DEFINE_MEMBERS(OdDbMText, OdDbEntity, "MTEXT")

OdDbAttributeData::~OdDbAttributeData() = default;

OdSmartPtr<OdDbMText> OdDbAttributeData::getMTextAttribute() const {
  return OdSmartPtr<OdDbMText>(OdDbMText::cast(m_mtext.get()));
}

void OdDbAttributeData::setMTextAttribute(const OdSmartPtr<OdDbMText>& mtext) { m_mtext = OdRxObjectPtr(mtext.get()); }

double OdDbMText::rotation() const {
  // Angle of the direction measured in the plane of the normal from its OCS x axis.
  OdGeVector3d x = OdGeMatrix3d::arbitraryXAxis(m_normal);
  OdGeVector3d dir = m_direction;
  dir -= m_normal.normal() * dir.dotProduct(m_normal.normal());
  if (dir.isZeroLength()) return 0;
  return x.angleTo(dir, m_normal);
}

void OdDbMText::setRotation(double angle) {
  OdGeVector3d x = OdGeMatrix3d::arbitraryXAxis(m_normal);
  m_direction = x.rotateBy(angle, m_normal);
}
