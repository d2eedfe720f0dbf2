// TTHDIA: one launcher per modal dialog. A launcher creates the dialog, shows it modally and
// releases it; inputs and results travel in the DIABASE exchange globals. The owner is not used.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;
class QDialog;

namespace TTHDIA {

constexpr int32_t MROK = 1;
constexpr int32_t MRCANCEL = 2;

// The dialog wrappers (attach the floating windows, disable the main window and the menus, and
// restore them afterwards). Commands call them around a launcher; until the editing session
// installs them they do nothing.
using DialogWrapper = std::function<void()>;
void SETDIALOGWRAPPERS(DialogWrapper pre, DialogWrapper post);
void PREDIALOG();
void POSTDIALOG();
// PREDIALOG, the launcher, POSTDIALOG; returns the launcher's result.
int32_t RUNWRAPPED(const std::function<int32_t()>& launcher);

// Shows a dialog application-modal (its own controls stay enabled while the main window is
// disabled) and returns MROK when it was accepted, else MRCANCEL.
int32_t SHOWMODAL(QDialog& dialog);

int32_t DEL_DLG(QWidget* owner);
int32_t PREVIEWTEXT_DLG(QWidget* owner);
int32_t RENAME_DLG(QWidget* owner);
int32_t GASP_DLG(QWidget* owner);
int32_t FONTOP_DLG(QWidget* owner);
int32_t PMOVE_DLG(QWidget* owner);
int32_t CMAP_DLG(QWidget* owner);
int32_t INFO_DLG(QWidget* owner);
int32_t GLYPHMETRICS_DLG(QWidget* owner);
int32_t NODE_DLG(QWidget* owner);
int32_t POINT_DLG(QWidget* owner);
int32_t NAME_DLG(QWidget* owner);
int32_t GRID_DLG(QWidget* owner);
int32_t MAPGLYPH_DLG(QWidget* owner);
int32_t DESCRIPTION_DLG(QWidget* owner);
int32_t OPTIONS_DLG(QWidget* owner);
int32_t METRIC_DLG(QWidget* owner, uint16_t index);
int32_t METRIC_DLG(QWidget* owner);
int32_t ABOUT_DLG(QWidget* owner);
int32_t NEW_DLG(QWidget* owner);
int32_t TBPOLY_DLG(QWidget* owner);
int32_t TBSIMPLIFY_DLG(QWidget* owner);
int32_t TBRECT_DLG(QWidget* owner);
int32_t STRETCH_DLG(QWidget* owner);
int32_t ROTATE_DLG(QWidget* owner);
int32_t STROKE_DLG(QWidget* owner, bool ps);
int32_t SAVE_DLG(QWidget* owner);
int32_t ALIGN_DLG(QWidget* owner);
int32_t STEM_DLG(QWidget* owner);
int32_t CGW_DLG(QWidget* owner);
int32_t COMP_DLG(QWidget* owner);
int32_t DUPE_DLG(QWidget* owner, int32_t n);
int32_t PSNAME_DLG(QWidget* owner);
int32_t KERN_DLG(QWidget* owner);
int32_t KERN_DLG_STD(QWidget* owner);
int32_t RUNACTION_DLG(QWidget* owner);
int32_t ACTION_DLG(QWidget* owner);
int32_t NEWACTION_DLG(QWidget* owner);
int32_t AKEYS_DLG(QWidget* owner);
int32_t OPENTYPE_DLG(QWidget* owner);
int32_t GUIDES_DLG(QWidget* owner);
int32_t GROUPS_DLG(QWidget* owner);
int32_t SELGROUP_DLG(QWidget* owner);
int32_t COLCONVERT_DLG(QWidget* owner);
int32_t SBIXPPEM_DLG(QWidget* owner, uint16_t index);
int32_t LAYER_DLG(QWidget* owner);

}  // namespace TTHDIA
