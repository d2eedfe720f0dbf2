// The variation dialogs' validation and what each stores: the axis dialog, the location dialog,
// the named-instance dialog, the metrics regions, the location selector, and the master
// bookkeeping of the Master Outlines window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include <cstring>

#include "app/zelk3_globals.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "variation/ui/dlg_axisrows.h"
#include "support/scripted.h"
#include "variation/ui/dlg_axis.h"
#include "variation/ui/dlg_edittuple.h"
#include "variation/ui/dlg_instance.h"
#include "variation/ui/dlg_selectcoords.h"
#include "variation/ui/dlg_varmetrics.h"
#include "variation/ui/thvar.h"
#include "variation/vardia.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_model.h"
#include "variation/varimod_tables.h"

namespace {

using namespace VARIMOD;

// Fills the one-based axis record a, with the range as big-endian 16.16 numbers. The tag must have
// at least four characters, because four bytes are copied whatever its length. The axis count is
// left alone, so the caller has to raise it. The name ID at offset 18 becomes 0xFFFF, the value
// addInstance also passes for a name that has no record yet.
void setAxis(int a, const char* tag, double mn, double def, double mx) {
  TAxisRecord& r = VAR_AXIS_RECORDS[a];
  r = TAxisRecord{};
  std::memcpy(r.raw.data(), tag, 4);
  zelk::putBE32(r.raw.data() + 4, uint32_t(FLOATTOFIXED(mn)));
  zelk::putBE32(r.raw.data() + 8, uint32_t(FLOATTOFIXED(def)));
  zelk::putBE32(r.raw.data() + 12, uint32_t(FLOATTOFIXED(mx)));
  zelk::putBE16(r.raw.data() + 18, 0xFFFF);
}

// Appends an instance; the count is raised before it is used as the index, so the first one lands
// in record 1. Only the first axis gets a coordinate, which suits the fixture's single axis.
// Values are stored byte-swapped, except the PostScript name ID, since 0xFFFF reads the same in
// either order.
void addInstance(const char* name, double wght) {
  TInstanceRecord& r = VAR_INSTANCE_RECORDS[++VAR_NUM_INSTANCES];
  r = TInstanceRecord{};
  r.subfamilyNameID = SWAPWORD(VARDIA::SETNAMESTRING(0xFFFF, name));
  r.postScriptNameID = 0xFFFF;
  r.coordinates[0] = SWAPFIXED(FLOATTOFIXED(wght));
}

// Gives each test a single weight axis of 100, 400 and 900, empty location buffers and cleared
// metrics. The expected numbers below follow from that axis: 900 normalises to 1.0, 650 to 0.5 and
// 100 to -1.0. The scripted box records the messages the dialogs raise, so a refusal can be
// checked by its text.
class VarDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    CLEAR_VARS();
    setAxis(1, "wght", 100, 400, 900);
    VAR_NUM_AXIS_RECORDS = 1;
    // The remapping list counts axes from 0 while the axis records count from 1, so entry 0
    // belongs to record 1.
    VAR_AXIS_VALUE_MAP.resize(1);
    VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
    VARDIA::COORDINATEBUFFER = VARDIA::Tcoordinatebuffer{};
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
  }
  void TearDown() override { CLEAR_VARS(); }
  std::string lastMessage() const { return box.calls().empty() ? "" : box.calls().back().text; }
  zelktest::ScriptedMessageBox box;
};

// ---- the axis dialog -------------------------------------------------------------------------------

TEST_F(VarDialogs, NewAxisStartsEmptyAndStoresThePaddedTag) {
  // EDIT_INDEX counts from 0 and the records from 1, so 1 stands for record 2, which is past the
  // current count of 1.
  VARDIA::EDIT_INDEX = 1;  // a new axis after the first
  VAR_AXIS_RECORDS[2] = TAxisRecord{};
  DLG_AXIS::TForm_axis f(nullptr);
  EXPECT_EQ(f.d_axmin->text(), "0");
  EXPECT_EQ(f.d_axdefault->text(), "0");
  EXPECT_EQ(f.d_axmax->text(), "0");
  EXPECT_EQ(f.d_axtag->currentText(), "");
  EXPECT_EQ(f.d_axname->text(), "");
  EXPECT_FALSE(f.d_axremap->isEnabled());
  f.d_axtag->setEditText("ab");
  f.d_axname->setText("Abc");
  f.d_axmin->setText("-10");
  f.d_axdefault->setText("0");
  f.d_axmax->setText("10");
  f.d_axhidden->setChecked(true);
  f.IDOkClick();
  ASSERT_EQ(f.result, 1);
  const TAxisRecord& a = VAR_AXIS_RECORDS[2];
  EXPECT_EQ(TAGTOSTRING(a.tag()), "ab  ");
  EXPECT_EQ(a.minValue(), FLOATTOFIXED(-10));
  EXPECT_EQ(a.maxValue(), FLOATTOFIXED(10));
  // Bit 0 of the axis flags is the hidden flag, set by the checkbox.
  EXPECT_EQ(a.flags(), 1);
  // Name IDs below 256 are reserved for predefined names, so a name made for an axis has to start
  // at 256 or above.
  EXPECT_GE(a.nameID(), 256);
  EXPECT_EQ(GETNAMESTRING(a.nameID()), "Abc");
  EXPECT_TRUE(box.calls().empty());
}

