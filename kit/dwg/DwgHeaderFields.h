// The header variables of a DWG file in the order the header section keeps
// them, with the version conditions inline: one list over a stream `S` for
// reading (up to the model-space extents, the part the kit uses) and for
// writing (all of it). The stream offers B BS BL BLL BD RC RD2 BD3 CMC T H
// (a reference) and handseed (a handle kept as a value in the data).
#pragma once
#include "DwgHeader.h"

#include <array>
#include <numbers>

// What follows the model-space extents: written, not read.
struct DwgHeaderTail {
  std::uint64_t blockControl = 0, layerControl = 0, styleControl = 0, ltypeControl = 0, viewControl = 0, ucsControl = 0,
                vportControl = 0, appIdControl = 0, dimStyleControl = 0, vpEntHdrControl = 0;
  std::uint64_t groupDict = 0, mlineStyleDict = 0, namedObjects = 0, layoutDict = 0, plotSettingsDict = 0,
                plotStyleDict = 0, materialDict = 0, colorDict = 0, visualStyleDict = 0;
  // From 2007: the visual styles of interference checks and of dragging.
  std::uint64_t interfereObjVs = 0, interfereVpVs = 0, dragVs = 0;
  std::uint64_t paperSpace = 0, modelSpace = 0, ltByLayer = 0, ltByBlock = 0, ltContinuous = 0;
  std::int16_t insUnits = 0;
  bool lwDisplay = false;
};

// A space's elevation and user coordinate system (paper space, then model
// space), which drawing does not use: read over, written as the world system.
template <class S> void dwgHeaderUcs(S& s) {
  std::uint64_t ref = 0;
  std::int16_t word = 0;
  double real = 0;
  DwgPoint3 origin, xAxis{1, 0, 0}, yAxis{0, 1, 0};
  s.BD(real);  // ELEVATION
  s.BD3(origin);
  s.BD3(xAxis);
  s.BD3(yAxis);
  s.H(ref);  // UCSNAME
  if (s.atMost(DwgVersion::R14)) return;
  s.H(ref);  // UCSORTHOREF
  s.BS(word);
  s.H(ref);                                   // UCSBASE
  for (int i = 0; i < 6; ++i) s.BD3(origin);  // the orthographic origins
}

