// The common library: strings, paths, files, text encodings, geometry and
// the console trace helpers.
#pragma once
#include "ConsoleTrace.h"
#include "ProgramGlobals.h"
#include "FileRoutines.h"
#include "GeometryRoutines.h"
#include "StringRoutines.h"
#include "TextRoutines.h"