// Each case spoils one field and leaves the others valid, so the message shows which check refused
// it. The limits depend on the other fields: a maximum of 50 is measured against the minimum,
// giving 100-32767, and a default of 950 against both ends, giving 100-900. The remapping 500:300
// would move a point above the default 400 to one below it.
TEST_F(VarDialogs, AxisDialogRefusals) {
  const struct {
    const char* tag;
    const char* name;
    const char* mn;
    const char* def;
    const char* mx;
    const char* remap;
    const char* message;
  } cases[] = {
      {"", "Weight", "100", "400", "900", "", "The axis needs a tag."},
      {"wg\xc3\xa9", "Weight", "100", "400", "900", "", "An axis tag is made of printable ASCII characters."},
      {"wght", "0123456789012345678901234567890X", "100", "400", "900", "", "Axis name too long (max 31 chars)"},
      {"wght", "Weight", "x", "400", "900", "", "Invalid input"},
      {"wght", "Weight", "100", "400", "50", "", "Number out of range (100-32767)"},
      {"wght", "Weight", "100", "950", "900", "", "Number out of range (100-900)"},
      {"wght", "Weight", "-40000", "400", "900", "", "Number out of range (-32767-32767)"},
      {"wght", "Weight", "100", "400", "900", "500:300", "Re-mapping numbers out of range or out of order."},
  };
  for (const auto& c : cases) {
    VARDIA::EDIT_INDEX = 0;
    DLG_AXIS::TForm_axis f(nullptr);
    f.d_axtag->setEditText(QString::fromUtf8(c.tag));
    f.d_axname->setText(c.name);
    f.d_axmin->setText(c.mn);
    f.d_axdefault->setText(c.def);
    f.d_axmax->setText(c.mx);
    f.d_axremap->setText(c.remap);
    // The box belongs to the fixture and keeps the messages of earlier cases, so the test looks
    // for exactly one more than before.
    const size_t before = box.calls().size();
    f.IDOkClick();
    EXPECT_EQ(f.result, 0) << c.message;
    ASSERT_EQ(box.calls().size(), before + 1) << c.message;
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(VAR_AXIS_RECORDS[1].defaultValue(), FLOATTOFIXED(400)) << "nothing stored: " << c.message;
  }
  // a 31-character name and a six-letter tag are taken; the tag is cut to four letters
  VARDIA::EDIT_INDEX = 0;
  DLG_AXIS::TForm_axis f(nullptr);
  f.d_axtag->setEditText("abcdef");
  f.d_axname->setText("0123456789012345678901234567890");
  f.d_axremap->setText("200:250");
  f.IDOkClick();
  EXPECT_EQ(f.result, 1);
  EXPECT_EQ(TAGTOSTRING(VAR_AXIS_RECORDS[1].tag()), "abcd");
  // Only the typed pair comes back, followed by two spaces; the fixed points at the ends and the
  // default are not written out.
  EXPECT_EQ(VARDIA::MAKEAVARSTRING(0), "200:250  ");
}

// OK on an axis whose fields were left as they opened keeps its exact range and remapping (the
// texts show them rounded) and leaves the font unchanged; an edited field marks it.
TEST_F(VarDialogs, UntouchedAxisKeepsItsExactValues) {
  TAxisRecord& a = VAR_AXIS_RECORDS[1];
  // The extra 3 units of 1/65536 vanish in the displayed text, so storing the minimum again from
  // its field would lose them.
  zelk::putBE32(a.raw.data() + 4, uint32_t(FLOATTOFIXED(100) + 3));  // 100.00005
  // The pairs are 2.14 fractions, with 16384 as 1.0. In axis units the third pair is 400 + 500 *
  // 1183 / 16384, about 436.1, remapped to about 430.5.
  VAR_AXIS_VALUE_MAP[0] = {{-16384, -16384}, {0, 0}, {1183, 1000}, {16384, 16384}};  // 0.0722 to 0.061
  const TAxisRecord before = a;
  const auto avar = VAR_AXIS_VALUE_MAP;
  const struct {
    const char* field;
    const char* value;
    bool edited;
  } cases[] = {{"", "", false}, {"name", "Weight", true}, {"hidden", "", true}, {"max", "901", true}};
  for (const auto& c : cases) {
    // The reference writes straight into the axis record, so this undoes what the previous case
    // stored. The map is restored for the same reason.
    a = before;
    VAR_AXIS_VALUE_MAP = avar;
    ZELK3::FOPEN = true;
    ZELK3::FONTEDITED = false;
    VARDIA::EDIT_INDEX = 0;
    DLG_AXIS::TForm_axis f(nullptr);
    if (std::string(c.field) == "name") f.d_axname->setText(c.value);
    if (std::string(c.field) == "hidden") f.d_axhidden->setChecked(true);
    if (std::string(c.field) == "max") f.d_axmax->setText(c.value);
    f.IDOkClick();
    ASSERT_EQ(f.result, 1) << lastMessage();
    EXPECT_EQ(bool(ZELK3::FONTEDITED), c.edited) << c.field;
    // The minimum has to stay exact even when another field was edited, so an edit to one field
    // must not store the others again from their text.
    EXPECT_EQ(a.minValue(), before.minValue()) << c.field;
    if (!c.edited) {
      EXPECT_EQ(a.raw, before.raw);
      EXPECT_EQ(VAR_AXIS_VALUE_MAP, avar);
    }
  }
}

TEST_F(VarDialogs, RegisteredAxisPresets) {
  ZELK3H::METRICS.usWeightClass = 700;
  // The italic angle is a 16.16 number of degrees, so this is -12, which the slant preset below
  // takes as its default.
  ZELK3H::METRICS.italicAngle = -12 * 65536;
  VARDIA::EDIT_INDEX = 0;
  DLG_AXIS::TForm_axis f(nullptr);
  // Row 4 of the tag list is the weight axis. Its range is fixed at 100 to 900, while its default
  // comes from the font's weight class, 700 here.
  f.ComboChange(4);
  EXPECT_EQ(f.d_axname->text(), "Weight");
  EXPECT_EQ(f.d_axmin->text(), "100");
  EXPECT_EQ(f.d_axdefault->text(), "700");
  EXPECT_EQ(f.d_axmax->text(), "900");
  // Choosing another preset replaces the tag, the name and all three numbers left by the previous
  // one.
  f.ComboChange(2);
  EXPECT_EQ(f.d_axtag->currentText(), "slnt");
  EXPECT_EQ(f.d_axname->text(), "Slant");
  EXPECT_EQ(f.d_axmin->text(), "-45");
  EXPECT_EQ(f.d_axdefault->text(), "-12");
  EXPECT_EQ(f.d_axmax->text(), "45");
}

