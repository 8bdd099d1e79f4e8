#include "OdResBuf.h"

OdResBufPtr OdResBuf::newRb(int restype) {
  OdResBufPtr rb = odMakeObject<OdResBuf>();
  rb->m_type = restype;
  return rb;
}
OdResBufPtr OdResBuf::newRb(int restype, const OdString& s) {
  OdResBufPtr rb = newRb(restype);
  rb->m_string = s;
  return rb;
}
OdResBufPtr OdResBuf::newRb(int restype, double d) {
  OdResBufPtr rb = newRb(restype);
  rb->m_point.x = d;
  return rb;
}
OdResBufPtr OdResBuf::newRb(int restype, OdInt32 i) {
  OdResBufPtr rb = newRb(restype);
  rb->m_int = i;
  return rb;
}
OdResBufPtr OdResBuf::newRb(int restype, const OdGePoint3d& p) {
  OdResBufPtr rb = newRb(restype);
  rb->m_point = p;
  return rb;
}

OdResBuf::ValueKind OdResBuf::kindOf(int t) {
  if (t == 1004 || (t >= 310 && t <= 319)) return kBinary;
  if (t == 5 || t == 105 || t == 1005 || (t >= 320 && t <= 369) || (t >= 390 && t <= 399) || (t >= 480 && t <= 481))
    return kHandle;
  if ((t >= 10 && t <= 18) || (t >= 110 && t <= 112) || (t >= 210 && t <= 213) || (t >= 1010 && t <= 1013))
    return kPoint;
  if ((t >= 19 && t <= 59) || (t >= 140 && t <= 149) || (t >= 460 && t <= 469) || (t >= 1014 && t <= 1059))
    return kDouble;
  if ((t >= 60 && t <= 79) || (t >= 170 && t <= 179) || (t >= 270 && t <= 289) || (t >= 370 && t <= 389) ||
      (t >= 400 && t <= 409) || t == 1070)
    return kInt16;
  if ((t >= 90 && t <= 99) || (t >= 420 && t <= 429) || (t >= 440 && t <= 459) || t == 1071) return kInt32;
  if (t >= 160 && t <= 169) return kInt64;
  if (t >= 290 && t <= 299) return kBool;
  return kString;
}

OdResBufPtr OdResBuf::last() const {
  OdResBufPtr p(const_cast<OdResBuf*>(this));
  while (p->m_next) p = p->m_next;
  return p;
}
