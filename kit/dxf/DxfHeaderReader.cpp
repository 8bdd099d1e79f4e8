// Header variables: the ones the kit keeps by name, the rest as text.
#include "DxfReaderContext.h"

namespace {
// Group codes 10-19 set x, 20-29 set y and 30-39 set z; other codes are ignored and a repeated
// coordinate takes the last value. A coordinate the file leaves out keeps the one passed in p, so
// $EXTMIN with only 10 and 20 still has z = 1e20.
OdGePoint3d point(DxfReaderContext& ctx, const std::vector<DxfGroup>& v, OdGePoint3d p = OdGePoint3d()) {
  for (const DxfGroup& g : v) {
    if (g.code >= 10 && g.code <= 19) p.x = ctx.real(g);
    else if (g.code >= 20 && g.code <= 29) p.y = ctx.real(g);
    else if (g.code >= 30 && g.code <= 39) p.z = ctx.real(g);
  }
  return p;
}
}  // namespace

// Single-valued variables use just the first group; the point variables go through the whole list.
// A name with no value groups changes nothing, so the database keeps what it had.
void dxfReadHeaderVariable(DxfReaderContext& ctx, std::string_view name, const std::vector<DxfGroup>& v) {
  OdDbDatabase& db = ctx.db;
  if (v.empty()) return;
  const DxfGroup& g = v.front();
  if (name == "$ACADVER") {
    // Trailing blanks are cut because both the version lookup and the six-character test below
    // need the bare name.
    std::string ver(g.text.substr(0, 16));
    while (!ver.empty() && ver.back() == ' ') ver.pop_back();
    ctx.version = odDwgVersionFromName(ver.c_str());
    // With equal lengths the text comparison orders releases as numbers would: "AC1035" is above
    // "AC1032" and becomes vAC32, while an unknown name such as "AC10" fails the length test and
    // becomes vAC09.
    if (ctx.version == OdDb::kDHL_Unknown) {
      // A newer release than the kit knows is read like the newest one.
      ctx.version = ver.size() == 6 && ver.compare(0, 2, "AC") == 0 && ver > "AC1032" ? OdDb::vAC32 : OdDb::vAC09;
    }
    db.setOriginalFileVersion(ctx.version);
    db.setACADVER(OdString(ver));
    ctx.decoder.setUtf8(ctx.version >= OdDb::vAC21);
  } else if (name == "$DWGCODEPAGE") {
    db.setDWGCODEPAGE(OdString(std::string(g.text)));
    ctx.decoder.setCodePage(g.text);
  } else if (name == "$EXTMIN") db.setEXTMIN(point(ctx, v, {1e20, 1e20, 1e20}));
  else if (name == "$EXTMAX") db.setEXTMAX(point(ctx, v, {-1e20, -1e20, -1e20}));
  else if (name == "$PEXTMIN") db.setPEXTMIN(point(ctx, v, {1e20, 1e20, 1e20}));
  else if (name == "$PEXTMAX") db.setPEXTMAX(point(ctx, v, {-1e20, -1e20, -1e20}));
  else if (name == "$LIMMIN") db.setLIMMIN(point(ctx, v).convert2d());
  else if (name == "$LIMMAX") db.setLIMMAX(point(ctx, v).convert2d());
  else if (name == "$INSBASE") db.setINSBASE(point(ctx, v));
  else if (name == "$INSUNITS") {
    OdInt16 u = ctx.int16(g);
    // The range is checked before the cast, so a number outside the enumeration becomes
    // kUnitsUndefined instead of an invalid enum value.
    db.setINSUNITS(u >= 0 && u <= OdDb::kUnitsMax ? OdDb::UnitsValue(u) : OdDb::kUnitsUndefined);
  } else if (name == "$MEASUREMENT") db.setMEASUREMENT(ctx.int16(g) == 1 ? OdDb::kMetric : OdDb::kEnglish);
  else if (name == "$TILEMODE") db.setTILEMODE(ctx.int16(g) != 0);
  else if (name == "$LWDISPLAY") db.setLWDISPLAY(ctx.integer(g) != 0);
  else if (name == "$LTSCALE") db.setLTSCALE(ctx.real(g));
  else if (name == "$CELTSCALE") db.setCELTSCALE(ctx.real(g));
  else if (name == "$PSLTSCALE") db.setPSLTSCALE(ctx.int16(g) != 0);
  else if (name == "$PDMODE") db.setPDMODE(ctx.int16(g));
  else if (name == "$PDSIZE") db.setPDSIZE(ctx.real(g));
  else if (name == "$TEXTSIZE") db.setTEXTSIZE(ctx.real(g));
  else if (name == "$DIMSCALE") db.setDIMSCALE(ctx.real(g));
  else if (name == "$FILLMODE") db.setFILLMODE(ctx.int16(g) != 0);
  else if (name == "$MIRRTEXT") db.setMIRRTEXT(ctx.int16(g) != 0);
  else if (name == "$LUNITS") db.setLUNITS(ctx.int16(g));
  else if (name == "$LUPREC") db.setLUPREC(ctx.int16(g));
  else if (name == "$AUNITS") db.setAUNITS(ctx.int16(g));
  else if (name == "$ANGBASE") db.setANGBASE(ctx.real(g));
  else if (name == "$ANGDIR") db.setANGDIR(ctx.int16(g) != 0);
  else if (name == "$HANDSEED") db.setHandseed(ctx.handle(g));
  else if (name == "$CLAYER" || name == "$TEXTSTYLE" || name == "$DIMSTYLE") {
    // Names of records that come later in the file; resolved at the end
    // through the remembered text.
    db.setOtherHeaderVar(std::string(name.substr(1)), std::string(g.text), g.code);
  } else {
    // Keys are stored without the leading $. The emptiness test must come first, since front() on
    // an empty view is undefined.
    std::string key(name.substr(name.empty() || name.front() != '$' ? 0 : 1));
    // A variable with groups 10, 20 and 30 keeps 10 as its main value, and 20 and 30, with their
    // codes, as the rest.
    if (v.size() > 1) {
      OdDbDatabase::KeptGroups rest;
      for (std::size_t i = 1; i < v.size(); ++i) rest.emplace_back(v[i].code, dxfGroupText(v[i]));
      // This must come before the call below, which moves key away.
      db.setOtherHeaderVarRest(key, std::move(rest));
    }
    db.setOtherHeaderVar(std::move(key), dxfGroupText(g), g.code);
  }
}