TEST_F(VarDialogs, AxisListDeletesOnlyTheLastAxisAndTheLastTakesTheVariations) {
  // The record after the last counted axis is filled first; the call on the next line then takes
  // it into the count.
  setAxis(2, "wdth", 50, 100, 200);
  VAR_ADD_AXIS_RECORD();
  DLG_VARAXIS::TForm_varaxis list(nullptr);
  ASSERT_EQ(list.list->topLevelItemCount(), 2);
  EXPECT_EQ(list.list->topLevelItem(1)->text(1), "wdth");
  EXPECT_EQ(list.list->topLevelItem(0)->text(5), "N");
  list.selectRow(0);
  EXPECT_TRUE(list.d_vedit->isEnabled());
  EXPECT_FALSE(list.d_vdelete->isEnabled());
  list.DeleteClick();  // not the last: nothing asked, nothing removed
  EXPECT_TRUE(box.calls().empty());
  EXPECT_EQ(VAR_NUM_AXIS_RECORDS, 2);
  list.selectRow(1);
  EXPECT_TRUE(list.d_vdelete->isEnabled());
  // This No serves a single question. The next deletion has no scripted answer and goes through.
  box.answer(WINDOWS2::IDNO);
  list.DeleteClick();
  EXPECT_EQ(VAR_NUM_AXIS_RECORDS, 2);
  list.selectRow(1);
  list.DeleteClick();
  EXPECT_EQ(VAR_NUM_AXIS_RECORDS, 1);
  // The state is set to variable first so that the drop to 0 can be seen when the last axis goes.
  ZELK3H::METRICS.VARSTATE = 3;
  list.selectRow(0);
  list.DeleteClick();
  EXPECT_EQ(VAR_NUM_AXIS_RECORDS, 0);
  EXPECT_EQ(ZELK3H::METRICS.VARSTATE, 0);
  EXPECT_EQ(list.list->topLevelItemCount(), 0);
}

TEST_F(VarDialogs, FirstAxisMakesTheFontVariableWithADefaultInstance) {
  ZELK3H::METRICS.VARSTATE = 0;
  // With an axis present and the state still 0, this call turns the font variable and adds an
  // instance at the axis defaults.
  VARGUI::AFTERAXISLIST();
  EXPECT_EQ(ZELK3H::METRICS.VARSTATE, 3);
  ASSERT_EQ(VAR_NUM_INSTANCES, 1);
  // Name IDs 2 and 6 are the font's own subfamily and PostScript names, so the default instance
  // needs no new name records.
  EXPECT_EQ(VAR_INSTANCE_RECORDS[1].subfamilyNameIDHost(), 2);
  EXPECT_EQ(VAR_INSTANCE_RECORDS[1].postScriptNameIDHost(), 6);
  // coordinateHost counts axes from 1, unlike the coordinates array, whose entry 0 holds the same
  // value.
  EXPECT_EQ(VAR_INSTANCE_RECORDS[1].coordinateHost(1), FLOATTOFIXED(400));
  EXPECT_TRUE(DLG_VARINSTANCE::ISDEFAULTINSTANCE(1));
}

// ---- the location dialog ------------------------------------------------------------------------

TEST_F(VarDialogs, LocationPeakIsNormalisedWithoutAvar) {
  ASSERT_TRUE(VARDIA::READAVARSTRING("300:350", 0));  // not used by this dialog
  // Each side of the default is scaled by its own length: 650 gives 250 / 500 = 0.5, which is
  // 0x2000, while 100 gives -300 / 300 = -1.0.
  for (const auto& [text, expected] : std::vector<std::pair<const char*, int16_t>>{
           {"900", FDOT_ONE}, {"650", 0x2000}, {"100", FDOT_NEGONE}, {"400", 0}}) {
    VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
    DLG_EDITTUPLE::TForm_edittuple f(nullptr);
    f.peak(1)->setText(text);
    f.OKClick();
    EXPECT_EQ(DLG_EDITTUPLE::RESULTBUFFER.accepted, 1);
    EXPECT_EQ(VARDIA::TUPLEBUFFER.peak[0], expected) << text;
  }
}

// OK on a location left as it opened keeps its exact peak (shown rounded) and leaves the font
// clean; a location typed anew marks it.
TEST_F(VarDialogs, UntouchedLocationKeepsItsExactPeak) {
  // The empty string stands for the untouched case, in which the field is not written at all.
  for (const char* typed : {"", "650"}) {
    VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
    VARDIA::TUPLEBUFFER.peak[0] = 1183;  // 0.0722: 436.1 in user units
    ZELK3::FOPEN = true;
    ZELK3::FONTEDITED = false;
    DLG_EDITTUPLE::TForm_edittuple f(nullptr);
    if (*typed) f.peak(1)->setText(typed);
    f.OKClick();
    ASSERT_EQ(DLG_EDITTUPLE::RESULTBUFFER.accepted, 1);
    EXPECT_EQ(VARDIA::TUPLEBUFFER.peak[0], *typed ? 0x2000 : 1183) << typed;
    EXPECT_EQ(bool(ZELK3::FONTEDITED), *typed != 0) << typed;
  }
}

