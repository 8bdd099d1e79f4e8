// Drawings built to be hard to write as DWG (handles far beyond the usual,
// names and texts with every kind of character, empty blocks, blocks nested
// deep, solids with odd modeler data) are written in every version the
// writer writes and read back equal.
#include "DwgModel.h"
#include "DwgReader.h"
#include "DwgWriter.h"
#include "OdDbAll.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Cases open model space, the symbol tables and the root dictionary by id without making them, so
// they rely on createDefaultObjects() having run. Each call gives a separate drawing, so what a
// case changes for one version does not reach the next.
OdDbDatabasePtr newDrawing() {
  OdDbDatabasePtr db = odMakeObject<OdDbDatabase>();
  db->createDefaultObjects();
  return db;
}

// Works on the source and on the drawing read back alike. It opens model space anew at each call,
// through the id the drawing holds at that moment.
OdDbBlockTableRecordPtr modelSpace(OdDbDatabase& db) { return odOpen<OdDbBlockTableRecord>(db.getModelSpaceId()); }

// The name is set before the record joins the table, since the table finds blocks by name. The id
// returned lets a case reopen the block to fill it, or insert it elsewhere.
OdDbObjectId addBlock(OdDbDatabase& db, const OdString& name) {
  auto block = odMakeObject<OdDbBlockTableRecord>();
  block->setName(name);
  return odOpen<OdDbBlockTable>(db.getBlockTableId())->add(block.get());
}

// The insert points at its block by id, so that block must already be in the table. The owner may
// be model space or another block, which is how the nested case builds its chain.
OdDbObjectId addInsert(OdDbBlockTableRecord& owner, OdDbObjectId block, const OdGePoint3d& at) {
  auto ref = odMakeObject<OdDbBlockReference>();
  ref->setBlockTableRecord(block);
  ref->setPosition(at);
  return owner.appendOdDbEntity(ref.get());
}

// Writes, checks the file reads without a report, and reads it back.
OdDbDatabasePtr roundTrip(OdDbDatabase& db, OdDb::DwgVersion version) {
  // The version goes in through the options here. The last test of the file leaves them out and
  // lets the drawing's own version decide.
  DwgWriteOptions options;
  options.version = version;
  DwgWriteResult written = odWriteDwg(db, options);
  // The same bytes are parsed twice: first into a model that lists integrity faults and problems,
  // then into a database. A file that loads but draws a report still fails the case.
  DwgModel model = dwgReadModel(written.bytes, false);
  // These are EXPECT and not ASSERT because a fatal gtest assertion can stand only in a function
  // returning void. The load below therefore goes on after a failure, and the case's own check can
  // report too.
  EXPECT_TRUE(model.integrity.empty());
  EXPECT_TRUE(model.problems.empty());
  OdDbDatabasePtr back = odMakeObject<OdDbDatabase>();
  odReadDwg(*back, written.bytes, nullptr);
  return back;
}

// A case runs in two steps. `build` fills the source drawing and returns a closure that later
// checks the drawing read back. Whatever the check needs is captured by value, because the locals
// of `build` are gone by then. Objects are remembered by handle or name, since an object id
// belongs to one database and the check works on another.
struct HostileCase {
  // Becomes the suffix of the test's name, so it must be unique among the cases and made of ASCII
  // letters, digits and underscores, as gtest requires.
  const char* name;
  // Builds the drawing and returns the check of the drawing read back.
  std::function<std::function<void(OdDbDatabase&)>(OdDbDatabase&)> build;
};

// Mixes a backslash, quotes, markup and wildcard characters with accented Latin, Greek, Chinese
// and one character beyond 16 bits. It ends in a space and a tab, so trimming anywhere on the way
// would show as a difference.
const std::wstring kAllKinds =
    L"a\\b \"q\" <x>&{}|;:,.~`'!@#$%^*()+=?/ \u00E9\u00FC\u00DF \u03A9 \u4E2D\u6587 \U0001F600 \t";

