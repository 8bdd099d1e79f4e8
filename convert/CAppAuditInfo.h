// Audit information for recovering a damaged external-reference drawing: it
// keeps the kit's reports to itself, so no recovery message reaches the
// console.
#pragma once
#include "OdDbAuditInfo.h"

class OdDbHostAppServices;

class CAppAuditInfo : public OdDbAuditInfo {
 public:
  CAppAuditInfo() = default;

  void setHostAppServices(OdDbHostAppServices* services) { m_services = services; }
  OdDbHostAppServices* hostAppServices() const { return m_services; }

  // Reports are counted by the base and otherwise kept silent.
  void printError(const OdString&, const OdString&, const OdString&, const OdString&) override {}
  void printInfo(const OdString&) override {}

 private:
  OdDbHostAppServices* m_services = nullptr;
};
