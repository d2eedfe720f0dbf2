#include "app/tthdia.h"

#include <QDialog>

#include "app/diabase.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_session.h"
#include "app/dlg_about.h"
#include "app/dlg_new.h"
#include "app/zelk3_prefsdlg.h"
#include "app/zelk3_command.h"
#include "colour/ui/dlg_colconvert.h"
#include "colour/ui/dlg_layer.h"
#include "colour/ui/dlg_palette.h"
#include "editor/dlg_gridguides.h"
#include "editor/dlg_points.h"
#include "fontio/ui/dlg_align.h"
#include "fontio/ui/dlg_save.h"
#include "editor/dlg_tbpoly.h"
#include "editor/dlg_tbrect.h"
#include "editor/dlg_tbsimplify.h"
#include "fontio/ui/dlg_stem.h"
#include "fontwindows/dlg_delete.h"
#include "geometry/ui/dlg_action.h"
#include "geometry/ui/dlg_akeys.h"
#include "geometry/ui/dlg_cgw.h"
#include "geometry/ui/dlg_transform.h"
#include "geometry/ui/dlg_newaction.h"
#include "geometry/ui/dlg_run.h"
#include "fontwindows/dlg_dupe.h"
#include "fontwindows/dlg_desc.h"
#include "fontwindows/dlg_find.h"
#include "fontwindows/dlg_fontoptions.h"
#include "fontwindows/dlg_gasp.h"
#include "fontwindows/dlg_gmetrics.h"
#include "fontwindows/dlg_group.h"
#include "fontwindows/dlg_kern.h"
#include "fontwindows/dlg_info.h"
#include "fontwindows/dlg_map.h"
#include "fontwindows/dlg_metrics.h"
#include "fontwindows/dlg_names.h"
#include "fontwindows/dlg_psname.h"
#include "fontwindows/dlg_selgroup.h"
#include "layout/ui/dlg_opentype.h"
#include "render/ui/dlg_previewtext.h"
#include "model/hooklist.h"
#include "model/windows2.h"