// The outer lambdas capture nothing and run once per version, each time on a new drawing. A new
// case needs no other registration than an entry here.
const HostileCase kCases[] = {
    {"huge_handles",
     [](OdDbDatabase& db) {
       auto line = odMakeObject<OdDbLine>();
       line->setEndPoint(OdGePoint3d(1, 2, 3));
       // The value needs more than 32 bits, so a step that kept handles in 32 bits would lose the
       // line or bring it back under another handle.
       const OdDbHandle big(OdUInt64(0xFFFFFFFFFFull));
       db.addOdDbObject(line.get(), db.getModelSpaceId(), big);
       // The line was added under a chosen handle with model space as its owner, which is separate
       // from being listed among the block's entities. The listing is done here by id.
       modelSpace(db)->appendEntityId(line->objectId());
       return std::function<void(OdDbDatabase&)>([big](OdDbDatabase& back) {
         auto l = odOpen<OdDbLine>(back.getOdDbObjectId(big));
         ASSERT_TRUE(l);
         EXPECT_EQ(l->endPoint(), OdGePoint3d(1, 2, 3));
         // The seed is the next handle to give out. It must lie past the largest one in use, or a
         // later object could be given a handle already taken.
         EXPECT_GT(OdUInt64(back.handseed()), OdUInt64(big));
       });
     }},
    {"names_and_texts_with_every_kind_of_character",
     [](OdDbDatabase& db) {
       const OdString name(kAllKinds.c_str());
       auto layer = odMakeObject<OdDbLayerTableRecord>();
       layer->setName(OdString(L"L ") + name);
       // The layer joins its table before the text is made, because setLayer() below takes the id
       // it gets there.
       odOpen<OdDbLayerTable>(db.getLayerTableId())->add(layer.get());
       OdDbObjectId block = addBlock(db, OdString(L"B ") + name);
       auto text = odMakeObject<OdDbText>();
       text->setTextString(name + OdString(L"\n2nd line"));
       text->setHeight(2);
       text->setLayer(layer->objectId());
       odOpen<OdDbBlockTableRecord>(block)->appendOdDbEntity(text.get());
       auto mtext = odMakeObject<OdDbMText>();
       // The 600 further characters bring the contents to a length that a single byte cannot hold.
       mtext->setContents(name + OdString(std::wstring(600, L'x').c_str()));
       modelSpace(db)->appendOdDbEntity(mtext.get());
       addInsert(*modelSpace(db), block, OdGePoint3d(5, 5, 0));
       // Handles are read after both texts have been appended, as it is by joining the drawing
       // that they get them.
       const OdDbHandle th = text->objectId().getHandle(), mh = mtext->objectId().getHandle();
       return std::function<void(OdDbDatabase&)>([name, th, mh](OdDbDatabase& back) {
         EXPECT_FALSE(back.getLayerId(OdString(L"L ") + name).isNull());
         EXPECT_FALSE(back.getBlockId(OdString(L"B ") + name).isNull());
         auto t = odOpen<OdDbText>(back.getOdDbObjectId(th));
         ASSERT_TRUE(t);
         EXPECT_EQ(t->textString(), name + OdString(L"\n2nd line"));
         auto mt = odOpen<OdDbMText>(back.getOdDbObjectId(mh));
         ASSERT_TRUE(mt);
         EXPECT_EQ(mt->contents(), name + OdString(std::wstring(600, L'x').c_str()));
       });
     }},
    // Characters beyond U+FFFF are surrogate pairs in the 16-bit texts of
    // 2007 and later files, wherever a text is kept: the linetype's text
    // area, extended data and xrecords as much as the entities' texts.
    {"characters_beyond_the_basic_plane_in_every_kind_of_text",
     [](OdDbDatabase& db) {
       // Two characters inside the basic plane and two beyond it. In 16-bit text U+1F600 becomes
       // the pair D83D DE00 and U+20BB7 the pair D842 DFB7, so four letters take six units; a
       // length counted in characters would cut the text short.
       const OdString text(L"\u00E9 \u4E2D \U0001F600 \U00020BB7");
       // Extended data is kept under a registered application name, so the name used in group 1001
       // below is entered in the table first.
       auto app = odMakeObject<OdDbRegAppTableRecord>();
       app->setName(L"CVN_APP");
       odOpen<OdDbSymbolTable>(db.getRegAppTableId())->add(app.get());
       auto ltype = odMakeObject<OdDbLinetypeTableRecord>();
       ltype->setName(L"WITH_TEXT");
       OdDbLinetypeDash dash, textDash;
       dash.length = 1;
       // A negative length is a gap in the pattern. The text hangs on this second element, which
       // is why the check looks at dashes()[1].
       textDash.length = -0.5;
       textDash.complexType = 2;
       textDash.styleId = db.getTEXTSTYLE();
       textDash.text = text;
       ltype->dashes() = {dash, textDash};
       odOpen<OdDbSymbolTable>(db.getLinetypeTableId())->add(ltype.get());
       auto line = odMakeObject<OdDbLine>();
       line->setEndPoint(OdGePoint3d(10, 0, 0));
       modelSpace(db)->appendOdDbEntity(line.get());
       auto xdata = OdResBuf::newRb(1001, OdString(L"CVN_APP"));
       // The chain opens with the application name in group 1001 and the text follows it, so the
       // check reads the second link. The xrecord below has no such head, and its text is the
       // first link.
       xdata->setNext(OdResBuf::newRb(1000, text));
       line->setXData(xdata.get());
       auto record = odMakeObject<OdDbXrecord>();
       record->setFromRbChain(OdResBuf::newRb(1, text));
       odOpen<OdDbDictionary>(db.getNamedObjectsDictionaryId())->setAt(L"CVN_TEXTS", record.get());
       const OdDbHandle lh = line->objectId().getHandle();
       return std::function<void(OdDbDatabase&)>([text, lh](OdDbDatabase& back) {
         auto lt = odOpen<OdDbLinetypeTableRecord>(
             odOpen<OdDbSymbolTable>(back.getLinetypeTableId())->getAt(OdString(L"WITH_TEXT")));
         ASSERT_TRUE(lt);
         ASSERT_EQ(lt->dashes().size(), 2u);
         EXPECT_EQ(lt->dashes()[1].text.toUtf8(), text.toUtf8());
         auto l = odOpen<OdDbLine>(back.getOdDbObjectId(lh));
         ASSERT_TRUE(l);
         auto x = l->xData(L"CVN_APP");
         ASSERT_TRUE(x && x->nextRb());
         EXPECT_EQ(x->nextRb()->getString().toUtf8(), text.toUtf8());
         auto r = odOpen<OdDbXrecord>(odOpen<OdDbDictionary>(back.getNamedObjectsDictionaryId())->getAt(L"CVN_TEXTS"));
         ASSERT_TRUE(r && r->rbChain());
         EXPECT_EQ(r->rbChain()->getString().toUtf8(), text.toUtf8());
       });
     }},
    {"empty_blocks",
     [](OdDbDatabase& db) {
       // EMPTY is used by an insert and UNUSED by nothing. Both must come back: the first with no
       // entities, the second although nothing refers to it.
       OdDbObjectId empty = addBlock(db, OdString(L"EMPTY"));
       addInsert(*modelSpace(db), empty, OdGePoint3d(1, 1, 0));
       addBlock(db, OdString(L"UNUSED"));
       return std::function<void(OdDbDatabase&)>([](OdDbDatabase& back) {
         auto e = odOpen<OdDbBlockTableRecord>(back.getBlockId(OdString(L"EMPTY")));
         ASSERT_TRUE(e);
         EXPECT_EQ(e->numEntities(), 0u);
         EXPECT_FALSE(back.getBlockId(OdString(L"UNUSED")).isNull());
         EXPECT_EQ(modelSpace(back)->numEntities(), 1u);
       });
     }},
    // Damaged drawings can flag any block, model space too, as an external
    // reference while it holds entities; such a block keeps no list of its
    // entities in the file, and they come back by their owner.
    {"blocks_flagged_as_external_references_with_entities",
     [](OdDbDatabase& db) {
       const OdDbObjectId xref = addBlock(db, OdString(L"XREF")), overlay = addBlock(db, OdString(L"OVERLAY"));
       // The flags are set before the lines are appended, so each block gains its entities while
       // already marked as an external reference. The third one carries two flags joined.
       const std::pair<OdDbObjectId, OdInt16> flagged[] = {
           {db.getModelSpaceId(), OdDbBlockTableRecord::kXref},
           {xref, OdDbBlockTableRecord::kXref},
           {overlay, OdDbBlockTableRecord::kXref | OdDbBlockTableRecord::kOverlay}};
       std::vector<std::pair<OdString, std::vector<OdDbHandle>>> lines;
       for (const auto& [id, flags] : flagged) {
         auto block = odOpen<OdDbBlockTableRecord>(id);
         block->setBlockFlags(flags);
         std::vector<OdDbHandle> handles;
         for (int i = 0; i < 3; ++i) {
           auto line = odMakeObject<OdDbLine>();
           line->setEndPoint(OdGePoint3d(i, 1, 0));
           handles.push_back(block->appendOdDbEntity(line.get()).getHandle());
         }
         // Blocks are kept by name because the check finds them with getBlockId().
         lines.emplace_back(block->getName(), handles);
       }
       return std::function<void(OdDbDatabase&)>([lines](OdDbDatabase& back) {
         for (const auto& [name, handles] : lines) {
           auto block = odOpen<OdDbBlockTableRecord>(back.getBlockId(name));
           ASSERT_TRUE(block) << name.toUtf8();
           std::vector<OdDbHandle> got;
           for (OdDbObjectId id : block->entityIds()) got.push_back(id.getHandle());
           // Comparing the vectors asks for the same three handles in the same order, so entities
           // gathered by owner must also keep their sequence.
           EXPECT_EQ(got, handles) << name.toUtf8();
           EXPECT_TRUE(odOpen<OdDbBlockEnd>(block->blockEndId())) << name.toUtf8();
         }
       });
     }},
    // Files of other writers store an anonymous block's name as "*" and its
    // kind letter, flagged anonymous, numbered when read; a two-character name
    // whose second character is no letter, or that is not flagged, is a whole
    // name.
    {"block_names_of_two_characters",
     [](OdDbDatabase& db) {
       // These are all left unflagged, so they must come back letter for letter, including *M,
       // which looks like a kind letter waiting for a number.
       for (const wchar_t* name : {L"*8", L"*0", L"*_", L"*M", L"*U3", L"*D12"}) addBlock(db, OdString(name));
       // The one name here that is flagged anonymous. It is expected to be numbered when read, so
       // the check below wants no block called plain *A; the new name itself is not checked.
       auto flagged = odOpen<OdDbBlockTableRecord>(addBlock(db, OdString(L"*A")));
       flagged->setBlockFlags(OdDbBlockTableRecord::kAnonymous);
       return std::function<void(OdDbDatabase&)>([](OdDbDatabase& back) {
         for (const wchar_t* name : {L"*8", L"*0", L"*_", L"*M", L"*U3", L"*D12"})
           EXPECT_FALSE(back.getBlockId(OdString(name)).isNull()) << OdString(name).toUtf8();
         // Numbering *8 as if 8 were a kind letter could give *80, so a block of that name would
         // show the mistake.
         EXPECT_TRUE(back.getBlockId(OdString(L"*80")).isNull());
         EXPECT_TRUE(back.getBlockId(OdString(L"*A")).isNull());
       });
     }},
    // The root dictionary is the one the header names, even where another
    // dictionary without an owner comes before it in handle order.
    {"root_dictionary_after_another_without_owner",
     [](OdDbDatabase& db) {
       auto old = odOpen<OdDbDictionary>(db.getNamedObjectsDictionaryId());
       auto root = odMakeObject<OdDbDictionary>();
       const OdDbObjectId rootId = db.addOdDbObject(root.get());
       // The entries are copied before STRAY is added to the old dictionary, so the new root does
       // not get it.
       for (auto it = old->newIterator(); !it->done(); it->next()) root->setAt(it->name(), it->objectId());
       auto stray = odMakeObject<OdDbDictionary>();
       old->setAt(L"STRAY", stray.get());
       // The loop walks the new root while removing from the old dictionary, so the dictionary
       // being walked is not the one that changes. STRAY is not in the root's list and therefore
       // stays behind in the old one.
       for (auto it = root->newIterator(); !it->done(); it->next()) old->remove(it->name());
       // Listed by the root, as a damaged file's dictionary can be, and still without an owner.
       root->setAt(L"OLD_ROOT", old->objectId());
       old->setOwnerId(OdDbObjectId());
       // From here on the drawing names the new root. The change comes last, since `old` had to be
       // opened through the previous id.
       db.setNamedObjectsDictionaryId(rootId);
       const OdDbHandle rootHandle = rootId.getHandle();
       return std::function<void(OdDbDatabase&)>([rootHandle](OdDbDatabase& back) {
         EXPECT_EQ(back.getNamedObjectsDictionaryId().getHandle(), rootHandle);
         auto r = odOpen<OdDbDictionary>(back.getNamedObjectsDictionaryId());
         ASSERT_TRUE(r);
         EXPECT_TRUE(r->has(L"ACAD_LAYOUT"));
         // STRAY is held by the old dictionary alone. Finding it here would mean the reader had
         // taken the ownerless dictionary for the root, or mixed the two.
         EXPECT_FALSE(r->has(L"STRAY"));
         EXPECT_TRUE(r->has(L"OLD_ROOT"));
       });
     }},
    {"deep_block_nesting",
     [](OdDbDatabase& db) {
       // Gives LEVEL0 to LEVEL199. LEVEL0 holds a circle, and each later level holds one insert of
       // the level before it, so LEVEL2 inserts LEVEL1, which inserts LEVEL0.
       constexpr int kDepth = 200;
       OdDbObjectId inner = addBlock(db, OdString(L"LEVEL0"));
       auto circle = odMakeObject<OdDbCircle>();
       circle->setRadius(1);
       odOpen<OdDbBlockTableRecord>(inner)->appendOdDbEntity(circle.get());
       for (int i = 1; i < kDepth; ++i) {
         OdDbObjectId outer = addBlock(db, OdString(("LEVEL" + std::to_string(i)).c_str()));
         addInsert(*odOpen<OdDbBlockTableRecord>(outer), inner, OdGePoint3d(1, 0, 0));
         inner = outer;
       }
       // After the loop `inner` is the outermost block, LEVEL199, so this one insert reaches the
       // whole chain.
       addInsert(*modelSpace(db), inner, OdGePoint3d());
       return std::function<void(OdDbDatabase&)>([](OdDbDatabase& back) {
         // Starts at 1 because LEVEL0 holds the circle and no insert. The count is asserted before
         // front() is called, which has no meaning on an empty list.
         for (int i = 1; i < kDepth; ++i) {
           auto b = odOpen<OdDbBlockTableRecord>(back.getBlockId(OdString(("LEVEL" + std::to_string(i)).c_str())));
           ASSERT_TRUE(b) << i;
           ASSERT_EQ(b->numEntities(), 1u);
           auto ref = odOpen<OdDbBlockReference>(b->entityIds().front());
           ASSERT_TRUE(ref);
           EXPECT_EQ(ref->blockTableRecord(), back.getBlockId(OdString(("LEVEL" + std::to_string(i - 1)).c_str())));
         }
       });
     }},
    {"solids_with_odd_modeler_data",
     [](OdDbDatabase& db) {
       // Text with carriage returns, no last line end and lines longer
       // than one stored block; a region whose data the section names in
       // characters that are no hexadecimal; binary data of every byte.
       std::string text = "400 0 1 0\r\n" + std::string(5000, 'x') + "\n" + std::string(4095, 'y') + "\nEnd";
       auto solid = odMakeObject<OdDb3dSolid>();
       solid->setAcisData(text);
       modelSpace(db)->appendOdDbEntity(solid.get());
       // The region gets no modeler data of its own. The record set with setAcdsData() below names
       // it by handle, so it must be in the drawing before that handle is read.
       auto region = odMakeObject<OdDbRegion>();
       modelSpace(db)->appendOdDbEntity(region.get());
       std::string binary = "ACIS BinaryFile";
       // As 7 is odd, i * 7 & 0xFF passes through all 256 byte values in every 256 steps: 0, 7, 14
       // up to 252, then 3. The 3000 steps cover the range more than eleven times, zero bytes
       // included.
       for (int i = 0; i < 3000; ++i) binary.push_back(char(i * 7 & 0xFF));
       binary += "End-of-ASM-data";
       auto body = odMakeObject<OdDbBody>();
       body->setAcisData(binary);
       modelSpace(db)->appendOdDbEntity(body.get());
       const OdDbHandle sh = solid->objectId().getHandle(), rh = region->objectId().getHandle(),
                        bh = body->objectId().getHandle();
       db.setAcdsData({{0, "ACDSRECORD"}, {2, "AcDbDs::ID"}, {320, rh.asciiA()}, {2, "ASM_Data"}, {310, "ZZ00"}});
       // Turns the text into what is expected back: carriage returns dropped and the last line
       // ended. The first line "400 0 1 0\r\n" becomes "400 0 1 0\n", and "End" gains a line end.
       std::erase(text, '\r');
       text += "\n";
       return std::function<void(OdDbDatabase&)>([text, binary, sh, rh, bh](OdDbDatabase& back) {
         auto s = odOpen<OdDb3dSolid>(back.getOdDbObjectId(sh));
         ASSERT_TRUE(s);
         EXPECT_EQ(s->acisData(), text);
         EXPECT_FALSE(odOpen<OdDbRegion>(back.getOdDbObjectId(rh))) << "written without its data";
         auto b = odOpen<OdDbBody>(back.getOdDbObjectId(bh));
         // R2000 files have no place for the binary form.
         if (back.originalFileVersion() == OdDb::vAC15) {
           EXPECT_FALSE(b);
         } else {
           ASSERT_TRUE(b);
           EXPECT_EQ(b->acisData(), binary);
         }
       });
     }},
    {"names_longer_than_a_name_holds",
     [](OdDbDatabase& db) {
       // Cut to 2049 characters when read, as the DXF reader cuts them.
       auto layer = odMakeObject<OdDbLayerTableRecord>();
       // 40000 is also more than a signed 16-bit length can hold (32767), so the name tries the
       // length field as well as the cut.
       layer->setName(OdString(std::wstring(40000, L'n')));
       const OdDbObjectId layerId = odOpen<OdDbLayerTable>(db.getLayerTableId())->add(layer.get());
       auto line = odMakeObject<OdDbLine>();
       line->setLayer(layerId);
       const OdDbHandle lh = modelSpace(db)->appendOdDbEntity(line.get()).getHandle();
       addBlock(db, OdString(std::wstring(3000, L'b')));
       return std::function<void(OdDbDatabase&)>([lh](OdDbDatabase& back) {
         auto l = odOpen<OdDbLine>(back.getOdDbObjectId(lh));
         ASSERT_TRUE(l);
         // The layer is reached through the line that uses it. This shows that the reference
         // survives although the name has been shortened.
         auto layer = odOpen<OdDbLayerTableRecord>(l->layerId());
         ASSERT_TRUE(layer);
         EXPECT_EQ(layer->getName(), OdString(std::wstring(2049, L'n')));
         EXPECT_TRUE(odOpen<OdDbBlockTable>(back.getBlockTableId())->has(OdString(std::wstring(2049, L'b'))));
       });
     }},
    {"arc_angles_beyond_a_turn",
     [](OdDbDatabase& db) {
       // Brought within a turn when read, as the DXF reader brings them.
       auto arc = odMakeObject<OdDbArc>();
       arc->setRadius(7);
       // At this size one turn is far smaller than the gap between neighbouring doubles, so taking
       // off turns one at a time would leave the value unchanged. The remainder has to be computed
       // directly.
       arc->setStartAngle(2.6815264292079739e154);
       arc->setEndAngle(-20);
       const OdDbHandle h = modelSpace(db)->appendOdDbEntity(arc.get()).getHandle();
       return std::function<void(OdDbDatabase&)>([h](OdDbDatabase& back) {
         auto a = odOpen<OdDbArc>(back.getOdDbObjectId(h));
         ASSERT_TRUE(a);
         EXPECT_EQ(a->startAngle(), std::fmod(2.6815264292079739e154, Oda2PI));
         // std::fmod keeps the sign of its first argument: -20 plus three turns is about -1.15,
         // and that negative angle is the expected one. The comparison is exact, so the reader
         // must arrive at the same double.
         EXPECT_EQ(a->endAngle(), std::fmod(-20.0, Oda2PI));
       });
     }},
    {"image_clip_boundaries_of_every_size",
     [](OdDbDatabase& db) {
       // Rectangles of one, two and three points and a polygon of three: a
       // rectangle comes back as the corners it is drawn by.
       struct Clip {
         OdDbRasterImage::ClipBoundaryType type;
         int points;
       };
       const Clip clips[] = {{OdDbRasterImage::kRect, 1},
                             {OdDbRasterImage::kRect, 2},
                             {OdDbRasterImage::kRect, 3},
                             {OdDbRasterImage::kPoly, 3}};
       std::vector<OdDbHandle> handles;
       for (const Clip& c : clips) {
         auto w = odMakeObject<OdDbWipeout>();
         w->setImageSize(OdGeVector2d(10, 10));
         w->setClipped(true);
         w->setClipBoundaryType(c.type);
         // Point i is (i, 2i + 1), giving (0, 1), (1, 3) and (2, 5). The check can rebuild each
         // expected point from its index.
         for (int i = 0; i < c.points; ++i) w->clipBoundary().append(OdGePoint2d(i, 2 * i + 1));
         handles.push_back(modelSpace(db)->appendOdDbEntity(w.get()).getHandle());
       }
       return std::function<void(OdDbDatabase&)>([handles](OdDbDatabase& back) {
         // In the order of `clips`. One point makes no rectangle and comes back as none; the
         // rectangle of three keeps two; the polygon keeps its three.
         const std::pair<OdDbRasterImage::ClipBoundaryType, std::size_t> expected[] = {{OdDbRasterImage::kRect, 0},
                                                                                       {OdDbRasterImage::kRect, 2},
                                                                                       {OdDbRasterImage::kRect, 2},
                                                                                       {OdDbRasterImage::kPoly, 3}};
         for (std::size_t i = 0; i < handles.size(); ++i) {
           auto w = odOpen<OdDbWipeout>(back.getOdDbObjectId(handles[i]));
           ASSERT_TRUE(w) << i;
           EXPECT_EQ(w->clipBoundaryType(), expected[i].first) << i;
           // Asserted so that the loop below does not index past the end. For the rectangle of
           // three points it then expects (0, 1) and (1, 3), the first two given.
           ASSERT_EQ(w->clipBoundary().size(), expected[i].second) << i;
           for (std::size_t k = 0; k < expected[i].second; ++k)
             EXPECT_EQ(w->clipBoundary()[unsigned(k)], OdGePoint2d(double(k), 2.0 * double(k) + 1)) << i;
         }
       });
     }},
};

