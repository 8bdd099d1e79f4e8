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

#include <charconv>
#include <string_view>

namespace {

// Blocks of the ciphered text as files store them.
constexpr std::size_t kTextBlockSize = 4096;
// The largest modeler data one solid may bring, and all of them together
// into the data storage section: well inside what one DWG section holds.
constexpr std::size_t kMaxModelerData = std::size_t(64) << 20;
constexpr std::size_t kMaxSectionData = std::size_t(256) << 20;

bool isBinaryData(std::string_view data) {
  return data.starts_with("ACIS BinaryFile") || data.starts_with("ASM BinaryFile");
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The binary data of every entity the section names: a record whose
// "AcDbDs::ID" item gives the entity's handle (group 320) and whose
// "ASM_Data" item holds the bytes as hexadecimal text (groups 310).
std::map<std::uint64_t, std::string> sectionModelerData(const OdDbDatabase::KeptGroups& groups) {
  std::map<std::uint64_t, std::string> out;
  std::uint64_t handle = 0;
  bool idNext = false, dataNext = false, haveHandle = false;
  std::size_t total = 0;
  for (const auto& [code, value] : groups) {
    if (code == 0) {
      haveHandle = idNext = dataNext = false;
      continue;
    }
    if (code == 2) {
      idNext = value == "AcDbDs::ID";
      dataNext = value == "ASM_Data";
      continue;
    }
    if (code == 320 && idNext) {
      auto r = std::from_chars(value.data(), value.data() + value.size(), handle, 16);
      haveHandle = r.ec == std::errc() && handle != 0;
      continue;
    }
    if (code != 310 || !dataNext || !haveHandle) continue;
    std::string& data = out[handle];
    for (std::size_t i = 0; i + 1 < value.size() && total < kMaxSectionData + kMaxModelerData; i += 2) {
      const int hi = hexDigit(value[i]), lo = hexDigit(value[i + 1]);
      if (hi < 0 || lo < 0) break;
      data.push_back(char(hi * 16 + lo));
      ++total;
    }
  }
  return out;
}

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
  std::string_view data = e->acisData();
  if (data.empty() && handle) {
    if (!m_sectionRead) {
      m_sectionData = sectionModelerData(m_db.acdsData());
      m_sectionRead = true;
    }
    if (auto it = m_sectionData.find(handle); it != m_sectionData.end()) data = it->second;
  }
  const bool binary = isBinaryData(data);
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