TEST_F(VarDialogs, LocationIntermediateRegion) {
  DLG_EDITTUPLE::TForm_edittuple f(nullptr);
  // Without an intermediate region the start has no value of its own and shows a dash.
  EXPECT_EQ(f.start(1)->text(), "-");
  EXPECT_FALSE(f.start(1)->isEnabled());
  f.peak(1)->setText("650");
  f.d_vintermediate->setChecked(true);
  f.IntermediateClick();
  // The first tick fills the region around the peak: 650 lies above the default, so it runs from
  // the default 400 to the axis maximum 900.
  EXPECT_EQ(f.start(1)->text(), "400");
  EXPECT_EQ(f.end(1)->text(), "900");
  f.d_vintermediate->setChecked(false);
  f.IntermediateClick();
  f.peak(1)->setText("250");
  f.d_vintermediate->setChecked(true);
  f.IntermediateClick();  // prepared once: the values stay
  EXPECT_EQ(f.start(1)->text(), "400");

  // The fields are checked in the order start, end, peak, each within the limits set by those
  // before it. The end 450 fails against 500-900; once it is 700, the peak 480 fails against
  // 500-700; a peak of 600 then passes.
  f.start(1)->setText("500");
  f.end(1)->setText("450");
  f.peak(1)->setText("480");
  f.OKClick();
  EXPECT_EQ(lastMessage(), "Number out of range (500-900)");  // the end, below its start
  f.end(1)->setText("700");
  f.OKClick();
  EXPECT_EQ(lastMessage(), "Number out of range (500-700)");  // the peak outside start..end
  // A refused OK leaves the buffer unaccepted, so a caller testing this flag sees no new location.
  EXPECT_EQ(VARDIA::TUPLEBUFFER.accepted, 0);
  f.peak(1)->setText("600");
  f.OKClick();
  EXPECT_EQ(VARDIA::TUPLEBUFFER.accepted, 1);
  EXPECT_EQ(VARDIA::TUPLEBUFFER.intermediate, 1);
  // On this axis 500 normalises to 100 / 500 = 0.2, and the end 700 to 0.6.
  EXPECT_EQ(VARDIA::TUPLEBUFFER.start[0], NORMALISE(FLOATTOFIXED(500), 1, false));
  EXPECT_EQ(VARDIA::TUPLEBUFFER.end[0], NORMALISE(FLOATTOFIXED(700), 1, false));
}

TEST_F(VarDialogs, LocationSharedLocations) {
  // a typed location added to the shared locations under a name
  {
    DLG_EDITTUPLE::TForm_edittuple f(nullptr);
    // The single entry is the row for no shared location; shared locations follow from row 1, so a
    // row number is also a one-based shared index.
    EXPECT_EQ(f.d_vsharedlist->count(), 1);
    f.peak(1)->setText("700");
    f.d_vshared->setChecked(true);
    f.SharedClick();
    EXPECT_TRUE(f.d_vsharedname->isEnabled());
    f.d_vsharedname->setText(" Bold Wide ");
    f.OKClick();
    ASSERT_EQ(VAR_SHAREDTUPLELIST.size(), 1u);
    // The spaces around the typed name are trimmed, while the one inside is kept.
    EXPECT_EQ(VAR_SHAREDTUPLENAMES[0], "Bold Wide");
    EXPECT_EQ(SWAPWORDSN(VAR_SHAREDTUPLELIST[0][0]), NORMALISE(FLOATTOFIXED(700), 1, false));
    // Adding a location to the list does not select it for this tuple: the index stays 0, which
    // means no shared location.
    EXPECT_EQ(VARDIA::TUPLEBUFFER.sharedindex, 0);
  }
  // choosing it fills and locks the peaks; OK returns its number
  addInstance("Black", 900);
  Ttuples black{};
  // The tuple is stored byte-swapped and lies at 1.0, which is 900, the place of the instance
  // Black. It is pushed without a name or a link, yet the dialog lists it under the instance's
  // name, having matched the two by location. The three shared lists run in parallel and must grow
  // together.
  black[0] = SWAPWORDSN(FDOT_ONE);
  VAR_SHAREDTUPLELIST.push_back(black);
  VAR_SHAREDTUPLENAMES.push_back("");
  VAR_SHAREDTUPLEREFS.push_back(0);
  VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
  DLG_EDITTUPLE::TForm_edittuple f(nullptr);
  ASSERT_EQ(f.d_vsharedlist->count(), 3);
  EXPECT_EQ(f.d_vsharedlist->itemText(1), "#01 Bold Wide");
  EXPECT_EQ(f.d_vsharedlist->itemText(2), "[ i ]   Black");
  f.d_vsharedlist->setCurrentIndex(2);
  EXPECT_EQ(f.peak(1)->text(), "900");
  EXPECT_FALSE(f.peak(1)->isEnabled());
  EXPECT_TRUE(f.d_vshared->isChecked());
  EXPECT_FALSE(f.d_vsharedname->isEnabled());  // an instance's location keeps the instance's name
  f.OKClick();
  EXPECT_EQ(VARDIA::TUPLEBUFFER.sharedindex, 2);
  // Cancel leaves everything as it was
  VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
  // RESULTBUFFER still carries the acceptance from the OK above, because clearing TUPLEBUFFER does
  // not touch it.
  EXPECT_EQ(DLG_EDITTUPLE::RESULTBUFFER.accepted, 1);
  DLG_EDITTUPLE::TForm_edittuple g(nullptr);
  g.d_vsharedlist->setCurrentIndex(1);
  g.d_vsharedname->setText("Renamed");
  g.CancelClick();
  EXPECT_EQ(VAR_SHAREDTUPLENAMES[0], "Bold Wide");
  EXPECT_EQ(VARDIA::TUPLEBUFFER.accepted, 0);
}

// ---- named instances ------------------------------------------------------------------------------

