// Builds the main window's menu bar, the preview strip's pop-up menu and the toolbar.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <vector>

#include "app/cctoolbarcocoa.h"
#include "app/thwindow.h"
#include "app/zelk3_globals.h"

namespace ZELK3 {

namespace {

// Each flag is a bit of its own, so a row can join them: CHECKABLE | CHECKED is 2 + 4 = 6. A row
// with 0 is a plain command.
enum : unsigned { HIDDEN = 1, CHECKABLE = 2, CHECKED = 4, SUBMENU = 8, SEPARATOR = 16 };

// One row of the menu bar. A row whose menu is "View>hmGridoption" goes into that sub-menu.
struct TMENUROW {
  // Must equal a title in MENUS or the "menu>name" key of a SUBMENU row further up the table,
  // because BUILDMENUS looks it up while it goes through the rows in order.
  const char* menu;
  // For a SUBMENU row this is also the second half of the key by which its items find it, so
  // renaming the row means changing the menu text of those items too.
  const char* name;     // object name (hmOpen_1001); a separator's is ""
  const char* caption;
  // Not a unique key: 1701 stands on both "Insert clipboard" and "Show", and 2510 on both the
  // export and the trace item. Handlers are therefore found by name, not by this number.
  int command;          // 0 when the item carries no number
  const char* shortcut; // portable text ("Ctrl+O"), "" for none
  // Address of the global, not its value: BUILDMENUS stores the new action through it and
  // FORGETMENUS sets it back to null.
  QAction** global;     // the HM global, or null
  // Has to match a key of the handler map letter for letter. For a SUBMENU row it runs when the
  // sub-menu opens; "" means that nothing is to run.
  const char* handler;  // the click handler's name
  unsigned flags;
};

// Fills in a whole separator row, so that only the menu it belongs to has to be given. The null
// global and the empty handler keep the later loops from storing or running anything for it.
#define SEP(menu) {menu, "", "", 0, "", nullptr, "", SEPARATOR}

// clang-format off
const TMENUROW MENUROWS[] = {
  {"File", "hmNew_1000", "New…", 1000, "", &HM1000, "NewClicked", 0},
  {"File", "hmOpen_1001", "Open (.ttf .otf .ttc)", 1001, "Ctrl+O", &HM1001, "OpenClicked", 0},
  SEP("File"),
  {"File", "hmSaveas_1002", "Save as (.ttf .otf)", 1002, "Ctrl+S", &HM1002, "SaveasClicked", 0},
  {"File", "hmClose_1003", "Close", 1003, "", &HM1003, "CloseClicked", 0},
  SEP("File"),
  {"File", "hmSaveglyps_1004", "Save (.gfs) data…", 1004, "Ctrl+Shift+S", &HM1004, "hmSaveglyps_1004Click", 0},
  {"File", "hmAddglyps_1005", "Add (.gfs) data", 1005, "Ctrl+Shift+O", &HM1005, "hmAddglyps_1005Click", 0},
  SEP("File"),
  {"File", "hmExit_1006", "Exit", 1006, "Ctrl+Q", &HM1006, "ExitClicked", 0},

  {"Edit", "hmUndo_1199", "Undo", 1199, "Alt+Z", &HM1199, "hmUndo_1199Click", 0},
  {"Edit", "hmRedo_1200", "Redo", 1200, "Alt+Shift+Z", &HM1200, "hmRedo_1200Click", 0},
  SEP("Edit"),
  {"Edit", "hmCopy_1201", "Copy", 1201, "Ctrl+C", &HM1201, "hmCopy_1201Click", 0},
  {"Edit", "hmCopyglyph_1202", "Copy glyph", 1202, "Ctrl+X", &HM1202, "hmCopyglyph_1202Click", 0},
  {"Edit", "hmPaste_1203", "Paste", 1203, "Ctrl+V", &HM1203, "hmPaste_1203Click", 0},
  {"Edit", "hmPastemetrics_1204", "Paste metrics", 1204, "Ctrl+Shift+V", &HM1204, "hmPastemetrics_1204Click", 0},
  SEP("Edit"),
  {"Edit", "hmClearclipboard_1205", "Clear clipboard", 1205, "", &HM1205, "hmClearclipboard_1205Click", 0},

  {"View", "hmTools_1499", "Tools", 1499, "", &HM1499, "hmTools_1499Click", CHECKABLE},
  {"View", "hmMapping_1500", "Mapping", 1500, "", &HM1500, "hmMapping_1500Click", CHECKABLE},
  {"View", "hmGlyphPreview_1510", "Glyph preview", 1510, "Ctrl+H", &HM1510, "hmGlyphPreview_1510Click", CHECKABLE},
  SEP("View"),
  {"View", "hmKern_1501", "Kerning mode", 1501, "", &HM1501, "hmKern_1501Click", CHECKABLE},
  {"View", "hmColour_1520", "Colour font mode", 1520, "", &HM1520, "hmColour_1520Click", CHECKABLE},
  {"View", "hmValidate_1522", "Glyph validation", 1522, "", &HM1522, "hmValidate_1522Click", CHECKABLE},
  {"View", "hmVariable_1524", "Variable font mode", 1524, "", &HM1524, "hmVariable_1524Click", CHECKABLE},
  SEP("View"),
  SEP("View"),
  {"View", "hmNodes_1502", "Nodes", 1502, "", &HM1502, "hmNodes_1502Click", CHECKABLE},
  {"View", "hmTTpoints_1503", "TT points", 1503, "", &HM1503, "hmTTpoints_1503Click", CHECKABLE},
  {"View", "hmPreviewfill_1507", "Preview fill", 1507, "Ctrl+B", &HM1507, "hmPreviewfill_1507Click", CHECKABLE},
  SEP("View"),
  {"View", "hmGridoption", "Grid", 0, "", nullptr, "", SUBMENU},
  {"View>hmGridoption", "hmGridsize_1504", "Grid size…", 1504, "Ctrl+Shift+G", &HM1504, "hmGridsize_1504Click", 0},
  {"View>hmGridoption", "hmShowgrid_1505", "Show", 1505, "Ctrl+G", &HM1505, "hmShowgrid_1505Click", CHECKABLE},
  {"View>hmGridoption", "hmSnaptogrid_1506", "Snap to grid", 1506, "Shift+G", &HM1506, "hmSnaptogrid_1506Click", CHECKABLE},
  {"View", "hmGuidelines", "Guidelines", 0, "", nullptr, "", SUBMENU},
  {"View>hmGuidelines", "hmSetguides_1560", "Set guidelines...", 1560, "Ctrl+Shift+W", &HM1560, "hmSetguides_1560Click", 0},
  {"View>hmGuidelines", "hmShowguides_1561", "Show", 1561, "Ctrl+W", &HM1561, "hmShowguides_1561Click", CHECKABLE},
  {"View>hmGuidelines", "hmSnapguides_1562", "Snap to guidelines", 1562, "Shift+W", &HM1562, "hmSnapguides_1562Click", CHECKABLE},
  {"View", "hmBackground_1508", "Background image", 1508, "", &HM1508, "hmBackground_1508Click", SUBMENU},
  {"View>hmBackground_1508", "hmInsert_1700", "Insert image", 1700, "", &HM1700, "hmInsert_1700Click", 0},
  {"View>hmBackground_1508", "hmInsertClip_1701", "Insert clipboard", 1701, "Ctrl+Shift+I", &HM1701B, "hmInsertClip_1701Click", 0},
  {"View>hmBackground_1508", "hmShow_1701", "Show", 1701, "Ctrl+I", &HM1701, "hmShow_1701Click", CHECKABLE | CHECKED},
  {"View>hmBackground_1508", "hmReposition_1702", "Reposition", 1702, "", &HM1702, "hmReposition_1702Click", CHECKABLE},
  SEP("View"),
  {"View", "hmPref_1509", "Preferences…", 1509, "Ctrl+,", &HM1509, "hmPref_1509Click", 0},

  {"Font", "hmNames_2000", "Names…", 2000, "", &HM2000, "hmNames_2000Click", 0},
  {"Font", "hmDescription_2001", "Description…", 2001, "", &HM2001, "hmDescription_2001Click", 0},
  {"Font", "hmMetrics_2002", "Metrics…", 2002, "", &HM2002, "hmMetrics_2002Click", 0},
  SEP("Font"),
  {"Font", "hmGasp_2003", "Gasp hinting…", 2003, "", &HM2003, "hmGasp_2003Click", 0},
  {"Font", "hmAlign_2004", "Alignment zones", 2004, "", &HM2004, "hmAlign_2004Click", 0},
  SEP("Font"),
  {"Font", "hmFFpreview_970", "Full-font preview…", 970, "", &HM970, "hmFFpreview_click", 0},
  {"Font", "hmComposite_2005", "Composite wizard…", 2005, "", &HM2005, "hmComposite_2005Click", 0},
  {"Font", "hmOpenType_2006", "OpenType features…", 2006, "", &HM2006, "hmOpenType_2006Click", 0},
  SEP("Font"),
  {"Font", "hmRename_2009", "Rename font…", 2009, "", &HM2009, "hmRename_2009Click", 0},
  {"Font", "hmOptions_2007", "Font Options…", 2007, "", &HM2007, "hmOptions_2007Click", 0},

  {"Glyph", "hmNewglyph_2500", "New glyph", 2500, "Ctrl+N", &HM2500, "hmNewglyph_2500Click", 0},
  SEP("Glyph"),
  {"Glyph", "hmSelectall_2501", "Select all", 2501, "Ctrl+A", &HM2501, "hmSelectall_2501Click", 0},
  {"Glyph", "hmSelectnone_2502", "Select none", 2502, "Ctrl+Shift+A", &HM2502, "hmSelectnone_2502Click", 0},
  SEP("Glyph"),
  {"Glyph", "hmClearglyph_2503", "Clear glyph", 2503, "Ctrl+M", &HM2503, "hmClearglyph_2503Click", 0},
  {"Glyph", "hmRestore_2504", "Restore glyph", 2504, "", &HM2504, "hmRestore_2504Click", 0},
  {"Glyph", "hmDecomp_2511", "Decompose glyph", 2511, "", &HM2511, "hmDecomp_2511Click", 0},
  SEP("Glyph"),
  {"Glyph", "hmDelete_2505", "Delete glyphs…", 2505, "", &HM2505, "hmDelete_2505Click", 0},
  SEP("Glyph"),
  {"Glyph", "hmTopostscript_2506", "to PostScript curves", 2506, "", &HM2506, "hmTopostscript_2506Click", 0},
  SEP("Glyph"),
  {"Glyph", "hmGlyphmetrics_2507", "Glyph metrics…", 2507, "Shift+U", &HM2507, "hmGlyphmetrics_2507Click", 0},
  {"Glyph", "hmInfo_2508", "Information…", 2508, "Ctrl+U", &HM2508, "hmInfo_2508Click", 0},
  SEP("Glyph"),
  {"Glyph", "hmImport_2509", "Import vectors (.svg)", 2509, "Ctrl+J", &HM2509, "hmImport_2509Click", 0},
  {"Glyph", "hmExport_2510B", "Export vectors (.svg)", 2510, "", &HM2510B, "hmExport_2510BClick", 0},
  {"Glyph", "hmTrace_2510", "Trace graphic…", 2510, "", &HM2510, "hmTrace_2510Click", 0},

  {"Contour", "hmReverse_3000", "Reverse", 3000, "Ctrl+R", &HM3000, "hmReverse_3000Click", 0},
  SEP("Contour"),
  {"Contour", "hm_Hflip_3001", "Horizontal flip", 3001, "", &HM3001, "hm_Hflip_3001Click", 0},
  {"Contour", "hm_Vflip_3002", "Vertical flip", 3002, "", &HM3002, "hm_Vflip_3002Click", 0},
  SEP("Contour"),
  {"Contour", "hmRemoveoverlap_3004", "Remove overlap", 3004, "", &HM3004, "hmRemoveoverlap_3004Click", 0},
  SEP("Contour"),
  {"Contour", "hmDeletecontour_3003", "Delete contour", 3003, "Ctrl+Shift+D", &HM3003, "hmDeletecontour_3003Click", 0},

  {"Point", "hmProperties_3499", "Properties…", 3499, "Ctrl+P", &HM3499, "hmProperties_3499Click", 0},
  {"Point", "hmMakeFirst", "Make first node", 0, "", &HMFIRST3499, "hmMakeFirstClick", 0},
  {"Point", "hmDelete_3500", "Delete", 3500, "Del", &HM3500, "hmDelete_3500Click", 0},
  SEP("Point"),
  {"Point", "hmUnlinked_3501", "Unlinked corner curve", 3501, "8", &HM3501, "hmUnlinked_3501Click", 0},
  {"Point", "hmSmooth_3502", "Smooth curve", 3502, "9", &HM3502, "hmSmooth_3502Click", 0},
  {"Point", "hmSymmetric_3503", "Symmetric curve", 3503, "0", &HM3503, "hmSymmetric_3503Click", 0},
  SEP("Point"),
  {"Point", "hmSelectcontour_3504", "Select contour", 3504, "Ctrl+E", &HM3504, "hmSelectcontour_3504Click", 0},
  {"Point", "hmMove_3505", "Move…", 3505, "", &HM3505, "hmMove_3505Click", 0},

  {"Global", "hmConverttt_4300", "Convert to TT curves", 4300, "", &HM4300, "hmConverttt_4300Click", 0},
  {"Global", "hmConvertps_4301", "Convert to PS curves", 4301, "", &HM4301, "hmConvertps_4301Click", 0},
  {"Global", "hmConversion_4306", "Colour font conversion", 4306, "", &HM4306, "hmConversion_4306Click", 0},
  SEP("Global"),
  {"Global", "hmEditaction_4302", "Edit Actions…", 4302, "Ctrl+L", &HM4302, "hmEditaction_4302Click", 0},
  {"Global", "hmShortcuts_4303", "Assign shortcut keys…", 4303, "", &HM4303, "hmShortcuts_4303Click", 0},
  {"Global", "hmRun_4304", "Run Action…", 4304, "Shift+L", &HM4304, "hmRun_4304Click", 0},
  SEP("Global"),
  {"Global", "hmGroups_4305", "Glyph Groups...", 4305, "", &HM4305, "hmGroups_4305Click", 0},

  {"Help", "hmManual", "User manual (PDF)", 0, "", nullptr, "hmManualClick", 0},
  {"Help", "MenuItem15", "Discussion forum", 0, "", nullptr, "MenuItem15Click", 0},
  SEP("Help"),
  {"Help", "hmAbout_4501", "About Zelk 3.2…", 4501, "", &HM4501, "AboutClicked", 0},
};
// clang-format on

#undef SEP

// One top-level menu. Its title is both the text on the bar and the key that the rows of MENUROWS
// name, so the two tables have to change together.
struct TMENU {
  const char* title;
  const char* name;
  const char* handler;  // runs when the menu opens
};
// The order here is the order on the menu bar. Only Font has something to run on opening.
const TMENU MENUS[] = {
    {"File", "hmFile", ""},       {"Edit", "hmEdit", ""},     {"View", "hmView", ""},
    {"Font", "hmFont", "hmFontClick"}, {"Glyph", "hmGlyph", ""}, {"Contour", "hmContour", ""},
    {"Point", "hmPoint", ""},     {"Global", "hmGlobal", ""}, {"Help", "hmHelp", ""},
};

}  // namespace

// Works in two passes: the first creates the top-level menus and files them under their titles,
// the second goes down MENUROWS and hangs each row into the menu its key names. Items appear in
// table order, and a sub-menu files itself under its own key as it is created, so that the rows
// below can use it.
void Thwindow::BUILDMENUS() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("hmMenu"));
  std::map<std::string, QMenu*> menus;
  for (const TMENU& m : MENUS) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(m.title));
    menu->setObjectName(QString::fromLatin1(m.name));
    // Tests the first character, so an empty name makes no connection.
    if (*m.handler) {
      // A string of its own for the lambda to copy: the menu opens long after this loop iteration
      // and its locals are gone.
      const std::string h = m.handler;
      // aboutToShow comes just before the menu is displayed, so whatever the handler changes in
      // the items is already in place when the user sees them.
      connect(menu, &QMenu::aboutToShow, this, [this, h] { DISPATCH(h); });
    }
    menus[m.title] = menu;
  }
  for (const TMENUROW& r : MENUROWS) {
    // at() throws std::out_of_range for an unknown key, so a misspelt menu name or a row placed
    // above its sub-menu stops the build instead of quietly creating an empty entry.
    QMenu* menu = menus.at(r.menu);
    QAction* a = nullptr;
    // Each of the three branches leaves its action in a, so the common settings at the end of the
    // loop apply to separators and sub-menus as well as to commands.
    if (r.flags & SEPARATOR) {
      a = menu->addSeparator();
    } else if (r.flags & SUBMENU) {
      QMenu* sub = menu->addMenu(QString::fromUtf8(r.caption));
      sub->setObjectName(QString::fromLatin1(r.name));
      // Builds the key from the part before '>' and the row's name. For the menu "View" there is
      // no '>', find gives npos and substr keeps the whole text, so the Grid row is filed as
      // "View>hmGridoption". Only the top-level title is kept, so a sub-menu inside a sub-menu
      // would also get a two-part key.
      menus[std::string(r.menu).substr(0, std::string(r.menu).find('>')) + ">" + r.name] = sub;
      // The action that stands for the sub-menu in its parent. The name, the properties and the HM
      // global go onto it, so HM1508 is this action and not the QMenu.
      a = sub->menuAction();
      if (*r.handler) {
        const std::string h = r.handler;
        // A sub-menu's handler hangs on its opening, as for the top-level menus; "Background
        // image" is the row that uses this.
        connect(sub, &QMenu::aboutToShow, this, [this, h] { DISPATCH(h); });
      }
    } else {
      a = menu->addAction(QString::fromUtf8(r.caption));
      if (*r.shortcut) {
        // PortableText reads the table's key names the same way whatever the language of the
        // system.
        QList<QKeySequence> keys{QKeySequence(QString::fromLatin1(r.shortcut), QKeySequence::PortableText)};
        // Undo and Redo also answer the keys every Linux program uses for them.
        if (r.command == 1199) keys.append(QKeySequence(QStringLiteral("Ctrl+Z"), QKeySequence::PortableText));
        if (r.command == 1200) keys.append(QKeySequence(QStringLiteral("Ctrl+Shift+Z"), QKeySequence::PortableText));
        // Replaces the action's whole list. The first key is the primary one, which the menu shows
        // beside the caption: Undo shows Alt+Z and also answers Ctrl+Z.
        a->setShortcuts(keys);
      }
      const std::string h = r.handler;
      // triggered comes from a click or a shortcut but not from setChecked, so code can update a
      // tick without running the command. The signal's checked argument is dropped; a handler has
      // to find out the state for itself.
      connect(a, &QAction::triggered, this, [this, h] { DISPATCH(h); });
    }
    a->setObjectName(QString::fromLatin1(r.name));
    a->setProperty("command", r.command);
    // Lets the menu state find out which handler an item needs and disable the item when that
    // handler is not registered.
    a->setProperty("handler", QString::fromLatin1(r.handler));
    // Has to come before setChecked, because a tick counts only on a checkable action. The masked
    // flag turns into a bool: 6 & CHECKABLE is 2, hence true.
    a->setCheckable(r.flags & CHECKABLE);
    // Only the start state; "Show" under "Background image" is the one row that begins ticked.
    a->setChecked(r.flags & CHECKED);
    if (r.flags & HIDDEN) a->setVisible(false);
    if (r.global) *r.global = a;
  }
}

