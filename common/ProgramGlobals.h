// Globals of the program entry that other parts of the program read.
#pragma once
#include "OdString.h"

// Version text of the program, printed in the banner.
extern const char* const VersionString;
// Folder of the program; never set in the Linux build, where it stays empty.
extern OdString sExePath;
