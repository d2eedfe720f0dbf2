#include "app/zelkcross.h"

#include "colour/zelkmedia.h"

#include <QApplication>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

#include "app/cocoaex.h"
#include "app/thwindow.h"
#include "app/uiprobe.h"
#include "app/windows2_qt.h"
#include "app/zelk3_links.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_command.h"
#include "colour/colourmod.h"
#include "colour/coloursbix.h"
#include "layout/otmod_driver.h"
#include "model/seams.h"
#include "model/unistore.h"
#include "model/windows2.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"
#include "variation/varimod_install.h"

namespace fs = std::filesystem;

namespace OSSPEC {

std::string GETINSTALLDIR(int32_t /*flag*/) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path dir = exe.parent_path();
    if (fs::is_directory(dir / "resources", ec)) return (dir / "resources").string();
    const fs::path shared = dir.parent_path() / "share" / "zelk";
    if (fs::is_directory(shared, ec)) return shared.lexically_normal().string();
  }
  return std::string(ZELK_SOURCE_DIR) + "/resources";
}

std::string GETTEMPDIR() { return zelk::privateTempDir().string(); }

std::string GETMYDOC(int32_t flag) {
  QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const std::string folder = base.toStdString() + "/ZelkScripts";
  if (flag == 0) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
  }
  return folder;
}

}  // namespace OSSPEC

namespace ZELKCROSS {

const char* const SUBFOLDERS[7] = {"actions",          "composites", "opentype", "temp_images", "opentype/groups",
                                   "opentype/kerning", "preview"};

void MAKEFOLDERS(const std::string& folder) {
  for (const char* name : SUBFOLDERS) {
    std::error_code ec;
    const fs::path p = fs::path(folder) / name;
    if (!fs::is_directory(p, ec)) fs::create_directory(p, ec);
  }
}

// Files the installation brings for the data folder (the composite sets and example scripts) are
// copied there when the folder does not have them yet; the user's own files are never replaced.
void COPYDATAFILES(const std::string& from, const std::string& to) {
  for (const char* name : {"composites", "preview"}) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(from) / name, ec)) {
      const fs::path target = fs::path(to) / name / e.path().filename();
      std::error_code ec2;
      if (e.is_regular_file(ec2) && !fs::exists(target, ec2)) fs::copy_file(e.path(), target, ec2);
    }
  }
}

void PREPARE() {
  using ZELK3LINKS::TEXT;
  ZELK3LINKS::SETTEXT(TEXT::THISPATH, OSSPEC::GETINSTALLDIR(0));
  // the work folders of earlier runs that were killed before they could remove them
  zelk::removeStaleWorkFolders();
  ZELK3LINKS::SETTEXT(TEXT::TEMPORY, OSSPEC::GETTEMPDIR());
  try {
    ZELK3LINKS::SETTEXT(TEXT::TRANSPATH, OSSPEC::GETMYDOC(0));
    MAKEFOLDERS(ZELK3LINKS::GETTEXT(TEXT::TRANSPATH));
    COPYDATAFILES(ZELK3LINKS::GETTEXT(TEXT::THISPATH), ZELK3LINKS::GETTEXT(TEXT::TRANSPATH));
  } catch (...) {
    // A data folder that cannot be made is not reported; start-up goes on.
  }
  // The colour subsystem's readers and writers, and the editing session's links to it.
  COLOURMOD::INSTALLCOLOURHOOKS();
  ZELK3SEAMS::GETCOLOURINFO = [](uint16_t g, NODESUNIT::TNODES& nodes) { COLOURMOD::GETCOLOURINFO(g, nodes); };
  ZELK3SEAMS::ISCOLOURGLYPH = [](uint16_t g) { return COLOURMOD::ISCOLOURGLYPH(g); };
  ZELK3SEAMS::SBIXNUMSTRIKES = [] { return int32_t(COLOURSBIX::NUMSTRIKES); };
  ZELK3SEAMS::SBIXGLYPHSTRIKES = [](uint16_t g) {
    return g < COLOURSBIX::SBIXGLYPHS().size() ? int32_t(COLOURSBIX::SBIXGLYPHS()[g].size()) : 0;
  };
  ZELK3SEAMS::SBIXGRAPHICTYPE = [](uint16_t g, int32_t strike) -> uint32_t {
    const auto& glyphs = COLOURSBIX::SBIXGLYPHS();
    if (g >= glyphs.size() || strike < 1 || size_t(strike) > glyphs[g].size()) return 0;
    return glyphs[g][size_t(strike) - 1].kind;
  };
  ZELK3H::READFONTS();
  // Creates the glyph store (what TTHMOD.MEMINIT does: a cleared store with the empty instance tag).
  UNISTORE::USCLEAR("");
  ZELK3H::SETPSNAMES();
  VARIMOD::INSTALLVARIATIONHOOKS();
  ZELK3SEAMS::INSTALLVARIATIONSEAMS();
  OTMOD::INSTALLLAYOUTCOMPILER();
}

ZELK3::Thwindow* CREATEMAINWINDOW() {
  WINDOWS2::MBOX = true;
  auto* w = new ZELK3::Thwindow();
  w->hide();
  WINDOWS2::MBOX = false;
  return w;
}

ZELK3::Thwindow* START() {
  WINDOWS2::INSTALLQTMESSAGEBOX();
  COCOAEX::INSTALLDIALOGFRAMES();
  return CREATEMAINWINDOW();
}

int RUN(int argc, char** argv) {
  PREPARE();
  ZELK3::TZELKAPPLICATION app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zelk"));
  QApplication::setOrganizationName(QStringLiteral("Zelk"));
  ZELK3::Thwindow* w = START();
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  // the floating windows after the main window: they open beside it (not over its controls) and
  // the window manager keeps them above it as its transients
  w->SHOWFLOATING();
  UIPROBE::START();
  const int rc = QApplication::exec();
  delete w;
  ZELKMEDIA::FINISH();
  return rc;
}

}  // namespace ZELKCROSS
