// Library versions and the credits text (kept apart from the Qt sources: the SVG library's
// headers and Qt's keywords do not mix).
#include "colour/zelkmedia.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <pugixml.hpp>
#include <string>

#include "app/dlg_about.h"

namespace OSSPEC {

// The joined pieces leave two blanks before and two after "Linux".
std::string GETBUILDSTRING(int32_t /*flag*/) { return std::string("Build: 3.2.051g") + " " + " Linux " + " 64 bit"; }

}  // namespace OSSPEC

namespace DLG_ABOUT {

const char* const WEBADDRESS = "https://www.example.org/zelk/";

namespace {
// For example, 2, 13 and 3 give "2.13.3".
std::string dotted(long a, long b, long c) {
  return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c);
}
}  // namespace

// The Qt version comes from the Qt side (dlg_about.cpp).
std::string QTVERSIONTEXT();

// A version that cannot be obtained from FreeType, FreeImage, potrace or zlib leaves its string
// empty; there is no error to handle.
TLIBVERSIONS LIBVERSIONS() {
  TLIBVERSIONS v;
  FT_Library lib = nullptr;
  // FreeType reports its version through a library handle, so one is opened for the query and
  // released again. When opening fails there is nothing to release.
  if (FT_Init_FreeType(&lib) == 0) {
    FT_Int a = 0, b = 0, c = 0;
    FT_Library_Version(lib, &a, &b, &c);
    v.freetype = dotted(a, b, c);
    FT_Done_FreeType(lib);
  }
  // A std::string must not be assigned a null pointer, so the result is tested first; the same
  // goes for potrace and zlib below.
  if (const char* fi = ZELKMEDIA::MEDIA().FreeImage_GetVersion()) v.freeimage = fi;
  if (const char* pt = ZELKMEDIA::MEDIA().potrace_version()) v.potrace = pt;
  v.qt = QTVERSIONTEXT();
  // The macro holds the version as one number: 1140 gives 1140 / 1000 = 1 and 1140 % 1000 / 10 =
  // 14, so "1.14". The last digit is dropped.
  v.pugixml = std::to_string(PUGIXML_VERSION / 1000) + "." + std::to_string(PUGIXML_VERSION % 1000 / 10);
  v.librsvg = dotted(ZELKMEDIA::MEDIA().rsvg_major, ZELKMEDIA::MEDIA().rsvg_minor, ZELKMEDIA::MEDIA().rsvg_micro);
  if (const char* z = zlibVersion()) v.zlib = z;
  return v;
}

std::string MAKELEGAL(const TLIBVERSIONS& v) {
  const std::string nl = "\r\n";
  std::string s;
  s += OSSPEC::GETBUILDSTRING(0) + nl;
  s += "Zelk font editor. Copyright (c) the Zelk developers. All rights reserved." + nl + nl;
  // An empty potrace version leaves out its whole entry. The other entries are written even when
  // their version is empty.
  if (!v.potrace.empty()) {
    // Here the version text itself opens the line, while the other entries put a name before it.
    s += v.potrace + " raster-to-vector library" + nl;
    s += "Copyright (c) Peter Selinger. Distributed under the GNU General Public License." + nl + nl;
  }
  s += "FreeType rendering library " + v.freetype + nl;
  s += "Portions of this software are copyright (c) The FreeType Project (www.freetype.org). "
       "All rights reserved. Used under the FreeType License." + nl + nl;
  s += "FreeImage open source image library " + v.freeimage + nl;
  s += "This software uses the FreeImage open source image library (freeimage.sourceforge.net), "
       "used under the FreeImage Public License." + nl + nl;
  s += "Qt application framework " + v.qt + nl;
  s += "Copyright (c) The Qt Company Ltd. Used under the GNU Lesser General Public License version 3." + nl + nl;
  s += "Bezier curve fitting: least-squares cubic fitting written for Zelk." + nl + nl;
  s += "librsvg SVG rendering engine " + v.librsvg + nl;
  s += "Copyright (c) the GNOME project and the librsvg contributors. Used under the GNU Lesser General "
       "Public License." + nl + nl;
  s += "pugixml XML parser " + v.pugixml + nl;
  s += "Copyright (c) Arseny Kapoulkine. Used under the MIT License." + nl + nl;
  s += "zlib compression library " + v.zlib + nl;
  s += "Copyright (c) Jean-loup Gailly and Mark Adler. Used under the zlib License." + nl + nl;
  s += "The display fonts in the installation's resources come with their own licences." + nl;
  return s;
}

// Asks the libraries again at each call, as nothing is cached.
std::string MAKELEGAL() { return MAKELEGAL(LIBVERSIONS()); }

}  // namespace DLG_ABOUT
