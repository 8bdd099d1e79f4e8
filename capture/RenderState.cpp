#include "RenderState.h"

TRANS_BASE2* m_outPtr = nullptr;
bool bPolygon = false;
bool bFillMode = false;
bool bForceNoFill = false;
bool bTrueColor = false;
bool bResetColor = true;
std::int32_t newColor = 0;
std::uint32_t newColorRGB = 0;
std::int32_t lineWeight = 0;
std::int32_t pixelWeight = 0;
OdString lastLayerName;
double eps = 0.1;
std::string DefaultFont = "Arial";
std::string DefaultItalicFont = "Arial Italic";
