#include "ProgramGlobals.h"

const char* const VersionString = "V1.00.17";
OdString sExePath;