template <class S> void dwgHeaderFields(S& s, DwgHeaderVars& v) {
  const bool r14 = s.atMost(DwgVersion::R14);
  const bool upTo2000 = s.atMost(DwgVersion::R2000);
  const bool from2004 = s.atLeast(DwgVersion::R2004);
  std::uint64_t ref = 0;
  bool flag = false;
  std::int16_t word = 0;
  std::int32_t number = 0;
  double real = 0;
  std::wstring text;
  if (s.atLeast(DwgVersion::R2013)) {
    std::uint64_t required = 0;
    s.BLL(required);
  }
  for (double fixed : {412148564080.0, 1.0, 1.0, 1.0}) s.BD(fixed);
  for (int i = 0; i < 4; ++i) s.T(text);
  number = 24;
  s.BL(number);
  number = 0;
  s.BL(number);
  if (r14) s.BS(word);
  if (upTo2000) s.H(ref);  // current viewport entity header
  flag = true;
  s.B(flag);           // DIMASO
  s.B(flag);           // DIMSHO
  if (r14) s.B(flag);  // DIMSAV
  flag = false;
  s.B(flag);  // PLINEGEN
  s.B(flag);  // ORTHOMODE
  flag = true;
  s.B(flag);  // REGENMODE
  s.B(v.fillMode);
  flag = false;
  s.B(flag);  // QTEXTMODE
  s.B(v.psLtScale);
  s.B(flag);           // LIMCHECK
  if (r14) s.B(flag);  // BLIPMODE
  if (from2004) s.B(flag);
  s.B(flag);  // USRTIMER
  s.B(flag);  // SKPOLY
  s.B(v.angDir);
  s.B(flag);  // SPLFRAME
  if (r14) {
    s.B(flag);  // ATTREQ
    s.B(flag);  // ATTDIA
  }
  s.B(v.mirrText);
  s.B(flag);           // WORLDVIEW
  if (r14) s.B(flag);  // WIREFRAME
  s.B(v.tileMode);
  s.B(flag);           // PLIMCHECK
  s.B(flag);           // VISRETAIN
  if (r14) s.B(flag);  // DELOBJ
  s.B(flag);           // DISPSILH
  s.B(flag);           // PELLIPSE
  word = 1;
  s.BS(word);  // PROXYGRAPHICS
  word = 0;
  if (r14) s.BS(word);  // DRAGMODE
  word = 3020;
  s.BS(word);  // TREEDEPTH
  s.BS(v.lunits);
  s.BS(v.luprec);
  s.BS(v.aunits);
  s.BS(v.auprec);
  word = 0;
  if (r14) s.BS(word);  // OSMODE
  word = 1;
  s.BS(word);  // ATTMODE
  word = 0;
  if (r14) s.BS(word);  // COORDS
  s.BS(v.pdmode);
  if (r14) s.BS(word);  // PICKSTYLE
  if (from2004) {
    s.BL(number);
    s.BL(number);
    s.BL(number);
  }
  for (int i = 0; i < 5; ++i) s.BS(word);  // USERI1-5
  // SPLINESEGS SURFU SURFV SURFTYPE SURFTAB1 SURFTAB2 SPLINETYPE SHADEDGE
  // SHADEDIF UNITMODE MAXACTVP ISOLINES CMLJUST TEXTQLTY
  for (std::int16_t value : {8, 6, 6, 6, 6, 6, 6, 3, 70, 0, 64, 4, 0, 50}) s.BS(value);
  s.BD(v.ltScale);
  s.BD(v.textSize);
  real = 0;
  s.BD(real);  // TRACEWID
  real = 0.1;
  s.BD(real);  // SKETCHINC
  real = 0;
  s.BD(real);  // FILLETRAD
  s.BD(real);  // THICKNESS
  s.BD(v.angBase);
  s.BD(v.pdSize);
  s.BD(real);                              // PLINEWID
  for (int i = 0; i < 5; ++i) s.BD(real);  // USERR1-5
  for (int i = 0; i < 4; ++i) s.BD(real);  // CHAMFERA-D
  real = 0.5;
  s.BD(real);  // FACETRES
  real = 1;
  s.BD(real);  // CMLSCALE
  s.BD(v.celtScale);
  if (s.atMost(DwgVersion::R2004)) s.T(text);  // MENUNAME
  // TDCREATE, TDUPDATE (day and milliseconds)
  for (std::int32_t value : {2451545, 0, 2451545, 0}) s.BL(value);
  number = 0;
  if (from2004) {
    s.BL(number);
    s.BL(number);
    s.BL(number);
  }
  for (int i = 0; i < 4; ++i) s.BL(number);  // TDINDWG, TDUSRTIMER
  DwgColor cecolor;
  s.CMC(cecolor);
  s.handseed(v.handseed);
  s.H(v.clayer);
  s.H(v.textStyle);
  s.H(v.celtype);
  if (s.atLeast(DwgVersion::R2007)) s.H(ref);  // CMATERIAL
  s.H(v.dimStyle);
  s.H(ref);  // CMLSTYLE
  real = 0;
  if (!r14) s.BD(real);  // PSVPSCALE
  s.BD3(v.pInsBase);
  s.BD3(v.pExtMin);
  s.BD3(v.pExtMax);
  s.RD2(v.pLimMin);
  s.RD2(v.pLimMax);
  dwgHeaderUcs(s);
  s.BD3(v.insBase);
  s.BD3(v.extMin);
  s.BD3(v.extMax);
  s.RD2(v.limMin);
  s.RD2(v.limMax);
}

