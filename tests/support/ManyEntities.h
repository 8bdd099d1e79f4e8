// A drawing of many plain entities for tests of work split over the cores:
// count entities in model space, every textEvery-th a text with its own
// string, the others lines whose points all differ.
#pragma once

#include "OdDbAll.h"

#include <string>

namespace cvntest {

inline OdDbDatabasePtr manyLinesAndTexts(int count, int textEvery) {
  OdDbDatabasePtr db = odMakeObject<OdDbDatabase>();
  db->createDefaultObjects();
  auto ms = odOpen<OdDbBlockTableRecord>(db->getModelSpaceId());
  for (int i = 0; i < count; ++i) {
    if (i % textEvery == 0) {
      auto text = odMakeObject<OdDbText>();
      text->setPosition(OdGePoint3d(i, -i, 0));
      text->setTextString(OdString(("label " + std::to_string(i)).c_str()));
      ms->appendOdDbEntity(text.get());
    } else {
      auto line = odMakeObject<OdDbLine>();
      line->setStartPoint(OdGePoint3d(i * 0.5, i % 97, 0));
      line->setEndPoint(OdGePoint3d(i * 0.25, i % 89, i % 3));
      ms->appendOdDbEntity(line.get());
    }
  }
  return db;
}

}  // namespace cvntest
