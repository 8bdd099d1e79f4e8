// Binding a loaded external reference: its dependent symbols get names of
// their own in the host drawing and the xref block becomes an ordinary block.
#include "OdDbXRefManager.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecords.h"

#include <string>
#include <vector>

namespace {

constexpr OdInt16 kDependentFlags = 16 | 32;

// "REF$n$NAME" with the first n whose name the table does not hold yet; with
// insertBind the bare name when it is free.
OdString boundName(const OdDbSymbolTable& table, const OdString& refName, const OdString& name, bool insertBind) {
  if (insertBind && !table.has(name)) return name;
  for (int n = 0;; ++n) {
    OdString candidate = refName + L"$" + OdString::fromUtf8(std::to_string(n)) + L"$" + name;
    if (!table.has(candidate)) return candidate;
  }
}

void bindTable(OdDbObjectId tableId, const OdString& refName, bool insertBind) {
  auto table = odOpen<OdDbSymbolTable>(tableId, OdDb::kForWrite);
  if (!table) return;
  const OdString prefix = refName + L"|";
  const int prefixLength = prefix.getLength();
  const std::vector<OdDbObjectId> ids = table->recordIds();
  for (OdDbObjectId id : ids) {
    auto record = odOpen<OdDbSymbolTableRecord>(id, OdDb::kForWrite);
    if (!record || !record->isDependent()) continue;
    const OdString& name = record->getName();
    if (name.getLength() <= prefixLength || name.left(prefixLength).iCompare(prefix) != 0) continue;
    record->setName(boundName(*table, refName, name.mid(prefixLength), insertBind));
    record->setFlags(OdInt16(record->flags() & ~kDependentFlags));
  }
}

}  // namespace

OdResult OdDbXRefMan::bind(OdDbBlockTableRecord* block, bool insertBind) {
  if (!block || !block->isFromExternalReference()) return eNotApplicable;
  if (block->xrefStatus() != OdDb::kXrfResolved) return eNotApplicable;
  OdDbDatabase* host = block->database();
  if (!host) return eNoDatabase;

  const OdString refName = block->getName();
  for (OdDbObjectId tableId : {host->getLayerTableId(), host->getLinetypeTableId(), host->getTextStyleTableId(),
                               host->getDimStyleTableId(), host->getBlockTableId()})
    bindTable(tableId, refName, insertBind);

  block->setBlockFlags(OdInt16(block->blockFlags() & ~(OdDbBlockTableRecord::kXref | OdDbBlockTableRecord::kOverlay)));
  block->setFlags(OdInt16(block->flags() & ~kDependentFlags));
  block->setPathName(OdString());
  block->setXrefStatus(OdDb::kXrfNotAnXref);
  return eOk;
}
