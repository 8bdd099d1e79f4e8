// Named properties of a device: a dictionary of objects by name, with a
// variant value object for numbers, flags and texts.
#pragma once
#include "OdString.h"
#include "RxObject.h"
#include <map>
#include <variant>

class OdRxVariantValue : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdRxVariantValue);

 public:
  using Value = std::variant<std::monostate, bool, OdInt32, OdUInt32, double, OdString>;
  OdRxVariantValue() = default;
  explicit OdRxVariantValue(Value v) : m_value(std::move(v)) {}
  const Value& value() const { return m_value; }
  void setValue(Value v) { m_value = std::move(v); }
  // Numeric reading of any numeric or boolean value; 0 otherwise.
  double asDouble() const;
  OdInt64 asInt() const { return OdInt64(asDouble()); }
  bool asBool() const { return asDouble() != 0; }

 private:
  Value m_value;
};
using OdRxVariantValuePtr = OdSmartPtr<OdRxVariantValue>;

// Wraps a value for putAt: props->putAt(L"BitPerPixel", odVariant(OdUInt32(32))).
inline OdRxObjectPtr odVariant(OdRxVariantValue::Value v) { return OdRxObjectPtr(new OdRxVariantValue(std::move(v))); }

class OdRxDictionary : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdRxDictionary);

 public:
  // The object stored under the name, or null.
  virtual OdRxObjectPtr getAt(const OdString& key) const;
  // Stores (or replaces) the object; returns the previous one.
  virtual OdRxObjectPtr putAt(const OdString& key, const OdRxObjectPtr& value);
  virtual bool has(const OdString& key) const;
  virtual OdUInt32 numEntries() const { return OdUInt32(m_entries.size()); }

 private:
  std::map<OdString, OdRxObjectPtr> m_entries;
};
using OdRxDictionaryPtr = OdSmartPtr<OdRxDictionary>;