// The variables 2007 added at the end (cameras, walk and fly, lofting,
// geographic location, interference checks, shadows), written with
// AutoCAD's defaults as its own files hold them: the database does not keep
// them.
template <class S> void dwgHeader2007Tail(S& s, DwgHeaderTail& t) {
  bool flag = false;
  std::int32_t number = 0;
  std::int16_t word = 7;
  auto reals = [&](std::initializer_list<double> values) {
    for (double value : values) s.BD(value);
  };
  auto bytes = [&](std::initializer_list<std::uint8_t> values) {
    for (std::uint8_t value : values) s.RC(value);
  };
  s.B(flag);  // CAMERADISPLAY
  s.BL(number);
  number = 10;
  s.BL(number);
  reals({1.0});
  reals({2.0, 6.0, 2.0, 50.0, 0.0});  // STEPSPERSEC STEPSIZE 3DDWFPREC LENSLENGTH CAMERAHEIGHT
  bytes({0, 1});                      // SOLIDHIST SHOWHIST
  // PSOLWIDTH PSOLHEIGHT LOFTANG1 LOFTANG2 LOFTMAG1 LOFTMAG2
  reals({0.25, 4.0, std::numbers::pi / 2, std::numbers::pi / 2, 0.0, 0.0});
  s.BS(word);                      // LOFTPARAM
  bytes({1});                      // LOFTNORMALS
  reals({37.795, -122.394, 0.0});  // LATITUDE LONGITUDE NORTHDIRECTION
  number = -8000;
  s.BL(number);         // TIMEZONE
  bytes({1, 1, 2, 0});  // LIGHTGLYPHDISPLAY TILEMODELIGHTSYNCH DWFFRAME DGNFRAME
  flag = true;
  s.B(flag);
  DwgColor interfere;
  interfere.index = 1;
  s.CMC(interfere);  // INTERFERECOLOR
  s.H(t.interfereObjVs);
  s.H(t.interfereVpVs);
  s.H(t.dragVs);
  bytes({0});  // CSHADOW
  reals({0.0});
}

