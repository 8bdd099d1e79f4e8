#include "OdDbAuditInfo.h"

void OdDbAuditInfo::reportError(const OdString& name, const OdString& value, const OdString& validation,
                                const OdString& defaultValue) {
  errorsFound(1);
  if (m_fix) errorsFixed(1);
  MsgInfo info{name, value, validation, defaultValue, true};
  setLastInfo(info);
  printError(name, value, validation, defaultValue);
}

void OdDbAuditInfo::printError(const OdString&, const OdString&, const OdString&, const OdString&) {}
void OdDbAuditInfo::printInfo(const OdString&) {}
const OdDbAuditInfo::MsgInfo& OdDbAuditInfo::getLastInfo() { return m_last; }
void OdDbAuditInfo::setLastInfo(MsgInfo& info) { m_last = info; }