TEST_F(VarDialogs, InstanceLocationRefusals) {
  addInstance("Regular", 400);
  addInstance("Bold", 700);
  // Row 1, counted from 0, is record 2, the instance Bold.
  VARDIA::EDIT_INDEX = 1;
  const struct {
    const char* name;
    const char* ps;
    const char* coord;
    const char* message;
  } cases[] = {
      {" ", "", "700", "Instance needs a name"},
      {"Bold", "0123456789012345678901234567890X", "700", "PostScript Name too long (max 31 chars)"},
      {"Bold", "", "950", "Number out of range (100-900)"},
      {"Bold", "", "heavy", "Invalid input"},
  };
  for (const auto& c : cases) {
    DLG_EDITINSTANCE::TForm_editinstance f(nullptr);
    f.d_viname->setText(c.name);
    f.d_vipsname->setText(c.ps);
    f.coordinate(1)->setText(c.coord);
    f.OKClick();
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(lastMessage(), c.message);
    // A refused OK must store nothing, so Bold still sits at 700 even after the case that typed
    // 950.
    EXPECT_EQ(VAR_INSTANCE_RECORDS[2].coordinateHost(1), FLOATTOFIXED(700));
  }
  DLG_EDITINSTANCE::TForm_editinstance f(nullptr);
  EXPECT_EQ(f.d_viname->text(), "Bold");
  f.d_viname->setText("Black");
  // This name has exactly 31 characters, the longest allowed; the refused one above has 32.
  f.d_vipsname->setText("0123456789012345678901234567890");
  f.coordinate(1)->setText("900");
  f.d_vshared->setChecked(true);
  f.OKClick();
  ASSERT_EQ(f.result, 1);
  EXPECT_EQ(GETNAMESTRING(VAR_INSTANCE_RECORDS[2].subfamilyNameIDHost()), "Black");
  EXPECT_EQ(VAR_INSTANCE_RECORDS[2].coordinateHost(1), FLOATTOFIXED(900));
  ASSERT_EQ(VAR_SHAREDTUPLELIST.size(), 1u);
  // Ticking the shared box added the instance's location to the shared list, and the link holds
  // the one-based instance number.
  EXPECT_EQ(VAR_SHAREDTUPLEREFS[0], 2);
  DLG_EDITINSTANCE::TForm_editinstance again(nullptr);
  // Once its location is in the shared list, the instance opens with the box ticked and locked, so
  // it cannot be taken out from here.
  EXPECT_TRUE(again.d_vshared->isChecked());
  EXPECT_FALSE(again.d_vshared->isEnabled());
}

// OK on an instance left as it opened changes nothing and leaves the font clean; renaming an
// instance whose name record another instance or an axis also uses gives it a record of its own.
TEST_F(VarDialogs, InstanceEditsOnlyWhatChanged) {
  addInstance("Regular", 400);
  addInstance("Bold", 700);
  VAR_INSTANCE_RECORDS[2].coordinates[0] = SWAPFIXED(FLOATTOFIXED(700) + 5);  // 700.00008, shown as 700
  const uint16_t boldID = VAR_INSTANCE_RECORDS[2].subfamilyNameIDHost();
  zelk::putBE16(VAR_AXIS_RECORDS[1].raw.data() + 18, boldID);  // the axis is named by the same record
  ZELK3::FOPEN = true;
  ZELK3::FONTEDITED = false;
  VARDIA::EDIT_INDEX = 1;
  const TInstanceRecord before = VAR_INSTANCE_RECORDS[2];
  {
    DLG_EDITINSTANCE::TForm_editinstance f(nullptr);
    f.OKClick();
    ASSERT_EQ(f.result, 1);
  }
  EXPECT_FALSE(ZELK3::FONTEDITED);
  // The whole record is compared byte by byte, so a rewritten name ID or a rounded coordinate
  // would show up.
  EXPECT_EQ(std::memcmp(&VAR_INSTANCE_RECORDS[2], &before, sizeof before), 0);
  {
    DLG_EDITINSTANCE::TForm_editinstance f(nullptr);
    f.d_viname->setText("Boldish");
    f.OKClick();
    ASSERT_EQ(f.result, 1);
  }
  EXPECT_TRUE(ZELK3::FONTEDITED);
  // Changing the shared record in place would have renamed the axis as well, so the instance must
  // move to a new ID.
  EXPECT_NE(VAR_INSTANCE_RECORDS[2].subfamilyNameIDHost(), boldID);
  EXPECT_EQ(GETNAMESTRING(VAR_INSTANCE_RECORDS[2].subfamilyNameIDHost()), "Boldish");
  EXPECT_EQ(GETNAMESTRING(boldID), "Bold");  // the axis keeps its name
  // The rename must not store the coordinate again from its text, as 700 would lose the 5 extra
  // units.
  EXPECT_EQ(VAR_INSTANCE_RECORDS[2].coordinateHost(1), before.coordinateHost(1));
}

