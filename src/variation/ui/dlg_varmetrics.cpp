/*
 * Shows the regions of MVAR_REGIONLIST one per row in list order, so a row number is also the
 * region's index. A region is stored as start, peak and end, MVAR_REGIONLISTREFS runs parallel to
 * it with the reference to a name, and the slots of MVAR_DELTAS point at regions by byte-swapped
 * index. Add and Edit exchange the location with the location dialog through VARDIA::TUPLEBUFFER,
 * which is reset before the dialog opens. FillRows rebuilds the list after a change and loses the
 * selection, so a handler that wants to keep it selects the row again.
 */
#include "variation/ui/dlg_varmetrics.h"

#include <QPushButton>
#include <QTreeWidget>

#include "app/tthdia.h"
#include "app/zelk3_hooks.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "variation/ui/dlg_edittuple.h"
#include "variation/vardia.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_tables.h"

namespace DLG_VARMETRICS {

using namespace VARIMOD;

namespace {

// Strips blanks, tabs and line ends from both ends but leaves inner ones; text made of nothing
// else gives an empty string.
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

void setButtons(TForm_varmetrics& f, bool on) {
  f.d_vedit->setEnabled(on);
  f.d_vdelete->setEnabled(on);
  f.d_vmetrics->setEnabled(on);
}

}  // namespace

TForm_varmetrics::TForm_varmetrics(QWidget* owner) : TVarListForm(owner, "Form_varmetrics", "Metrics Offsets") {
  d_vmetrics = addButton("d_vmetrics", "Metrics");
  connect(d_vmetrics, &QPushButton::clicked, this, [this] { MetricsClick(); });
  setColumns({{"Shared Name", 120}, {"{Location}", 150}, {"Metrics Offsets", 390}});
  // Comes last, because FillRows ends by disabling the three row buttons and d_vmetrics has to
  // exist by then.
  FillRows();
}

int32_t INSERTMETRICSREGIONS(TForm_varmetrics& form) {
  CHECKFORSHAREDINSTANCES();
  for (size_t r = 0; r < MVAR_REGIONLIST.size(); ++r) {
    const auto& region = MVAR_REGIONLIST[r];
    // The reference list may be shorter than the region list; a missing entry counts as 0, which
    // shows as "-".
    const uint16_t ref = r < MVAR_REGIONLISTREFS.size() ? MVAR_REGIONLISTREFS[r] : 0;
    std::string name = "-";
    // References below 0x8000 are 1-based indexes into the shared tuple names, those above it are
    // instance numbers with 0x8000 added: 3 takes the third shared name, 0x8002 the name of
    // instance 2. Anything out of range keeps the "-".
    if (ref > 0 && ref < 0x8000 && ref <= VAR_SHAREDTUPLENAMES.size()) name = trim(VAR_SHAREDTUPLENAMES[ref - 1]);
    else if (ref > 0x8000 && ref - 0x8000 <= VAR_NUM_INSTANCES)
      name = trim(GETNAMESTRING(VAR_INSTANCE_RECORDS[ref - 0x8000].subfamilyNameIDHost()));
    std::string location = GENERATENORMALISEDTUPLESTRING(region[1], 3);
    if (HASINTERMEDIATEREGION(region[1], region[0], region[2])) location += " [int]";
    std::string offsets;
    for (int s = 1; s <= VAR_NUM_MVAR_TAGS_USED; ++s) {
      const Tmvar_deltas& slot = MVAR_DELTAS[s];
      // The two arrays are walked to the shorter length, and the stored reference is swapped
      // before it is compared. With references to regions 0 and 2 and deltas 0 and 40, region 0
      // lists nothing for this slot and region 2 lists its tag with "=40".
      for (size_t k = 0; k < slot.RegionRefs.size() && k < slot.RegionDeltas.size(); ++k)
        if (SWAPWORD(slot.RegionRefs[k]) == r && slot.RegionDeltas[k] != 0)
          offsets += TAGTOSTRING(slot.ValueTag) + "=" + std::to_string(slot.RegionDeltas[k]) + " ";
    }
    form.appendRow({name, trim(location), offsets});
  }
  return form.list->topLevelItemCount();
}

void TForm_varmetrics::FillRows() {
  list->clear();
  INSERTMETRICSREGIONS(*this);
  setButtons(*this, false);
}

void TForm_varmetrics::Select() { setButtons(*this, selectedRow() >= 0); }

uint16_t ADDMETRICSREGION() {
  VARDIA::Ttuplebuffer& b = VARDIA::TUPLEBUFFER;
  // Without the intermediate flag the start and end are derived from the peak, so the stored
  // region has its three parts filled in either case.
  if (!b.intermediate) GENERATENOINTERMEDIATEREGION(b.peak, b.start, b.end);
  MVAR_REGIONLIST.push_back({b.start, b.peak, b.end});
  // Brings the references to one less than the regions, padding with 0, so that the next push
  // lands at the new region's index. With four regions and one reference, the list grows to three
  // and the new entry gets index 3.
  MVAR_REGIONLISTREFS.resize(MVAR_REGIONLIST.size() - 1);
  MVAR_REGIONLISTREFS.push_back(b.sharedindex);
  return uint16_t(MVAR_REGIONLIST.size() - 1);
}

bool DELETEMETRICSREGION(uint16_t e) {
  if (e >= MVAR_REGIONLIST.size()) return false;
  // The whole check runs before anything is erased, so a refusal leaves regions, references and
  // deltas as they were.
  for (int s = 1; s <= VAR_NUM_MVAR_TAGS_USED; ++s) {
    const Tmvar_deltas& slot = MVAR_DELTAS[s];
    for (size_t k = 0; k < slot.RegionRefs.size() && k < slot.RegionDeltas.size(); ++k)
      if (SWAPWORD(slot.RegionRefs[k]) == e && slot.RegionDeltas[k] != 0) {
        WINDOWS2::MESSAGEBOX("Region contains Metrics Offsets - cannot delete.", "Error", WINDOWS2::MB_WARNING);
        return false;
      }
  }
  MVAR_REGIONLIST.erase(MVAR_REGIONLIST.begin() + e);
  if (e < MVAR_REGIONLISTREFS.size()) MVAR_REGIONLISTREFS.erase(MVAR_REGIONLISTREFS.begin() + e);
  // the region's own entries (zero offsets only) leave with it; later regions move down one place
  for (int s = 1; s <= VAR_NUM_MVAR_TAGS_USED; ++s) {
    Tmvar_deltas& slot = MVAR_DELTAS[s];
    const size_t n = std::min(slot.RegionRefs.size(), slot.RegionDeltas.size());
    std::vector<uint16_t> refs;
    std::vector<int16_t> deltas;
    for (size_t k = 0; k < n; ++k) {
      const uint16_t ref = SWAPWORD(slot.RegionRefs[k]);
      if (ref == e) continue;
      // Deleting region 2 turns the references 1, 2, 3 into 1, 2. Without the shift the offsets of
      // later regions would move to their neighbours.
      refs.push_back(SWAPWORD(ref > e ? uint16_t(ref - 1) : ref));
      deltas.push_back(slot.RegionDeltas[k]);
    }
    slot.RegionRefs = std::move(refs);
    slot.RegionDeltas = std::move(deltas);
  }
  return true;
}

void TForm_varmetrics::AddClick() {
  if (VAR_NUM_AXIS_RECORDS == 0) return;
  // The buffer is shared between the dialogs, so it is emptied to keep an earlier location from
  // appearing as the new one.
  VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
  if (DLG_EDITTUPLE::EDIT_TUPLE_DLG(this, true) == 1) {
    ADDMETRICSREGION();
    VARDIA::MARKEDITED();
    FillRows();
  }
  if (selectedRow() < 0) setButtons(*this, false);
}

void TForm_varmetrics::EditClick() {
  const int e = selectedRow();
  if (e >= 0 && size_t(e) < MVAR_REGIONLIST.size()) {
    VARDIA::EDIT_INDEX = uint16_t(e);
    VARDIA::Ttuplebuffer& b = VARDIA::TUPLEBUFFER;
    // b refers to the shared buffer, so this clears it, and after the dialog b holds what was
    // entered there.
    b = VARDIA::Ttuplebuffer{};
    b.start = MVAR_REGIONLIST[e][0];
    b.peak = MVAR_REGIONLIST[e][1];
    b.end = MVAR_REGIONLIST[e][2];
    const uint16_t ref = size_t(e) < MVAR_REGIONLISTREFS.size() ? MVAR_REGIONLISTREFS[e] : 0;
    // References above 0x8000, which the list reads as named instances, are handed to the dialog
    // as 0.
    b.sharedindex = (ref >= 1 && ref <= 0x8000) ? ref : 0;
    b.intermediate = HASINTERMEDIATEREGION(b.peak, b.start, b.end) ? 1 : 0;
    if (DLG_EDITTUPLE::EDIT_TUPLE_DLG(this, true) == 1 && size_t(e) < MVAR_REGIONLIST.size()) {
      if (!b.intermediate) GENERATENOINTERMEDIATEREGION(b.peak, b.start, b.end);
      MVAR_REGIONLIST[e] = {b.start, b.peak, b.end};
      FillRows();
      // Selecting the row again triggers Select, which enables the buttons that FillRows has just
      // disabled.
      selectRow(e);
    }
  }
  if (selectedRow() < 0) setButtons(*this, false);
}

void TForm_varmetrics::DeleteClick() {
  const int e = selectedRow();
  if (e < 0) return;
  VARDIA::EDIT_INDEX = uint16_t(e);
  if (DELETEMETRICSREGION(uint16_t(e))) {
    VARDIA::MARKEDITED();
    FillRows();
  }
  if (selectedRow() < 0) setButtons(*this, false);
}

void TForm_varmetrics::MetricsClick() {
  const int e = selectedRow();
  if (e < 0 || size_t(e) >= MVAR_REGIONLIST.size()) return;
  // The default metrics are parked in TEMPMETRICS while METRICS stands for the region.
  // VAR_SAVE_METRICS needs both sets, so the parked copy goes back into METRICS after that call;
  // without it the region's values would stay behind as the font's defaults.
  ZELK3H::TEMPMETRICS = ZELK3H::METRICS;
  // Kept to find out afterwards whether the offsets changed. The font is marked by that comparison
  // and not by how the metrics dialog was closed.
  const auto before = MVAR_DELTAS;
  const auto tagsBefore = VAR_NUM_MVAR_TAGS_USED;
  VAR_MODIFY_METRICS(ZELK3H::METRICS, uint16_t(e));
  TTHDIA::METRIC_DLG(this, uint16_t(e + 1));
  VAR_SAVE_METRICS(ZELK3H::METRICS, ZELK3H::TEMPMETRICS, uint16_t(e));
  ZELK3H::METRICS = ZELK3H::TEMPMETRICS;
  if (MVAR_DELTAS != before || VAR_NUM_MVAR_TAGS_USED != tagsBefore) VARDIA::MARKEDITED();
  FillRows();
  selectRow(e);
}

int32_t VARMETRICS_DLG(QWidget* owner) {
  TForm_varmetrics form(owner);
  return TTHDIA::SHOWMODAL(form);
}

}  // namespace DLG_VARMETRICS
