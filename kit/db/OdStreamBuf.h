// Byte streams: a file opened through the system services, or bytes in memory.
#pragma once
#include "RxObject.h"
#include <string>

class OdStreamBuf : public OdRxObject {
 public:
  virtual OdString fileName() const { return OdString(); }
  virtual OdUInt64 length() = 0;
  virtual OdUInt64 tell() = 0;
  virtual void seek(OdUInt64 pos) = 0;
  bool isEof() { return tell() >= length(); }
  // Reads up to n bytes; returns how many were read.
  virtual std::size_t getBytes(void* buffer, std::size_t n) = 0;
  virtual void putBytes(const void* buffer, std::size_t n) = 0;
  // The whole stream from its start.
  std::string readAll();
};
using OdStreamBufPtr = OdSmartPtr<OdStreamBuf>;

// A stream over bytes held in memory.
class OdMemoryStream : public OdStreamBuf {
 public:
  explicit OdMemoryStream(std::string bytes = std::string(), OdString name = OdString())
      : m_bytes(std::move(bytes)), m_name(std::move(name)) {}
  OdString fileName() const override { return m_name; }
  OdUInt64 length() override { return m_bytes.size(); }
  OdUInt64 tell() override { return m_pos; }
  void seek(OdUInt64 pos) override { m_pos = pos < m_bytes.size() ? std::size_t(pos) : m_bytes.size(); }
  std::size_t getBytes(void* buffer, std::size_t n) override;
  void putBytes(const void* buffer, std::size_t n) override;
  const std::string& bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
  OdString m_name;
  std::size_t m_pos = 0;
};