class DwgWriteHostile : public ::testing::TestWithParam<HostileCase> {};

// Builds, writes, reads and checks in that order for each version. The source is rebuilt every
// time, so the handles a check has captured belong to the drawing just written.
TEST_P(DwgWriteHostile, ReadsBackEqual) {
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32}) {
    SCOPED_TRACE(odDwgVersionName(version));
    OdDbDatabasePtr db = newDrawing();
    auto check = GetParam().build(*db);
    OdDbDatabasePtr back;
    // A throw while writing or reading ends the whole test, leaving later versions untried. A
    // failed ASSERT inside check() returns from that closure alone, and the loop goes on.
    ASSERT_NO_THROW(back = roundTrip(*db, version));
    check(*back);
  }
}

// Makes one test per case, not per version; the trace set in the loop tells which version failed.
INSTANTIATE_TEST_SUITE_P(Cases, DwgWriteHostile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(DwgWriter, WritesEachVersionAsTheNearestItWrites) {
  struct Case {
    OdDb::DwgVersion asked, written;
  };
  // Versions before vAC15 are raised to it and vAC21 is raised to vAC24; the other five are
  // written as asked.
  for (Case c : {Case{OdDb::vAC09, OdDb::vAC15}, Case{OdDb::vAC12, OdDb::vAC15}, Case{OdDb::vAC14, OdDb::vAC15},
                 Case{OdDb::vAC15, OdDb::vAC15}, Case{OdDb::vAC18, OdDb::vAC18}, Case{OdDb::vAC21, OdDb::vAC24},
                 Case{OdDb::vAC24, OdDb::vAC24}, Case{OdDb::vAC27, OdDb::vAC27}, Case{OdDb::vAC32, OdDb::vAC32}}) {
    OdDbDatabasePtr db = newDrawing();
    // No options are passed to the writer below, so the version recorded in the drawing is the one
    // it goes by.
    db->setOriginalFileVersion(c.asked);
    DwgWriteResult r = odWriteDwg(*db);
    // A DWG file begins with its version name in six characters, so the result can be told without
    // reading the file back.
    EXPECT_EQ(r.bytes.substr(0, 6), odDwgVersionName(c.written)) << int(c.asked);
    // Notes are expected exactly when the version had to change, which is four of the nine cases.
    // A new drawing written in its own version must therefore give no note at all.
    EXPECT_EQ(r.notes.empty(), c.asked == c.written) << int(c.asked);
  }
}

}  // namespace
