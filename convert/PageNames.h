// File names of the views a one-file-per-view writer writes, so that the page
// list names exactly the files that exist after the conversion.
#pragma once
#include "OdString.h"

#include <vector>

struct ViewFileEntry {
  OdString viewName;
  int kind = 0;  // view kind: 0 last saved view, 1 model space, 2 paper space, 3 layout, 4 named view
};

struct PageFile {
  OdString pageName;
  OdString fileName;  // base name with the view's suffix, without folder and extension
};

// The pages of the views, in view order. writerFormat is 1016 (SVG) or 1020
// (viewer script); sourceFormat the input format code. The first view keeps
// the plain base name except where the writer gives it a suffix: always for a
// named view, and for a layout unless the script writer writes DWF input.
std::vector<PageFile> ViewPageFiles(const std::vector<ViewFileEntry>& views, const OdString& baseName,
                                    int writerFormat, int sourceFormat);

// Whether the multi-view passes render a layout: never the model layout or
// "OLE" (any case), and for DWF input not "Layout1" or "Layout2" either.
bool acceptLayout(const OdString& name, bool dwfInput);
// Whether the named-view pass renders a view: never one whose name begins
// with "OLE" (exact case), and for DWF input not "INITIAL" (any case).
bool acceptNamedView(const OdString& name, bool dwfInput);