// Walks the same table as BUILDMENUS, so a global added to a row is cleared without further work
// here. It deletes nothing; it only keeps the globals from pointing at actions that have gone with
// their window.
void Thwindow::FORGETMENUS() {
  for (const TMENUROW& r : MENUROWS)
    if (r.global) *r.global = nullptr;
}

// Builds the pop-up from a small table of its own. These rows carry no number, shortcut or HM
// global, and the handler's name is made from the row's name.
void Thwindow::BUILDPREVIEWMENU() {
  // The window is the parent, so Qt deletes the menu, and the actions in it, together with the
  // window.
  PreviewMenu = new QMenu(this);
  PreviewMenu->setObjectName(QStringLiteral("PreviewMenu"));
  struct TROW {
    const char* name;
    const char* caption;
    bool checkable;
  };
  const TROW rows[] = {
      {"hpvWaterfall", "Glyph preview", true}, {"hpvString", "Text preview", true}, {"", "", false},
      {"hpvSelect", "Set preview  text", false}, {"hpvKern", "Show kerning", true},
      {"hpvMetrics", "Show metrics", true},     {"hpvVariation", "Show variation", true},
      {"hmUndockSep", "", false},               {"hmUndock", "Undock/resize panel", false},
  };
  for (const TROW& r : rows) {
    QAction* a;
    // The empty caption makes a row a separator, not the empty name: "hmUndockSep" has a name, so
    // that the line can be found later, and is still a separator.
    if (!*r.caption) {
      a = PreviewMenu->addSeparator();
    } else {
      a = PreviewMenu->addAction(QString::fromUtf8(r.caption));
      // "hpvKern" becomes "hpvKernClick", so renaming a row also changes the handler it asks for.
      const std::string h = std::string(r.name) + "Click";
      a->setProperty("handler", QString::fromStdString(h));
      connect(a, &QAction::triggered, this, [this, h] { DISPATCH(h); });
    }
    // The name has to be set inside the loop, since the search after it finds the variation item
    // by that name.
    a->setObjectName(QString::fromLatin1(r.name));
    a->setCheckable(r.checkable);
  }
  // Both globals get the same action. findChild matches type and name among the menu's children
  // and gives null when no row is called "hpvVariation".
  HPVARIATION = GLOBAL_HPVVARIATION = PreviewMenu->findChild<QAction*>(QStringLiteral("hpvVariation"));
}

