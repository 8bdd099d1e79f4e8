// Audit information for recovering a damaged external-reference drawing: the
// kit's reports are counted by the base and printed nowhere, so no recovery
// message reaches the console.
#pragma once
#include "OdDbAuditInfo.h"

class OdDbHostAppServices;

class CAppAuditInfo : public OdDbAuditInfo {
 public:
  CAppAuditInfo() = default;

  // The host services the recovery runs for.
  void setHostAppServices(OdDbHostAppServices* services) { m_services = services; }
  OdDbHostAppServices* hostAppServices() const { return m_services; }

 private:
  OdDbHostAppServices* m_services = nullptr;
};