TEST_F(VarDialogs, InstanceListMarksTheDefaultAndDeleteRelinks) {
  addInstance("Regular", 400);
  addInstance("Light", 200);
  addInstance("Regular copy", 400);
  addInstance("Black", 900);
  {
    DLG_VARINSTANCE::TForm_varinstance list(nullptr);
    ASSERT_EQ(list.list->topLevelItemCount(), 4);
    // Two instances sit at the default location, but only the first of them gets the mark; the
    // copy in row 2 is listed plainly.
    EXPECT_EQ(list.list->topLevelItem(0)->text(0), "Regular (Default)");
    EXPECT_EQ(list.list->topLevelItem(2)->text(0), "Regular copy");
    EXPECT_EQ(list.list->topLevelItem(0)->text(2), "(400)");
    EXPECT_EQ(list.list->topLevelItem(3)->text(2), "900");
    list.selectRow(0);
    EXPECT_FALSE(list.d_vdelete->isEnabled());
    // The handler is called although its button is disabled, so it has to refuse the first
    // instance by itself.
    list.DeleteClick();
    EXPECT_EQ(VAR_NUM_INSTANCES, 4);
  }
  // a shared location and a metrics region at Black's location follow Black when Light goes
  Ttuples black{};
  black[0] = SWAPWORDSN(FDOT_ONE);
  VAR_SHAREDTUPLELIST = {black};
  VAR_SHAREDTUPLENAMES = {""};
  VAR_SHAREDTUPLEREFS = {0};
  Ttuples light{};
  light[0] = NORMALISE(FLOATTOFIXED(200), 1, true);
  Ttuples lightStart{};
  lightStart[0] = light[0];
  // A region holds its start, peak and end in that order. This one starts at its peak, 200 or
  // about -0.67, and ends at 0, the default.
  MVAR_REGIONLIST = {{lightStart, light, Ttuples{}}};
  // Sets the links by comparing locations. The shared list stores the plain instance number, 4 for
  // Black, while the region list adds 0x8000 to it, giving 0x8000 + 2 for Light.
  CHECKFORSHAREDINSTANCES();
  ASSERT_EQ(VAR_SHAREDTUPLEREFS[0], 4);
  ASSERT_EQ(MVAR_REGIONLISTREFS[0], 0x8000 + 2);
  ASSERT_TRUE(DLG_VARINSTANCE::DELETEINSTANCE(2));
  EXPECT_EQ(VAR_NUM_INSTANCES, 3);
  // Removing record 2 moves Black from 4 to 3, and the link has to move with it.
  EXPECT_EQ(VAR_SHAREDTUPLEREFS[0], 3);
  EXPECT_EQ(VAR_SHAREDTUPLENAMES[0], "Black");
  EXPECT_EQ(MVAR_REGIONLISTREFS[0], 0);  // Light is gone: the region is unnamed
  EXPECT_FALSE(DLG_VARINSTANCE::DELETEINSTANCE(1));  // the first instance stays
  // without shared locations the region links are renumbered all the same
  VAR_SHAREDTUPLELIST.clear();
  VAR_SHAREDTUPLENAMES.clear();
  VAR_SHAREDTUPLEREFS.clear();
  MVAR_REGIONLIST = {{Ttuples{}, black, black}, {Ttuples{}, black, black}};
  // After the first deletion the order is Regular, Regular copy, Black, so these links name
  // instances 3 and 2. Deleting 2 moves the first link down to 0x8000 + 2 and clears the second.
  MVAR_REGIONLISTREFS = {0x8000 + 3, 0x8000 + 2};  // Black, and the copy of Regular
  ASSERT_TRUE(DLG_VARINSTANCE::DELETEINSTANCE(2));
  EXPECT_EQ(MVAR_REGIONLISTREFS[0], 0x8000 + 2);
  EXPECT_EQ(MVAR_REGIONLISTREFS[1], 0);
}

// ---- metrics regions ------------------------------------------------------------------------------

TEST_F(VarDialogs, MetricsRegionsListAddAndDelete) {
  VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
  VARDIA::TUPLEBUFFER.peak[0] = FDOT_ONE;
  // The return value is the region's index, counted from 0.
  EXPECT_EQ(DLG_VARMETRICS::ADDMETRICSREGION(), 0);
  VARDIA::TUPLEBUFFER.peak[0] = FDOT_NEGONE;
  EXPECT_EQ(DLG_VARMETRICS::ADDMETRICSREGION(), 1);
  // A location without an intermediate region still needs a start and an end: a peak of 1.0 gets
  // the region 0 to 1.0.
  EXPECT_EQ(MVAR_REGIONLIST[0][0][0], 0);
  EXPECT_EQ(MVAR_REGIONLIST[0][2][0], FDOT_ONE);
  ASSERT_TRUE(SETMVARDELTA("xhgt", 1, -12));
  ASSERT_TRUE(SETMVARDELTA("cpht", 0, 0));  // an entry of region 0 without an offset
  ASSERT_TRUE(SETMVARDELTA("cpht", 1, -20));
  {
    DLG_VARMETRICS::TForm_varmetrics list(nullptr);
    ASSERT_EQ(list.list->topLevelItemCount(), 2);
    EXPECT_EQ(list.list->topLevelItem(0)->text(0), "-");
    EXPECT_EQ(list.list->topLevelItem(0)->text(1), "wght=900");
    EXPECT_EQ(list.list->topLevelItem(1)->text(2), "xhgt=-12 cpht=-20 ");
    list.selectRow(1);
    EXPECT_TRUE(list.d_vmetrics->isEnabled());
  }
  // Region 1 has offsets of -12 and -20 and is refused. Region 0 can go although cpht has an entry
  // for it, because that offset is zero.
  EXPECT_FALSE(DLG_VARMETRICS::DELETEMETRICSREGION(1));
  EXPECT_EQ(lastMessage(), "Region contains Metrics Offsets - cannot delete.");
  ASSERT_TRUE(DLG_VARMETRICS::DELETEMETRICSREGION(0));
  ASSERT_EQ(MVAR_REGIONLIST.size(), 1u);
  // The former region 1 is now region 0, and its offsets must be found under the new index.
  EXPECT_EQ(GETMVARDELTA("xhgt", 0), -12);
  EXPECT_EQ(GETMVARDELTA("cpht", 0), -20);
  // no entry refers to a region outside the list
  for (int s = 1; s <= VAR_NUM_MVAR_TAGS_USED; ++s)
    for (uint16_t ref : MVAR_DELTAS[s].RegionRefs) EXPECT_LT(SWAPWORD(ref), MVAR_REGIONLIST.size());
}