// The calls have a fixed order: CCTOOLBAR_INIT, then the buttons and separators from left to
// right, then CCTOOLBAR_CREATE, and only then the handler names on the finished actions.
void Thwindow::BUILDTOOLBAR() {
  using namespace CCTOOLBARCOCOA;
  struct TBUTTON {
    const char* icon;
    const char* tooltip;
    // The name passed to DISPATCH, from the same map that serves the menus. Toolbar names are
    // separate entries there: Undo is BUTTON_UNDO here and hmUndo_1199Click in the menu.
    const char* handler;
    // Puts a separator in front of this button, which starts a new group.
    bool spaceBefore;
  };
  // clang-format off
  const TBUTTON buttons[] = {
    {"saveXN5.icns", "Save glyph (.gfs) data", "SAVE_GLYPHSBUTTON", false},
    {"openXN5.icns", "Add glyph (.gfs) data", "ADD_GLYPHS", false},
    {"undoXN5.icns", "Undo", "BUTTON_UNDO", true},
    {"redoXN5.icns", "Redo", "BUTTON_REDO", false},
    {"addXN5.icns", "Add new glyph", "NEWGLYPH", false},
    {"eraseXN5.icns", "Erase all contours", "CLEARGLYPH", false},
    {"firstXN5.icns", "Select first glyph", "FIRSTGLYPH", true},
    {"previousXN5.icns", "Select previous glyph", "PREVIOUSGLYPH", false},
    {"findXN5.icns", "Find glyph", "findglyph", false},
    {"nextXN5.icns", "Select next glyph", "NEXTGLYPH", false},
    {"lastXN5.icns", "Select last glyph", "LASTGLYPH", false},
    {"centreXN5.icns", "Centre glyph in edit window", "centerglyph", false},
    {"reduceXN5.icns", "Reduce", "BUTTON_REDUCE", false},
    {"magnifyXN5.icns", "Magnify", "BUTTON_MAGNIFY", false},
    {"metricsXN5.icns", "Glyph metrics", "GLYPH_METRICS", true},
    {"infoXN5.icns", "Glyph information", "GLYPH_INFO", false},
    {"validateXN6.icns", "Validate glyph", "VALIDATE_GLYPH", false},
    {"ffpreviewXN5.icns", "Grid preview", "FFPREVIEW_GRID", false},
    {"paraXN5.icns", "Paragraph preview", "FFPREVIEW_PARA", false},
    {"previewXN8.icns", "Show fill", "SHOW_FILL", false},
    {"mapXN5.icns", "Change mapping window mode", "BUTTON_MAP", true},
    {"traceXN5.icns", "Trace graphic", "TRACE_GRAPHIC", false},
    {"actionXN5.icns", "Run action script", "RUN_ACTION", false},
    {"vardisXN5.icns", "Edit restricted", "EDIT_RESTRICTED", false},
  };
  // clang-format on
  CCTOOLBAR_INIT();
  // Number and handler name of each button, kept until the toolbar is created, because the names
  // are written to the actions only after that.
  std::vector<std::pair<int32_t, std::string>> named;
  for (const TBUTTON& b : buttons) {
    if (b.spaceBefore) CCTOOLBAR_ADDSEPARATOR();
    const std::string h = b.handler;
    // The number returned identifies the button in the later calls and in the globals below. The
    // lambda holds its own copy of the name, since b and h end with the loop iteration.
    const int32_t n = CCTOOLBAR_ADD(b.icon, "", b.tooltip, [this, h] { DISPATCH(h); });
    if (h == "SHOW_FILL") {
      // Kept in a global so that other code can address this button by number; it is also the one
      // button here that is declared selectable, as an on/off display needs.
      SHOWFILLBUTTON = n;
      CCTOOLBAR_CANBESELECTED(n);
    }
    if (h == "EDIT_RESTRICTED") EDITRESTRICTEDBUTTON = n;
    named.push_back({n, h});
  }
  // Has to run before the loop below asks for the actions; a number that yields no action is
  // skipped there.
  CCTOOLBAR_CREATE(this);
  // Each button names its handler, as the menu items do, so that the menu state can tell which
  // ones are in the program.
  for (const auto& [n, h] : named)
    if (QAction* a = ITEMACTION(n)) a->setProperty("handler", QString::fromStdString(h));
}

}  // namespace ZELK3
