// The entity draw table: one small draw function per entity class. The
// view looks a drawable's class up here (the nearest registered base class
// answers for classes without their own row) and calls the function with
// the traits already resolved.
#pragma once
#include "OdGiWorldDraw.h"
#include <vector>

class OdDbEntity;
class OdRxClass;

using OdGiDrawFunction = void (*)(const OdDbEntity& entity, OdGiWorldDraw& wd);

class OdGiDrawTable {
 public:
  struct Row {
    const OdRxClass* cls;
    OdGiDrawFunction draw;
  };
  explicit OdGiDrawTable(std::vector<Row> rows) : m_rows(std::move(rows)) {}
  // The function for the class or its nearest base with a row; null if none.
  OdGiDrawFunction find(const OdRxClass* cls) const;
  const std::vector<Row>& rows() const { return m_rows; }

 private:
  std::vector<Row> m_rows;
};

// The table of every entity kind the kit draws.
const OdGiDrawTable& odGiDrawTable();