TEST_F(VarDialogs, IntermediateMetricsRegionIsMarked) {
  VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
  // 0x2000 is 0.5, halfway from 400 to 900, hence 650 in the list. The start and end are not
  // written out there; the suffix only tells that the region has its own.
  VARDIA::TUPLEBUFFER.peak[0] = 0x2000;
  VARDIA::TUPLEBUFFER.start[0] = 0x1000;
  VARDIA::TUPLEBUFFER.end[0] = FDOT_ONE;
  VARDIA::TUPLEBUFFER.intermediate = 1;
  DLG_VARMETRICS::ADDMETRICSREGION();
  DLG_VARMETRICS::TForm_varmetrics list(nullptr);
  ASSERT_EQ(list.list->topLevelItemCount(), 1);
  EXPECT_EQ(list.list->topLevelItem(0)->text(1), "wght=650 [int]");
}

// ---- the location selector --------------------------------------------------------------------------

TEST_F(VarDialogs, SelectorFieldsSlidersAndInstances) {
  addInstance("Regular", 400);
  addInstance("Black", 900);
  DLG_SELECTCOORDS::TForm_selectcoords f(nullptr);
  // Outside the viewer the form opens on row 0 under the name "default", even though Regular lies
  // at the same place.
  EXPECT_EQ(f.d_vselinstance->currentIndex(), 0);
  EXPECT_EQ(VARDIA::COORDINATEBUFFER.name, "default");
  EXPECT_EQ(f.field(1)->text(), "400");
  f.field(1)->setText("500");
  // The slider runs from 0 to 1000 over the whole axis, without a bend at the default: 500 gives
  // (500 - 100) / 800 = 0.5. The other way, a slider at 250 gives 100 + 0.25 * 800 = 300.
  EXPECT_EQ(f.sliders[0]->value(), 500);
  f.sliders[0]->setValue(250);
  EXPECT_EQ(f.field(1)->text(), "300");
  // A value beyond the axis is limited to its maximum, so the slider stops at 1000 and the buffer
  // holds 900.
  f.field(1)->setText("2000");
  EXPECT_EQ(f.sliders[0]->value(), 1000);
  EXPECT_EQ(VARDIA::COORDINATEBUFFER.coordinates[0], FLOATTOFIXED(900));
  // Row 2 is the second instance, Black. Its coordinates are fixed by the instance, so field and
  // slider are locked.
  f.d_vselinstance->setCurrentIndex(2);
  EXPECT_FALSE(f.field(1)->isEnabled());
  EXPECT_FALSE(f.sliders[0]->isEnabled());
  EXPECT_EQ(f.field(1)->text(), "900");
  f.OKClick();
  EXPECT_EQ(VARDIA::COORDINATEBUFFER.name, "Black");
  EXPECT_EQ(VARDIA::COORDINATEBUFFER.tuple[0], FDOT_ONE);
  EXPECT_EQ(f.result, 1);
  // reopened where it was left; "Custom" keeps the coordinates, now editable
  DLG_SELECTCOORDS::TForm_selectcoords g(nullptr);
  // The second form has no link to the first; it finds the choice in the shared COORDINATEBUFFER.
  EXPECT_EQ(g.d_vselinstance->currentIndex(), 2);
  g.d_vselinstance->setCurrentIndex(0);
  EXPECT_TRUE(g.field(1)->isEnabled());
  g.field(1)->setText("650");
  g.OKClick();
  // A location that belongs to no instance is named after its axis tag and value.
  EXPECT_EQ(VARDIA::COORDINATEBUFFER.name, "wght=650");
}

// A coordinate still being typed leaves the location where it was: no slider jumps to the default.
TEST_F(VarDialogs, SelectorWaitsForACoordinateBeingTyped) {
  DLG_SELECTCOORDS::TForm_selectcoords f(nullptr);
  f.field(1)->setText("650");
  // The slider's value is read back instead of being written as a number, since 650 falls at 687.5
  // on its scale.
  const int slider = f.sliders[0]->value();
  for (const char* text : {"-", "+", ".", "-.", ""}) {
    f.field(1)->setText(text);
    EXPECT_EQ(f.sliders[0]->value(), slider) << "'" << text << "'";
    EXPECT_EQ(VARDIA::COORDINATEBUFFER.coordinates[0], FLOATTOFIXED(650)) << "'" << text << "'";
  }
  // Unlike the unfinished texts above, this parses as a number, so it is limited to the minimum
  // 100 and the slider goes to 0.
  f.field(1)->setText("-.5");  // a number, out of the axis's range
  EXPECT_EQ(f.sliders[0]->value(), 0);
}

TEST_F(VarDialogs, ViewerHasOnlyClose) {
  // The flag has to be set before the form is built, because the title and the buttons are checked
  // straight after construction.
  VARDIA::COORDINATEBUFFER.viewer = 1;
  DLG_SELECTCOORDS::TForm_selectcoords f(nullptr);
  EXPECT_EQ(f.windowTitle(), "Variation viewer");
  EXPECT_TRUE(f.IDCancel->isHidden());
  EXPECT_EQ(f.IDOk->text(), "Close");
}

TEST_F(VarDialogs, ViewerNamesTheInstanceItOpensAt) {
  addInstance("Light", 100);
  addInstance("Regular", 400);
  VARDIA::COORDINATEBUFFER.viewer = 1;
  struct Case {
    double at;  // 0: the axes' defaults
    int shown;  // the box's row: 0 "Custom", k instance k
  };
  for (const Case c : {Case{0, 2}, Case{100, 1}, Case{650, 0}}) {
    // No instance is given, so the form has to find one by comparing locations: 100 is Light in
    // row 1, and 650 matches none and shows row 0.
    VARDIA::COORDINATEBUFFER.instance = 0;
    // An empty name marks a location not chosen yet. The coordinate 0 is then not taken as a place
    // on the axis, and the viewer opens at the default 400, which is Regular.
    VARDIA::COORDINATEBUFFER.name = c.at == 0 ? "" : "custom";
    VARDIA::COORDINATEBUFFER.coordinates[0] = FLOATTOFIXED(c.at);
    DLG_SELECTCOORDS::TForm_selectcoords f(nullptr);
    EXPECT_EQ(f.d_vselinstance->currentIndex(), c.shown) << c.at;
    // the viewer is for browsing: its fields stay usable at a named instance too
    EXPECT_TRUE(f.field(1)->isEnabled()) << c.at;
  }
}

