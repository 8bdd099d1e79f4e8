#include "OdStreamBuf.h"

#include <algorithm>
#include <cstring>

std::string OdStreamBuf::readAll() {
  seek(0);
  std::string bytes;
  char buf[65536];
  for (;;) {
    std::size_t n = getBytes(buf, sizeof buf);
    if (n == 0) break;
    bytes.append(buf, n);
  }
  return bytes;
}

std::size_t OdMemoryStream::getBytes(void* buffer, std::size_t n) {
  std::size_t k = std::min(n, m_bytes.size() - m_pos);
  if (k) std::memcpy(buffer, m_bytes.data() + m_pos, k);
  m_pos += k;
  return k;
}

void OdMemoryStream::putBytes(const void* buffer, std::size_t n) {
  if (m_pos + n > m_bytes.size()) m_bytes.resize(m_pos + n);
  if (n) std::memcpy(m_bytes.data() + m_pos, buffer, n);
  m_pos += n;
}
