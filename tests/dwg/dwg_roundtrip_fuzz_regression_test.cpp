// Inputs that once made a round trip through the writers give another
// drawing, found by the fuzz targets fuzz_roundtrip_dxf_dwg (a version byte,
// then a DXF file, written as DWG) and fuzz_roundtrip_dwg (a DWG file
// written as DXF, then as DWG). Each is replayed the way the target runs it
// and must come back as the same drawing.
#include "FuzzRegression.h"
#include "FuzzRoundTrip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kDxfDwgFolder = std::filesystem::path(CVN_FIXTURES_DIR) / "fuzz" / "roundtrip_dxf_dwg";
const std::filesystem::path kDwgFolder = std::filesystem::path(CVN_FIXTURES_DIR) / "fuzz" / "roundtrip_dwg";

const cvntest::FuzzCase kDxfDwgCases[] = {
    {"wipeout_rect_clip_without_points",
     "a wipeout with a rectangular clip and no clip points came back with two points at the origin"},
    {"attdef_left_aligned_with_second_point",
     "a left-aligned attribute definition with a second alignment point came back with its position there"},
    {"block_name_with_zero_byte", "a block name with a zero byte inside a text line was cut there by the DWG reader"},
    {"leader_hook_point_off_plane", "a leader's hook line point off its plane came back drawn from the other points"},
    {"block_record_before_its_table",
     "a block record with a lower handle than its table was written first and read back without being listed"},
    {"wipeout_clip_boundary_type", "a wipeout's clip boundary came back as another boundary type"},
    {"layout_owner_renumbered_root",
     "a dictionary whose owner (the root, under another handle) was not written lost its owner, and the reader "
     "no longer took it as the layout dictionary: a layout whose block record is missing was lost"},
    {"paper_layout_owner_renumbered_root", "the same, losing a paper-space layout named Layout1"},
    {"dot_layout_owner_renumbered_root", "the same, losing a layout named \".\""},
    {"layer_name_longer_than_dwg_holds",
     "a layer name of 48607 characters came back cut to the 32767 a DWG text holds"},
    {"solid_corners_at_other_heights",
     "a SOLID whose corners had different z values came back with one elevation for all four"},
    {"mleader_text_without_its_flag",
     "a multileader whose context had text groups but its has-text flag off came back without the text"},
    {"mline_line_count_changes_after_vertices",
     "an MLINE whose line count fell to 0 after vertices with the parameters of two lines came back without them"},
    {"line_lost_from_model_space",
     "a damaged drawing whose model space was flagged as an external reference: the block's entity list was "
     "written without its count, and its first LINE was read back as the block's end marker and lost"},
    {"block_names_change", "a block named \"*8\" came back through DWG named \"*80\""},
    {"region_without_modeler_data_beside_one_with",
     "of two REGIONs only the one without modeler data is left out of the DWG file, as the writer's note says; "
     "the comparison took the note for both"},
    {"attdef_alignment_point_at_another_height",
     "an attribute definition whose alignment point had another z than its position came back with the "
     "position's elevation for both"},
    {"leader_hook_line_appears",
     "a leader with a text, a slanted last segment and no hook line came back with a hook line the DWG reader added"},
    {"anonymous_block_named_by_its_letter",
     "a block flagged anonymous and named \"*A\" came back through DWG named \"*A0\", the number the DWG reader "
     "gives a name that is only the kind letter"},
    {"root_dictionary_after_another_without_owner",
     "a drawing whose root dictionary (renumbered on reading: its handle was repeated) came after another "
     "dictionary without an owner: the DWG reader took the first for the root and lost the layouts"},
};

const cvntest::FuzzCase kDwgCases[] = {
    {"no_layouts_gets_default_layouts_from_dxf.dwg",
     "a damaged DWG file read without layouts; its DXF read back had the default ones"},
    {"dxf_group_12_out_of_range.dwg", "the DXF written from the drawing did not read: group 12 out of range"},
    {"text_style_name_bytes.dwg", "a text style name with bytes outside the code page changed when written as DWG"},
    {"layout_paper_units_out_of_range.dwg",
     "a layout's paper units outside the known three made an invalid enum value"},
    {"layer_reference_to_linetype_and_block.dwg",
     "entities whose layer reference led to linetypes and a block were written to DXF on layers of their names"},
    {"layer_record_not_in_its_table.dwg",
     "an entity on a layer record its table did not list was written to DXF on a layer the table lacked"},
    {"mtext_direction_length_overflows.dwg",
     "an MTEXT direction whose length overflows was made a zero vector, read back from DXF as the x axis"},
    {"arc_start_angle_beyond_a_turn.dwg",
     "an arc whose start angle was 2.7e154 radians moved when written as DXF in degrees and read back"},
    {"header_limits_out_of_dxf_range.dwg",
     "a header limit of -1.4e306 was written to DXF, whose reader refused it (group 20 out of range)"},
    {"viewport_aspect_out_of_dxf_range.dwg",
     "a viewport record's height of -1.0e-305 made the DXF writer write an aspect ratio of -1.29e308, which its "
     "reader refused"},
    {"current_layer_not_a_layer.dwg",
     "the header's current layer led to an object the layer table does not list; the DXF named it and was read "
     "back with one more layer"},
    {"block_named_star_letter_gets_a_number.dwg",
     "a block named \"*M\", not flagged anonymous, came back named \"*M0\": the DWG reader numbered it as an "
     "anonymous block's kind letter"},
};

std::string joined(const std::vector<std::string>& diffs) {
  std::string s;
  for (const std::string& d : diffs) s += d + "\n";
  return s;
}

class DxfDwgRoundTripRegression : public ::testing::TestWithParam<cvntest::FuzzCase> {};
class DwgRoundTripRegression : public ::testing::TestWithParam<cvntest::FuzzCase> {};

TEST_P(DxfDwgRoundTripRegression, ComesBackAsTheSameDrawing) {
  const std::string bytes = cvntest::readFuzzInput(kDxfDwgFolder, GetParam());
  EXPECT_EQ(joined(cvntest::roundTripDxfDwg(bytes)), "");
}

TEST_P(DwgRoundTripRegression, ComesBackAsTheSameDrawing) {
  const std::string bytes = cvntest::readFuzzInput(kDwgFolder, GetParam());
  EXPECT_EQ(joined(cvntest::roundTripDwg(bytes)), "");
}

INSTANTIATE_TEST_SUITE_P(Found, DxfDwgRoundTripRegression, ::testing::ValuesIn(kDxfDwgCases), cvntest::fuzzCaseName);
INSTANTIATE_TEST_SUITE_P(Found, DwgRoundTripRegression, ::testing::ValuesIn(kDwgCases), cvntest::fuzzCaseName);

TEST(RoundTripFuzzRegressionTable, ListsEveryInput) {
  cvntest::expectEveryInputListed(kDxfDwgFolder, kDxfDwgCases);
  cvntest::expectEveryInputListed(kDwgFolder, kDwgCases);
}

}  // namespace
