// The main window: menu bar, toolbar, status bar and the edit panel, owner of every floating
// window. Its creation puts the editing state into its start values and reads the preferences;
// closing it asks to save an open font and writes the preferences.
#pragma once

#include <QMainWindow>
#include <QSize>

#include <array>
#include <functional>
#include <map>
#include <string>

class QLabel;
class QMenu;
class QStatusBar;

namespace ZELK3 {

class Thwindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit Thwindow(QWidget* parent = nullptr);
  ~Thwindow() override;

  // ---- window events ------------------------------------------------------------------------
  // Creation handler: start values, colours, windows, menus, preferences, geometry.
  void FormCreate();
  // Close handler: the save question, then the preference write. Returns false when the
  // program keeps running.
  bool CloseForm();
  void FormDestroy();
  // Shows the palette, the map window and the preview strip as their flags say (the end of
  // start-up, before the main window is shown).
  void SHOWFLOATING();
  // Lays the edit panel into the client area.
  void setPanel();
  void FormActivate() {}
  void DropFiles() {}  // dropped files are ignored

  // ---- commands ------------------------------------------------------------------------------
  // Runs the handler a menu item or toolbar item names (its "handler" property).
  void DISPATCH(const std::string& handler);
  // Fills the handler map once: the window's own handlers and every command group's registration.
  // A menu item or toolbar item whose handler is not in the map stays disabled (APPLYMENUSTATE),
  // so registering a handler is all it takes to bring its item to life.
  void REGISTERHANDLERS();
  bool HASHANDLER(const std::string& handler) const;
  void ExitClicked();
  void AboutClicked();
  void hmPref_1509Click();
  void hmTools_1499Click();
  void hmMapping_1500Click();

  // ---- components ----------------------------------------------------------------------------
  QStatusBar* hStatusBar = nullptr;
  std::array<QLabel*, 6> statusPanels{};  // panels 0..5
  QMenu* PreviewMenu = nullptr;

  // Hook for the save of the whole font asked for at close (SAVEGLYPHSOUT with the window's save
  // dialog); true when saved. Until the file commands exist it reports "not saved".
  static std::function<bool()> SAVEGLYPHSOUT;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void BUILDMENUS();
  // Clears the HM menu globals when the window that owns their actions goes.
  static void FORGETMENUS();
  void BUILDPREVIEWMENU();
  void BUILDTOOLBAR();
  void BUILDSTATUSBAR();
  void CREATEWINDOWS();
  void PLACEWINDOWS();
  void SETSTARTVALUES();
  void SETCOLOURS();

  std::map<std::string, std::function<void()>> handlers_;
  bool closing_ = false;
  // the size the preferences gave the window (invalid when it opened maximised)
  QSize storedSize_;
};

// The main window (ZELKMAIN.HWINDOW).
extern Thwindow* HWINDOW;

}  // namespace ZELK3
