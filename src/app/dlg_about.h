// The About dialog: the build line and the credits text DIABASE.LEGAL.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace OSSPEC {
// "Build: 3.2.051g" + " " + " Linux " + " 64 bit". The flag is not used.
std::string GETBUILDSTRING(int32_t flag);
}  // namespace OSSPEC

namespace DLG_ABOUT {

// The versions of the libraries the program is linked with.
struct TLIBVERSIONS {
  std::string freetype;   // major.minor.patch
  std::string freeimage;
  std::string potrace;    // empty when tracing is not available
  std::string qt;
  std::string pugixml;    // major.minor
  std::string librsvg;    // major.minor.micro
  std::string zlib;
};
TLIBVERSIONS LIBVERSIONS();

// The credits text: lines end with CR LF. The main window stores it in DIABASE.LEGAL at start.
std::string MAKELEGAL(const TLIBVERSIONS& v);
std::string MAKELEGAL();

// The page the web button opens.
extern const char* const WEBADDRESS;

class Tform_about : public QDialog {
 public:
  explicit Tform_about(QWidget* parent = nullptr);

  QLabel* Image1;
  QLabel* Image2;
  QPlainTextEdit* Memo1;
  QPushButton* IDOK;
  QPushButton* d_web;
  QTimer* Timer1;

  void FormCreate();
  void OKClicked();
  void Timer1Timer();
  void WebClicked();
};

}  // namespace DLG_ABOUT
