#include "OdDbHyperlink.h"

#include "OdDbDatabase.h"

namespace {
const OdChar kApp[] = L"PE_URL";
}

OdString OdDbHyperlink::getDisplayString() const {
  if (!m_description.isEmpty()) return m_description;
  if (m_subLocation.isEmpty()) return m_url;
  return m_url + L"#" + m_subLocation;
}

const OdRxClass* OdDbEntityHyperlinkPE::desc() {
  static const OdRxClass s_desc("OdDbEntityHyperlinkPE", OdRxObject::desc());
  return &s_desc;
}

OdDbEntityHyperlinkPE* OdDbEntityHyperlinkPE::cast(const OdRxObject* obj) {
  return obj ? static_cast<OdDbEntityHyperlinkPE*>(obj->queryX(desc())) : nullptr;
}

OdResult OdDbEntityHyperlinkPE::getHyperlinkCollection(const OdRxObject* obj, OdDbHyperlinkCollectionPtr& links,
                                                       bool oneOnly, bool ignoreBlockDefinition) const {
  links = getHyperlinkCollection(obj, oneOnly, ignoreBlockDefinition);
  return eOk;
}

OdDbHyperlinkCollectionPtr OdDbEntityHyperlinkPE::getHyperlinkCollection(const OdRxObject* obj, bool, bool) const {
  // PE_URL data: 1001 PE_URL, 1000 URL, 1002 "{", 1000 description, then
  // optionally 1002 "{", 1071 flags, 1002 "}" and 1000 sub-location, 1002 "}".
  auto links = odMakeObject<OdDbHyperlinkCollection>();
  const OdDbObject* dbObj = OdDbObject::cast(obj);
  if (!dbObj) return links;
  OdResBufPtr rb = dbObj->xData(kApp);
  if (!rb) return links;
  OdString url, description, subLocation;
  int depth = 0, stringsInBraces = 0;
  bool haveUrl = false;
  for (const OdResBuf* p = rb->nextRb(); p; p = p->nextRb()) {
    if (p->restype() == 1002) {
      depth += p->getString() == OdString(L"{") ? 1 : -1;
      continue;
    }
    if (p->restype() != 1000) continue;
    if (depth == 0 && !haveUrl) {
      url = p->getString();
      haveUrl = true;
    } else if (depth >= 1) {
      if (stringsInBraces == 0) description = p->getString();
      else if (stringsInBraces == 1) subLocation = p->getString();
      ++stringsInBraces;
    }
  }
  if (haveUrl && !url.isEmpty()) links->addTail(url, description, subLocation);
  return links;
}

unsigned OdDbEntityHyperlinkPE::getHyperlinkCount(const OdRxObject* obj, bool ignoreBlockDefinition) const {
  return unsigned(getHyperlinkCollection(obj, false, ignoreBlockDefinition)->count());
}

bool OdDbEntityHyperlinkPE::hasHyperlink(const OdRxObject* obj, bool ignoreBlockDefinition) const {
  return getHyperlinkCount(obj, ignoreBlockDefinition) > 0;
}

OdResult OdDbEntityHyperlinkPE::setHyperlinkCollection(OdRxObject* obj, const OdDbHyperlinkCollection* links) const {
  OdDbObject* dbObj = OdDbObject::cast(obj);
  if (!dbObj) return eNotThatKindOfClass;
  OdResBufPtr head = OdResBuf::newRb(1001, OdString(kApp));
  if (links && links->count() > 0) {
    const OdDbHyperlink* h = links->item(0);
    OdResBufPtr tail = head->setNext(OdResBuf::newRb(1000, h->name()));
    tail = tail->setNext(OdResBuf::newRb(1002, OdString(L"{")));
    tail = tail->setNext(OdResBuf::newRb(1000, h->description()));
    if (!h->subLocation().isEmpty()) tail = tail->setNext(OdResBuf::newRb(1000, h->subLocation()));
    tail->setNext(OdResBuf::newRb(1002, OdString(L"}")));
  }
  return dbObj->setXData(head.get());
}