namespace TTHDIA {

namespace {

DialogWrapper& preHook() {
  static DialogWrapper h = HOOKLIST::AWAITED(h, "TTHDIA::PREDIALOG");
  return h;
}
DialogWrapper& postHook() {
  static DialogWrapper h = HOOKLIST::AWAITED(h, "TTHDIA::POSTDIALOG");
  return h;
}

// Creates the form, shows it modally and releases it.
template <class Form>
int32_t runForm() {
  Form form(DIABASE::HWINDOW);
  return SHOWMODAL(form);
}

// The same for a dialog that only finds, shows or sets up the session (the grid, the preview text,
// a glyph to go to): confirming it leaves the font as it was.
template <class Form>
int32_t runSessionForm() {
  return runForm<Form>();
}

// The same for a dialog that edits font-wide data: the open font is marked changed only when
// that data differs after the dialog, so OK on a dialog left as it was keeps the font clean.
template <class Form>
int32_t runCheckedForm() {
  const ZELK3::TCOMMAND command;
  return runForm<Form>();
}

}  // namespace

void SETDIALOGWRAPPERS(DialogWrapper pre, DialogWrapper post) {
  preHook() = std::move(pre);
  postHook() = std::move(post);
}
void PREDIALOG() {
  if (preHook()) preHook()();
}
void POSTDIALOG() {
  if (postHook()) postHook()();
}
int32_t RUNWRAPPED(const std::function<int32_t()>& launcher) {
  PREDIALOG();
  const int32_t r = launcher();
  POSTDIALOG();
  return r;
}

int32_t SHOWMODAL(QDialog& dialog) {
  dialog.setWindowModality(Qt::ApplicationModal);
  const int32_t result = dialog.exec() == QDialog::Accepted ? MROK : MRCANCEL;
  return result;
}

// ---- dialogs of the program ----------------------------------------------------------------------

int32_t ABOUT_DLG(QWidget*) {
  // the main window builds the credits text at start; a launcher used before that builds it here
  if (DIABASE::LEGAL.empty()) DIABASE::LEGAL = DLG_ABOUT::MAKELEGAL();
  return runSessionForm<DLG_ABOUT::Tform_about>();
}
int32_t NEW_DLG(QWidget*) { return runForm<DLG_NEW::Tform_new>(); }
// the zone is applied by the command, which marks the font only when the zone really changed
int32_t ALIGN_DLG(QWidget*) { return runCheckedForm<DLG_ALIGN::TForm_Align>(); }
int32_t STEM_DLG(QWidget*) { return runCheckedForm<DLG_STEM::TForm_stem>(); }
int32_t OPTIONS_DLG(QWidget*) { return runSessionForm<DLG_PREFERENCES::Tform_preferences>(); }
int32_t PREVIEWTEXT_DLG(QWidget*) { return runSessionForm<DLG_PREVIEWTEXT::TForm_previewtext>(); }

// ---- dialogs not in the program yet: the exchange globals say "cancelled" ------------------------

int32_t DEL_DLG(QWidget*) { return runForm<DLG_DELETE::Tform_delete>(); }
int32_t RENAME_DLG(QWidget*) { return runCheckedForm<DLG_RENAME::Tform_rename>(); }
int32_t GASP_DLG(QWidget*) { return runCheckedForm<DLG_GASP::Tform_gasp>(); }
int32_t FONTOP_DLG(QWidget*) { return runCheckedForm<DLG_FONTOPTIONS::Tform_fontoptions>(); }
int32_t PMOVE_DLG(QWidget*) { return runForm<DLG_PMOVE::Tform_move>(); }
int32_t CMAP_DLG(QWidget*) { return runSessionForm<DLG_FIND::Tform_find>(); }
int32_t INFO_DLG(QWidget*) {
  WINDOWS2::SDIALOGCOUNT = 1;
  return runForm<DLG_INFO::Tform_info>();
}
int32_t GLYPHMETRICS_DLG(QWidget*) { return runForm<DLG_GMETRICS::Tform_gmetrics>(); }
int32_t NODE_DLG(QWidget*) { return runForm<DLG_NODE::Tform_node>(); }
int32_t POINT_DLG(QWidget*) { return runForm<DLG_POINT::Tform_point>(); }
int32_t NAME_DLG(QWidget*) { return runCheckedForm<DLG_NAMES::Tform_names>(); }
int32_t GRID_DLG(QWidget*) { return runSessionForm<DLG_GRID::Tform_grid>(); }
int32_t MAPGLYPH_DLG(QWidget*) { return runCheckedForm<DLG_MAP::Tform_map>(); }
int32_t DESCRIPTION_DLG(QWidget*) { return runCheckedForm<DLG_DESC::Tform_desc>(); }
int32_t METRIC_DLG(QWidget*, uint16_t index) {
  DIABASE::VAR_METRICS_INDEX = index;
  // the region's metrics dialog runs its creation twice and shows once
  WINDOWS2::SDIALOGCOUNT3 = 0;
  { DLG_METRICS::Tform_metrics first(DIABASE::HWINDOW); }
  return runForm<DLG_METRICS::Tform_metrics>();
}
int32_t METRIC_DLG(QWidget*) {
  WINDOWS2::SDIALOGCOUNT3 = 1;
  DIABASE::VAR_METRICS_INDEX = 0;
  return runCheckedForm<DLG_METRICS::Tform_metrics>();
}
// the options of the drawing tools are kept with the program, not in the font
int32_t TBPOLY_DLG(QWidget*) { return runSessionForm<DLG_TBPOLY::Tform_tbpoly>(); }
int32_t TBSIMPLIFY_DLG(QWidget*) { return runForm<DLG_TBSIMPLIFY::TForm_tbsimplify>(); }
int32_t TBRECT_DLG(QWidget*) { return runSessionForm<DLG_TBRECT::Tform_tbrect>(); }
int32_t STRETCH_DLG(QWidget*) { return runForm<DLG_STRETCH::TForm_Stretch>(); }
int32_t ROTATE_DLG(QWidget*) { return runForm<DLG_ROTATE::Tform_rotate>(); }
int32_t STROKE_DLG(QWidget*, bool ps) {
  DIABASE::STROKE_PS = ps;
  return runForm<DLG_STROKE::TForm_Stroke>();
}
int32_t SAVE_DLG(QWidget*) { return runForm<DLG_SAVE::TForm_Save>(); }
int32_t CGW_DLG(QWidget*) { return runForm<DLG_CGW::TForm_cgw>(); }
int32_t COMP_DLG(QWidget*) { return runForm<DLG_COMP::TForm_comp>(); }
int32_t DUPE_DLG(QWidget*, int32_t n) {
  DIABASE::ONUMBER = n;  // handed to the dialog; 0 after Cancel
  DLG_DUPE::TForm_dupe form(DIABASE::HWINDOW);
  SHOWMODAL(form);
  return DIABASE::ONUMBER;
}
int32_t PSNAME_DLG(QWidget*) { return runCheckedForm<DLG_PSNAME::TForm_PSname>(); }
int32_t KERN_DLG(QWidget*) { return runCheckedForm<DLG_KERN::TForm_kern>(); }
int32_t KERN_DLG_STD(QWidget*) { return runCheckedForm<DLG_KERN_STD::TForm_kern_std>(); }
int32_t RUNACTION_DLG(QWidget*) {
  DIABASE::ACTIONDATA.CONFIRMED = 0;
  return runForm<DLG_RUN::TForm_run>();
}
// The editor and New Action are shown once (the counters say so to the forms).
int32_t ACTION_DLG(QWidget*) {
  WINDOWS2::SDIALOGCOUNT = 1;
  return runForm<DLG_ACTION::TForm_action>();
}
int32_t NEWACTION_DLG(QWidget*) {
  WINDOWS2::SDIALOGCOUNT2 = 1;
  return runForm<DLG_NEWACTION::TForm_newaction>();
}
int32_t AKEYS_DLG(QWidget*) { return runForm<DLG_AKEYS::TForm_akeys>(); }
int32_t OPENTYPE_DLG(QWidget*) { return runCheckedForm<DLG_OPENTYPE::TForm_opentype>(); }
int32_t GUIDES_DLG(QWidget*) { return runCheckedForm<DLG_GUIDES::TForm_guides>(); }
int32_t GROUPS_DLG(QWidget*) { return runCheckedForm<DLG_GROUP::Tform_groups>(); }
int32_t SELGROUP_DLG(QWidget*) {
  runSessionForm<DLG_SELGROUP::Tform_selgroup>();
  return DIABASE::SELGROUP;
}
int32_t COLCONVERT_DLG(QWidget*) { return runForm<DLG_COLCONVERT::Tform_colconvert>(); }
int32_t SBIXPPEM_DLG(QWidget*, uint16_t index) {
  DLG_PPEM::PPEM_INDEX = index;
  // the command applies a ppem that differs and marks the font; the same ppem changes nothing
  runCheckedForm<DLG_PPEM::Tform_ppem>();
  return DLG_PPEM::PPEM_VALUE;
}
int32_t LAYER_DLG(QWidget*) { return runForm<DLG_LAYER::Tform_layer>(); }

}  // namespace TTHDIA
