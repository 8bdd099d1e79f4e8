#include "OdGiContextForDbDatabase.h"

#include "OdDbDatabase.h"

OdGiContextForDbDatabase::OdGiContextForDbDatabase() = default;

OdGiContextForDbDatabase::~OdGiContextForDbDatabase() {
  if (m_db) m_db->release();
}

void OdGiContextForDbDatabase::setDatabase(OdDbDatabase* pDb, bool) {
  if (pDb) pDb->addRef();
  if (m_db) m_db->release();
  m_db = pDb;
}

bool OdGiContextForDbDatabase::loadPlotStyleTable(std::span<const std::byte> ctbFile) {
  return m_plotStyles.load(ctbFile);
}

bool OdGiContextForDbDatabase::fillMode() const { return m_db ? m_db->getFILLMODE() : true; }

bool OdGiContextForDbDatabase::lineWeightDisplay() const { return m_db && m_db->getLWDISPLAY(); }
