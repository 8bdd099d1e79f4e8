// A drawing: header variables, symbol tables, the named objects
// dictionary with the layouts, and every object by handle. Readers (DXF,
// DWG) fill an empty database through addOdDbObject and the setters, then
// call finishLoading.
#pragma once
#include "OdDbHandleIndex.h"
#include "OdDbObject.h"
#include "OdDbSymbolTable.h"
#include "OdGeExtents3d.h"
#include <deque>
#include <map>
#include <vector>
#include <unordered_map>

class OdDbHostAppServices;
class OdDbAuditInfo;
class OdDbLayout;
class OdDbDatabase;
using OdDbDatabasePtr = OdSmartPtr<OdDbDatabase>;

class OdDbDatabase : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdDbDatabase);

 public:
  enum TableKind {
    kBlockTable,
    kLayerTable,
    kLinetypeTable,
    kTextStyleTable,
    kViewTable,
    kUCSTable,
    kViewportTable,
    kDimStyleTable,
    kRegAppTable,
    kTableKindCount
  };

  OdDbDatabase();
  ~OdDbDatabase() override;
  OdDbDatabase(const OdDbDatabase&) = delete;
  OdDbDatabase& operator=(const OdDbDatabase&) = delete;

  // Fills an empty database with what every drawing has: the tables, layer
  // "0", linetypes ByBlock, ByLayer and Continuous, text style and dimension
  // style "Standard", application "ACAD", model and paper space with their
  // layouts, the "*Active" viewport, the named objects dictionary.
  void createDefaultObjects(OdDb::MeasurementValue measurement = OdDb::kEnglish);

  OdDbHostAppServices* appServices() const { return m_services; }
  void setAppServices(OdDbHostAppServices* s) { m_services = s; }
  // The file the drawing was read from.
  const OdString& getFilename() const { return m_fileName; }
  void setFilename(const OdString& f) { m_fileName = f; }

  // ---- objects by handle ----
  // Adds an object (the database keeps a reference). A null handle takes the
  // next free one. A handle that is already used by another object throws
  // OdError(eDuplicateKey); one that was only referenced so far is filled.
  OdDbObjectId addOdDbObject(OdDbObject* object, OdDbObjectId ownerId = OdDbObjectId(),
                             OdDbHandle handle = OdDbHandle());
  // The id of a handle; with createIfNotFound a stub is made for a handle
  // not loaded yet (a forward reference), else the null id is returned.
  OdDbObjectId getOdDbObjectId(const OdDbHandle& handle, bool createIfNotFound = false);
  OdDbHandle handseed() const { return m_handseed; }
  void setHandseed(OdDbHandle h) {
    if (h > m_handseed) m_handseed = h;
  }
  std::size_t numObjects() const { return m_byHandle.size(); }
  // Prepares the handle index for about n more objects (readers call it
  // with an estimate from the file size).
  void reserveObjects(std::size_t n) { m_byHandle.reserve(m_byHandle.size() + n); }

  // Completes a database filled by a reader: finds tables, dictionaries and
  // layouts that were not named, creates the essentials that are missing
  // (model and paper space, layer "0", layouts, Standard style), links
  // blocks and layouts, and reports fixes through the audit object when one
  // is given.
  void finishLoading(OdDbAuditInfo* audit = nullptr);

  // ---- tables and dictionaries ----
  OdDbObjectId getTableId(TableKind kind) const { return m_tables[kind]; }
  void setTableId(TableKind kind, OdDbObjectId id) { m_tables[kind] = id; }
  OdDbObjectId getBlockTableId() const { return m_tables[kBlockTable]; }
  OdDbObjectId getLayerTableId() const { return m_tables[kLayerTable]; }
  OdDbObjectId getLinetypeTableId() const { return m_tables[kLinetypeTable]; }
  OdDbObjectId getTextStyleTableId() const { return m_tables[kTextStyleTable]; }
  OdDbObjectId getViewTableId() const { return m_tables[kViewTable]; }
  OdDbObjectId getUCSTableId() const { return m_tables[kUCSTable]; }
  OdDbObjectId getViewportTableId() const { return m_tables[kViewportTable]; }
  OdDbObjectId getDimStyleTableId() const { return m_tables[kDimStyleTable]; }
  OdDbObjectId getRegAppTableId() const { return m_tables[kRegAppTable]; }
  OdDbObjectId getNamedObjectsDictionaryId() const { return m_namedObjects; }
  void setNamedObjectsDictionaryId(OdDbObjectId id) { m_namedObjects = id; }
  // Entries of the named objects dictionary; the layout dictionary is made
  // when missing and createIfNotFound is set.
  OdDbObjectId getLayoutDictionaryId(bool createIfNotFound = false);
  OdDbObjectId getGroupDictionaryId() const;
  OdDbObjectId getMLStyleDictionaryId() const;
  OdDbObjectId getPlotStyleNameDictionaryId() const;
  OdDbObjectId getMaterialDictionaryId() const;
  OdDbObjectId getImageDictionaryId() const;
  OdDbObjectId getVisualStyleDictionaryId() const;

  OdDbObjectId getModelSpaceId() const { return m_modelSpace; }
  OdDbObjectId getPaperSpaceId() const { return m_paperSpace; }
  void setModelSpaceId(OdDbObjectId id) { m_modelSpace = id; }
  void setPaperSpaceId(OdDbObjectId id) { m_paperSpace = id; }
  // Model space when TILEMODE is on, else the active paper-space block.
  OdDbObjectId getActiveLayoutBTRId() const { return getTILEMODE() ? m_modelSpace : m_paperSpace; }
  OdDbObjectId getLayerZeroId() const { return m_layerZero; }
  OdDbObjectId getLinetypeByLayerId() const { return m_ltByLayer; }
  OdDbObjectId getLinetypeByBlockId() const { return m_ltByBlock; }
  OdDbObjectId getLinetypeContinuousId() const { return m_ltContinuous; }
  OdDbObjectId getLayerId(const OdString& name) const;
  OdDbObjectId getLinetypeId(const OdString& name) const;
  OdDbObjectId getTextStyleId(const OdString& name) const;
  OdDbObjectId getDimStyleId(const OdString& name) const;
  OdDbObjectId getBlockId(const OdString& name) const;

  // ---- layouts ----
  // The layout named so (ignoring case), or null.
  OdDbObjectId findLayoutNamed(const OdString& name);
  // The layout of the current space: the model layout when TILEMODE is on,
  // else the layout of the active paper-space block.
  OdDbObjectId currentLayoutId() const;
  // Makes a layout current: the model layout turns TILEMODE on; a paper
  // layout turns it off and its block becomes "*Paper_Space" (the blocks
  // swap names). eKeyNotFound for an unknown name.
  OdResult setCurrentLayout(const OdString& name);
  OdResult setCurrentLayout(OdDbObjectId layoutId);
  // Layout ids in the layout dictionary's sorted order.
  OdDbObjectIdArray layoutIds();

  // ---- header variables ----
  OdDb::DwgVersion originalFileVersion() const { return m_fileVersion; }
  void setOriginalFileVersion(OdDb::DwgVersion v) { m_fileVersion = v; }
  // $ACADVER as read ("AC1027"); set with the version.
  OdString getACADVER() const { return m_acadver; }
  void setACADVER(const OdString& v) { m_acadver = v; }
  OdString getDWGCODEPAGE() const { return m_codepage; }
  void setDWGCODEPAGE(const OdString& cp) { m_codepage = cp; }
  OdGePoint3d getEXTMIN() const { return m_extMin; }
  void setEXTMIN(const OdGePoint3d& p) { m_extMin = p; }
  OdGePoint3d getEXTMAX() const { return m_extMax; }
  void setEXTMAX(const OdGePoint3d& p) { m_extMax = p; }
  OdGePoint3d getPEXTMIN() const { return m_pextMin; }
  void setPEXTMIN(const OdGePoint3d& p) { m_pextMin = p; }
  OdGePoint3d getPEXTMAX() const { return m_pextMax; }
  void setPEXTMAX(const OdGePoint3d& p) { m_pextMax = p; }
  OdGePoint2d getLIMMIN() const { return m_limMin; }
  void setLIMMIN(const OdGePoint2d& p) { m_limMin = p; }
  OdGePoint2d getLIMMAX() const { return m_limMax; }
  void setLIMMAX(const OdGePoint2d& p) { m_limMax = p; }
  OdGePoint3d getINSBASE() const { return m_insBase; }
  void setINSBASE(const OdGePoint3d& p) { m_insBase = p; }
  OdDb::UnitsValue getINSUNITS() const { return OdDb::UnitsValue(m_insUnits); }
  void setINSUNITS(OdDb::UnitsValue u) { m_insUnits = OdInt16(u); }
  OdDb::MeasurementValue getMEASUREMENT() const { return OdDb::MeasurementValue(m_measurement); }
  void setMEASUREMENT(OdDb::MeasurementValue m) { m_measurement = OdInt16(m); }
  bool getTILEMODE() const { return m_tilemode; }
  void setTILEMODE(bool on) { m_tilemode = on; }
  bool getLWDISPLAY() const { return m_lwdisplay; }
  void setLWDISPLAY(bool on) { m_lwdisplay = on; }
  double getLTSCALE() const { return m_ltscale; }
  void setLTSCALE(double s) { m_ltscale = s; }
  double getCELTSCALE() const { return m_celtscale; }
  void setCELTSCALE(double s) { m_celtscale = s; }
  bool getPSLTSCALE() const { return m_psltscale; }
  void setPSLTSCALE(bool on) { m_psltscale = on; }
  OdInt16 getPDMODE() const { return m_pdmode; }
  void setPDMODE(OdInt16 m) { m_pdmode = m; }
  double getPDSIZE() const { return m_pdsize; }
  void setPDSIZE(double s) { m_pdsize = s; }
  OdDbObjectId getTEXTSTYLE() const { return m_textStyle; }
  void setTEXTSTYLE(OdDbObjectId id) { m_textStyle = id; }
  double getTEXTSIZE() const { return m_textSize; }
  void setTEXTSIZE(double h) { m_textSize = h; }
  OdDbObjectId getCLAYER() const { return m_clayer; }
  void setCLAYER(OdDbObjectId id) { m_clayer = id; }
  OdDbObjectId getDIMSTYLE() const { return m_dimStyle; }
  void setDIMSTYLE(OdDbObjectId id) { m_dimStyle = id; }
  double getDIMSCALE() const { return m_dimscale; }
  void setDIMSCALE(double s) { m_dimscale = s; }
  bool getFILLMODE() const { return m_fillmode; }
  void setFILLMODE(bool on) { m_fillmode = on; }
  bool getMIRRTEXT() const { return m_mirrtext; }
  void setMIRRTEXT(bool on) { m_mirrtext = on; }
  OdInt16 getLUNITS() const { return m_lunits; }
  void setLUNITS(OdInt16 u) { m_lunits = u; }
  OdInt16 getLUPREC() const { return m_luprec; }
  void setLUPREC(OdInt16 p) { m_luprec = p; }
  OdInt16 getAUNITS() const { return m_aunits; }
  void setAUNITS(OdInt16 u) { m_aunits = u; }
  double getANGBASE() const { return m_angbase; }
  void setANGBASE(double a) { m_angbase = a; }
  bool getANGDIR() const { return m_angdir; }
  void setANGDIR(bool cw) { m_angdir = cw; }
  // Other header variables as read, by name without "$" (value text of their
  // first group); kept for writing back and for queries.
  const std::map<std::string, std::string>& otherHeaderVars() const { return m_otherVars; }
  void setOtherHeaderVar(std::string name, std::string value) { m_otherVars[std::move(name)] = std::move(value); }
  // The same with the group code of the value, so that writers can give it back.
  void setOtherHeaderVar(std::string name, std::string value, int code) {
    m_otherVarCodes[name] = code;
    m_otherVars[std::move(name)] = std::move(value);
  }
  // The group code the variable was read with; 0 when not known.
  int otherHeaderVarCode(const std::string& name) const {
    auto it = m_otherVarCodes.find(name);
    return it == m_otherVarCodes.end() ? 0 : it->second;
  }
  // Groups of a DXF file kept as read: code and value text.
  using KeptGroups = std::vector<std::pair<int, std::string>>;
  // The groups after the first of such a variable (y and z of a point);
  // empty for single-valued variables.
  const KeptGroups& otherHeaderVarRest(const std::string& name) const {
    static const KeptGroups kNone;
    auto it = m_otherVarRest.find(name);
    return it == m_otherVarRest.end() ? kNone : it->second;
  }
  void setOtherHeaderVarRest(std::string name, KeptGroups rest) { m_otherVarRest[std::move(name)] = std::move(rest); }
  // The ACDSDATA section of a DXF file (the solids' modeler data from the
  // 2013 format on), every group as read (0 groups included), for writing back.
  const KeptGroups& acdsData() const { return m_acdsData; }
  void setAcdsData(KeptGroups groups) { m_acdsData = std::move(groups); }

 private:
  void fitViewToDrawing(const OdDbObjectId& viewportId);
  friend class OdDbObject;
  OdDbStub* newStub(OdDbHandle h);
  void swapPaperSpaceBlocks(OdDbObjectId newPaperBlock);

  std::deque<OdDbStub> m_stubs;
  OdDbHandleIndex m_byHandle;
  OdDbHandle m_handseed{1};
  OdDbHostAppServices* m_services = nullptr;
  OdString m_fileName;

  OdDbObjectId m_tables[kTableKindCount];
  OdDbObjectId m_namedObjects, m_modelSpace, m_paperSpace, m_layerZero, m_ltByLayer, m_ltByBlock, m_ltContinuous;

  OdDb::DwgVersion m_fileVersion = OdDb::kDHL_CURRENT;
  OdString m_acadver{L"AC1032"}, m_codepage{L"ANSI_1252"};
  OdGePoint3d m_extMin{1e20, 1e20, 1e20}, m_extMax{-1e20, -1e20, -1e20};
  OdGePoint3d m_pextMin{1e20, 1e20, 1e20}, m_pextMax{-1e20, -1e20, -1e20};
  OdGePoint2d m_limMin, m_limMax{12, 9};
  OdGePoint3d m_insBase;
  OdDbObjectId m_textStyle, m_clayer, m_dimStyle;
  double m_ltscale = 1, m_celtscale = 1, m_pdsize = 0, m_textSize = 0.2, m_dimscale = 1, m_angbase = 0;
  OdInt16 m_insUnits = 0, m_measurement = 0, m_pdmode = 0, m_lunits = 2, m_luprec = 4, m_aunits = 0;
  bool m_tilemode = true, m_lwdisplay = false, m_psltscale = true, m_fillmode = true, m_mirrtext = false,
       m_angdir = false;
  std::map<std::string, std::string> m_otherVars;
  std::map<std::string, int> m_otherVarCodes;
  std::map<std::string, KeptGroups> m_otherVarRest;
  KeptGroups m_acdsData;
};