TEST_F(VarDialogs, ViewerNamesTheInstanceAtTheLocationTyped) {
  addInstance("Light", 100);
  addInstance("Regular", 400);
  VARDIA::COORDINATEBUFFER.viewer = 1;
  VARDIA::COORDINATEBUFFER.instance = 0;
  VARDIA::COORDINATEBUFFER.name = "";
  DLG_SELECTCOORDS::TForm_selectcoords f(nullptr);
  // Typing 650 between two instance locations shows that the box returns to row 0 when nothing
  // matches, and that it can still find an instance afterwards.
  for (const auto& [typed, shown] : {std::pair{"100", 1}, std::pair{"650", 0}, std::pair{"400", 2}}) {
    f.field(1)->setText(typed);
    EXPECT_EQ(f.d_vselinstance->currentIndex(), shown) << typed;
    EXPECT_EQ(VARDIA::COORDINATEBUFFER.instance, shown) << typed;
    // Finding an instance must not lock the field, as choosing one in the selector does, or the
    // next value could not be typed.
    EXPECT_TRUE(f.field(1)->isEnabled()) << typed;
  }
}

TEST_F(VarDialogs, SelectorShowsTheRemappedCoordinate) {
  // The pair is set before the form opens: 700 is 0.6 on this axis and maps to 0.8, which is shown
  // as 800.
  ASSERT_TRUE(VARDIA::READAVARSTRING("700:800", 0));
  DLG_SELECTCOORDS::TForm_selectcoords f(nullptr);
  f.field(1)->setText("700");
  // The label gives the default in square brackets, the range in round ones and the remapped value
  // in braces.
  EXPECT_EQ(f.rows->labels[0]->text().toStdString(), "wght [400]  (100 - 900)  {800}");
}

// ---- masters --------------------------------------------------------------------------------------

TEST_F(VarDialogs, MasterLocationsAddAndDelete) {
  // The list counts glyphs from 0, as ADDMASTER does, while LOAD_NEW_COORD_DATA takes the number
  // plus one, hence 4 here and 5 below.
  GLYPHVAR()[4] = Tglyphcoordset{};
  VAR_GLYPHCOUNT = 10;
  for (int m = 1; m <= 3; ++m) {
    ASSERT_EQ(VARGUI::ADDMASTER(4, 6), m);
    VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
    // Every master gets its own peak, 0x1000, 0x2000 or 0x3000, and its own first delta, so it can
    // be recognised after a deletion.
    VARDIA::TUPLEBUFFER.peak[0] = int16_t(m * 0x1000);
    VARGUI::LOAD_NEW_COORD_DATA(5, uint16_t(m));
    GLYPHVAR()[4].MasterDeltas[m - 1][0] = {int16_t(m), int16_t(-m)};
  }
  const Tglyphcoordset& rec = GLYPHVAR()[4];
  EXPECT_EQ(rec.VarPoints, 6);
  // Ten deltas for 6 points: each master also carries the four phantom points that hold a glyph's
  // metrics.
  EXPECT_EQ(rec.MasterDeltas[2].size(), 10u);
  EXPECT_EQ(rec.CoordSetData[1].flags & CS_EMBEDDEDPEAK, CS_EMBEDDEDPEAK);
  // an intermediate region keeps three tuples, a shared location none
  VARDIA::TUPLEBUFFER.intermediate = 1;
  VARDIA::TUPLEBUFFER.start[0] = 0x1000;
  VARDIA::TUPLEBUFFER.end[0] = FDOT_ONE;
  // Loading again replaces the location of master 3. The peak 0x3000 is still in the buffer from
  // the last pass of the loop and lies inside the new region.
  VARGUI::LOAD_NEW_COORD_DATA(5, 3);
  EXPECT_EQ(rec.MasterTuples[2].size(), 3u);
  EXPECT_EQ(rec.CoordSetData[2].flags & CS_INTERMEDIATE, CS_INTERMEDIATE);
  VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
  VARDIA::TUPLEBUFFER.sharedindex = 1;
  VARGUI::LOAD_NEW_COORD_DATA(5, 1);
  EXPECT_TRUE(rec.MasterTuples[0].empty());
  EXPECT_EQ(rec.CoordSetData[0].flags & (CS_EMBEDDEDPEAK | CS_INTERMEDIATE), 0);
  // The buffer's index counts from 1, with 0 for none, whereas the record counts from 0, so 1 is
  // stored as 0.
  EXPECT_EQ(rec.CoordSetData[0].sharedTuple, 0);
  // deleting master 2 of 3: the former third becomes the second, deltas and location with it
  ASSERT_TRUE(VARGUI::DELETEMASTER(4, 2));
  EXPECT_EQ(rec.MasterCount, 2);
  // The delta 3 was written for master 3, so finding it in entry 1 shows that the deltas moved
  // down.
  EXPECT_EQ(rec.MasterDeltas[1][0].dx, 3);
  EXPECT_EQ(rec.MasterTuples[1].size(), 3u);
  // A master's tuples begin with the peak, unlike the metrics regions, which begin with the start.
  EXPECT_EQ(SWAPWORDSN(rec.MasterTuples[1][0][0]), 0x3000);
}

}  // namespace
