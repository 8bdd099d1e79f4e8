// The container of DWG 2007 (AC1021): a file header protected by a
// Reed-Solomon code, pages and section maps of their own and another LZ77
// variant. It gives the same sections as the other containers.
#pragma once
#include "DwgContainer.h"

#include <string_view>

// Reads the sections of a 2007 file into `out` (version, code page and
// maintenance release are already set). Damage throws OdError.
void dwgRead2007(std::string_view file, DwgSections& out);
