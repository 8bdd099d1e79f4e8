#include "Dwg2007ReedSolomon.h"

#include "OdError.h"

std::string dwgDeinterleave(std::string_view coded, std::size_t words, std::size_t dataPerWord,
                            std::size_t take) {
  if (words == 0 || dataPerWord == 0 || dataPerWord > kDwgRsWordSize || words > coded.size() / kDwgRsWordSize ||
      take > words * dataPerWord)
    throw OdError(eCorruptedFile, OdString("damaged DWG 2007 container: Reed-Solomon block too short"));
  std::string out;
  out.reserve(take);
  for (std::size_t j = 0; j < words && out.size() < take; ++j)
    for (std::size_t i = 0; i < dataPerWord && out.size() < take; ++i) out.push_back(coded[j + i * words]);
  return out;
}
