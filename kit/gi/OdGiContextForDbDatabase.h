// Drawing context for a drawing database: which drawing is drawn, its
// fill mode and line-weight display, and the plot style table (CTB) in
// force.
#pragma once
#include "OdGiContext.h"
#include "OdGiPlotStyleTable.h"
#include <cstddef>
#include <span>

class OdDbDatabase;

class OdGiContextForDbDatabase : public OdGiContext {
 public:
  OdGiContextForDbDatabase();
  ~OdGiContextForDbDatabase() override;
  OdGiContextForDbDatabase(const OdGiContextForDbDatabase&) = delete;
  OdGiContextForDbDatabase& operator=(const OdGiContextForDbDatabase&) = delete;

  // The drawing; the context keeps a reference to it while it holds it.
  // bEnableGsModel is accepted for callers' sake; views always regenerate.
  void setDatabase(OdDbDatabase* pDb, bool bEnableGsModel = true);
  OdDbDatabase* getDatabase() const { return m_db; }

  // Loads a plot style table from the bytes of a .ctb file. Returns false
  // (and keeps the previous table) when the bytes are not a table.
  bool loadPlotStyleTable(std::span<const std::byte> ctbFile);
  const OdGiPlotStyleTable* plotStyleTable() const override { return m_plotStyles.isEmpty() ? nullptr : &m_plotStyles; }

  bool fillMode() const override;
  bool lineWeightDisplay() const override;

 private:
  OdDbDatabase* m_db = nullptr;  // one reference held while set
  OdGiPlotStyleTable m_plotStyles;
};
using OdGiContextForDbDatabasePtr = OdSmartPtr<OdGiContextForDbDatabase>;