// The rest: model-space UCS, dimension variables, the tables and
// dictionaries, the layout blocks and the standard linetypes, and from 2007
// the variables that version added.
template <class S> void dwgHeaderTail(S& s, DwgHeaderTail& t) {
  const bool r14 = s.atMost(DwgVersion::R14);
  std::uint64_t ref = 0;
  std::wstring text;
  dwgHeaderUcs(s);
  if (!r14) {
    s.T(text);  // DIMPOST
    s.T(text);  // DIMAPOST
  }
  auto reals = [&](std::initializer_list<double> values) {
    for (double value : values) s.BD(value);
  };
  auto shorts = [&](std::initializer_list<std::int16_t> values) {
    for (std::int16_t value : values) s.BS(value);
  };
  auto bits = [&](std::initializer_list<bool> values) {
    for (bool value : values) s.B(value);
  };
  // DIMSCALE DIMASZ DIMEXO DIMDLI DIMEXE DIMRND DIMDLE DIMTP DIMTM
  reals({1.0, 0.18, 0.0625, 0.38, 0.18, 0.0, 0.0, 0.0, 0.0});
  if (s.atLeast(DwgVersion::R2007)) {
    reals({1.0, 0.785398163397448});  // DIMFXL DIMJOGANG
    shorts({0});                      // DIMTFILL
    DwgColor fill;
    s.CMC(fill);
  }
  bits({false, false, true, true, false, false});  // DIMTOL DIMLIM DIMTIH DIMTOH DIMSE1 DIMSE2
  shorts({0, 0, 0});                               // DIMTAD DIMZIN DIMAZIN
  if (s.atLeast(DwgVersion::R2007)) shorts({0});   // DIMARCSYM
  // DIMTXT DIMCEN DIMTSZ DIMALTF DIMLFAC DIMTVP DIMTFAC DIMGAP
  reals({0.18, 0.09, 0.0, 25.4, 1.0, 0.0, 1.0, 0.09});
  reals({0.0});                       // DIMALTRND
  bits({false});                      // DIMALT
  shorts({2});                        // DIMALTD
  bits({true, false, false, false});  // DIMTOFL DIMSAH DIMTIX DIMSOXD
  DwgColor byBlock;
  byBlock.index = 0;
  for (int i = 0; i < 3; ++i) s.CMC(byBlock);  // DIMCLRD DIMCLRE DIMCLRT
  // DIMADEC DIMDEC DIMTDEC DIMALTU DIMALTTD DIMAUNIT DIMFRAC DIMLUNIT DIMDSEP DIMTMOVE DIMJUST
  shorts({0, 4, 4, 2, 2, 0, 0, 2, 46, 0, 0});
  bits({false, false});                             // DIMSD1 DIMSD2
  shorts({1, 0, 0, 0});                             // DIMTOLJ DIMTZIN DIMALTZ DIMALTTZ
  bits({false});                                    // DIMUPT
  shorts({3});                                      // DIMATFIT
  if (s.atLeast(DwgVersion::R2007)) bits({false});  // DIMFXLON
  if (s.atLeast(DwgVersion::R2010)) {
    bits({false});  // DIMTXTDIRECTION
    reals({0.0});   // DIMALTMZF
    s.T(text);      // DIMALTMZS
    reals({0.0});   // DIMMZF
    s.T(text);      // DIMMZS
  }
  for (int i = 0; i < 5; ++i) s.H(ref);  // DIMTXSTY DIMLDRBLK DIMBLK DIMBLK1 DIMBLK2
  if (s.atLeast(DwgVersion::R2007))
    for (int i = 0; i < 3; ++i) s.H(ref);  // DIMLTYPE DIMLTEX1 DIMLTEX2
  shorts({-2, -2});                        // DIMLWD DIMLWE
  for (std::uint64_t* control : {&t.blockControl, &t.layerControl, &t.styleControl, &t.ltypeControl, &t.viewControl,
                                 &t.ucsControl, &t.vportControl, &t.appIdControl, &t.dimStyleControl})
    s.H(*control);
  if (s.atMost(DwgVersion::R2000)) s.H(t.vpEntHdrControl);
  s.H(t.groupDict);
  s.H(t.mlineStyleDict);
  s.H(t.namedObjects);
  shorts({1, 70});  // TSTACKALIGN TSTACKSIZE
  s.T(text);        // HYPERLINKBASE
  s.T(text);        // STYLESHEET
  s.H(t.layoutDict);
  s.H(t.plotSettingsDict);
  s.H(t.plotStyleDict);
  if (s.atLeast(DwgVersion::R2004)) {
    s.H(t.materialDict);
    s.H(t.colorDict);
  }
  if (s.atLeast(DwgVersion::R2007)) s.H(t.visualStyleDict);
  if (s.atLeast(DwgVersion::R2013)) s.H(ref);
  // Line weight by layer (0x1F), end caps, joins, LWDISPLAY (0x200), XEDIT
  // (0x400), EXTNAMES (0x800), PSTYLEMODE (0x2000)
  std::int32_t flags = 0x1F | 0x400 | 0x800 | 0x2000 | (t.lwDisplay ? 0x200 : 0);
  s.BL(flags);
  s.BS(t.insUnits);
  shorts({0});  // CEPSNTYPE: by layer
  s.T(text);    // FINGERPRINTGUID
  s.T(text);    // VERSIONGUID
  if (s.atLeast(DwgVersion::R2004)) {
    for (std::uint8_t b :
         {std::uint8_t(127), std::uint8_t(0), std::uint8_t(1), std::uint8_t(0), std::uint8_t(1), std::uint8_t(0)})
      s.RC(b);           // SORTENTS INDEXCTL HIDETEXT XCLIPFRAME DIMASSOC HALOGAP
    shorts({257, 257});  // OBSCUREDCOLOR INTERSECTIONCOLOR
    std::uint8_t zero = 0;
    s.RC(zero);  // OBSCUREDLTYPE
    s.RC(zero);  // INTERSECTIONDISPLAY
    s.T(text);   // PROJECTNAME
  }
  s.H(t.paperSpace);
  s.H(t.modelSpace);
  s.H(t.ltByLayer);
  s.H(t.ltByBlock);
  s.H(t.ltContinuous);
  if (s.atLeast(DwgVersion::R2007)) dwgHeader2007Tail(s, t);
  else shorts({0, 0, 0, 0});  // up to 2004 the header ends with four zero words
}
