// Regions, solids and bodies as DWG objects. The database keeps their
// modeler data as a DXF file gives it: ciphered text lines (files before
// 2013), or, from a 2013+ DXF file, nothing in the entity and the binary
// form in the drawing's ACDSDATA section; a DWG file read keeps the binary
// form in the entity. Each version of DWG has its own place for the data:
// the text in blocks of the object (every version written), the binary
// form in the object from 2004 to 2010 and in the data storage section
// from 2013 on. The binary form has no place in an R2000 file: such
// entities are left out and counted with the kinds not written, as are
// entities without data and data beyond the bounds below.
#include "DwgModelFromDbParts.h"
#include "OdMdRecords.h"

#include <string_view>

namespace {

// Blocks of the ciphered text as files store them.
constexpr std::size_t kTextBlockSize = 4096;
// The largest modeler data one solid may bring, and all of them together
// into the data storage section: well inside what one DWG section holds.
constexpr std::size_t kMaxModelerData = std::size_t(64) << 20;
constexpr std::size_t kMaxSectionData = std::size_t(256) << 20;

// The ciphered text as stored: lines ended by a carriage return and a
// line feed, in blocks of at most 4096 bytes.
std::vector<std::string> textBlocks(std::string_view text) {
  std::string stored;
  stored.reserve(text.size() + text.size() / 32 + 2);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') stored += "\r\n";
    else stored.push_back(c);
  }
  if (!stored.ends_with("\r\n")) stored += "\r\n";
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < stored.size(); at += kTextBlockSize)
    blocks.push_back(stored.substr(at, kTextBlockSize));
  return blocks;
}

}  // namespace

bool DwgModelMaker::addModeler(const OdDbModelerGeometry* e, std::uint64_t block, unsigned entMode) {
  const char* kind = OdDbRegion::cast(e) ? "REGION" : OdDbBody::cast(e) ? "BODY" : "3DSOLID";
  const std::uint16_t type = OdDbRegion::cast(e) ? DwgType::Region
                             : OdDbBody::cast(e) ? DwgType::Body
                                                 : DwgType::Solid3d;
  const std::uint64_t handle = h(e->objectId());
  std::string sectionData;
  std::string_view data = e->acisData();
  if (data.empty() && handle) {
    if (!m_section) m_section = std::make_unique<OdMdSectionIndex>(m_db.acdsData());
    sectionData = m_section->dataOf(handle);
    data = sectionData;
  }
  const bool binary = OdMd::isBinary(data);
  const bool inSection = binary && m_v >= DwgVersion::R2013;
  // No data, more than a solid may bring, the binary form in R2000, or
  // more than the data storage section may hold: left out, not written
  // without its data.
  if (data.empty() || data.size() > kMaxModelerData || (binary && m_v < DwgVersion::R2004) ||
      (inSection && m_sectionBytes + data.size() > kMaxSectionData)) {
    skip(kind);
    return false;
  }

  DwgObject& o = add(handle, type, kind, true);
  entityCommon(o, e);
  o.ent.entMode = entMode;
  common(o, e, block);
  auto& d = o.fields.emplace<DwgModelerData>();
  if (inSection) {
    // The entity says its data is kept in the data storage section.
    o.ent.dataStored = true;
    d.empty = true;
    m_sectionBytes += data.size();
    m_out.model.modelerData[o.handle] = std::string(data);
  } else if (binary) {
    d.empty = false;
    d.version = 2;
    d.binary = data;
  } else {
    d.empty = false;
    d.unknown = true;  // as files keep their text data
    d.version = 1;
    d.blocks = textBlocks(data);
  }
  return true;
}
