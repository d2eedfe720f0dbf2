// The editing commands of the colour layers window: adding, deleting, recolouring and reordering
// layers, inserting and deleting images and documents, and the strikes of the font.
#include "model/nodesunit_core.h"  // before Qt headers: Qt defines "slots" as a macro

#include <QPushButton>

#include <algorithm>
#include <filesystem>

#include "app/zelk3_command.h"
#include "app/tthdia.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "colour/colourmod.h"
#include "colour/coloursbix.h"
#include "colour/coloursvg.h"
#include "colour/ui/colourwidgets.h"
#include "colour/ui/dlg_layer.h"
#include "colour/ui/dlg_palette.h"
#include "colour/ui/thlayers.h"
#include "colour/ui/thlayers_state.h"
#include "model/tthmod_glyphs.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace COLOURGUI {

using namespace detail;

namespace {

namespace S = ZELK3SEAMS;
using NODESUNIT::NODES;
using ZELK3::LAYERSEL;
using ZELK3H::METRICS;

// Common end of the four move commands. The SWAPLAYERS call before it has already reordered the
// block, so what remains is to mark the font as changed, store the block under its base glyph and
// redraw.
void afterMove() {
  ZELK3::FONTCHANGEDBESIDE();
  COLOURMOD::SETCOLOURINFO(baseGlyph(), NODES);
  ZELK3::COMPOSECOLOUR_973();
  repaintList();
}

}  // namespace

// Starts from savedlayers, not from the block as it stands, so a caller must fill savedlayers
// first; changes made to NODES.ColourLayers since then are dropped. The new layer goes in at
// position 1.
void ADDLAYER(uint16_t glyph) {
  NODESUNIT::TCOLOURLAYERS& c = NODES.ColourLayers;
  c = *savedlayers;
  if (c.baseGlyph < COLOURMOD::COLRGLYPHS.size()) COLOURMOD::COLRGLYPHS[c.baseGlyph] = 1;
  // One slot is kept for the new layer. With MAXLAYERS layers already present, n is MAXLAYERS - 1
  // and the last layer falls off the end.
  const int n = std::min<int>(c.layerCount, NODESUNIT::MAXLAYERS - 1);
  // Runs from the last layer down, since going upwards would overwrite each layer before it was
  // copied.
  for (int i = n; i >= 1; --i) c.layers[i + 1] = c.layers[i];
  // Palette index -1 is 65535 as an unsigned value, which the COLR table uses for the text
  // foreground colour.
  c.layers[1] = NODESUNIT::TLAYER{glyph, -1};
  c.layerCount = uint16_t(n + 1);
  c.flags = glyph == c.baseGlyph ? 3 : 2;
  COLOURMOD::SETCOLOURINFO(savedlayers->baseGlyph, NODES);
  ZELK3::FONTCHANGEDBESIDE();
  ADJUSTSCROLL();
  // Layer i is shown in row i + 2, so the new layer 1 is in row 3; currentLayer holds the row less
  // one.
  LAYERSEL = 3;
  c.currentLayer = 2;
  repaintList();
}

// Passes the selected layer's colour to the palette dialog and takes the choice back through
// COLSEL, which is 1-based with 0 for no colour. The palette goes in 1-based and the result is
// kept as the 0-based currentpalette.
void COLOURSELECT() {
  const bool layer = LAYERSEL > 2 && LAYERSEL - 2 <= layerCount();
  COLOURDIA::COLSEL = layer ? int32_t(uint16_t(NODES.ColourLayers.layers[LAYERSEL - 2].palette)) + 1 : 0;
  currentpalette = COLOURDIA::PALETTE_DLG(HLAYERS, currentpalette + 1);
  SETPALETTELIST();
  if (layer && COLOURDIA::COLSEL != 0) {
    // Palette entry 4 goes out as 5 and comes back as 4. The foreground colour goes out as 65536,
    // and any choice above NUMCOLOURS is stored as -1 again.
    NODES.ColourLayers.layers[LAYERSEL - 2].palette =
        COLOURDIA::COLSEL > COLOURMOD::NUMCOLOURS ? int16_t(-1) : int16_t(COLOURDIA::COLSEL - 1);
  }
  repaintList();
  ZELK3::FONTCHANGEDBESIDE();
  if (NODES.ColourLayers.layerCount > 0) COLOURMOD::SETCOLOURINFO(baseGlyph(), NODES);
  ZELK3::COMPOSECOLOUR_973();
}

// Works from b down to a so that no layer is overwritten before it has moved: with a = 1 and b =
// 3, A B C becomes C A B. Positions out of range or not in the order a < b leave the block
// untouched.
void SWAPLAYERSUP(int32_t a, int32_t b) {
  auto& l = NODES.ColourLayers.layers;
  if (a < 1 || b <= a || b > layerCount()) return;
  const NODESUNIT::TLAYER moved = l[b];
  for (int32_t i = b; i > a; --i) l[i] = l[i - 1];
  l[a] = moved;
  COLOURMOD::SETCOLOURINFO(baseGlyph(), NODES);
}

// The mirror of SWAPLAYERSUP, with b above a in the list: for b = 1 and a = 3, A B C becomes B C
// A.
void SWAPLAYERSDOWN(int32_t a, int32_t b) {
  auto& l = NODES.ColourLayers.layers;
  if (b < 1 || a <= b || a > layerCount()) return;
  const NODESUNIT::TLAYER moved = l[b];
  for (int32_t i = b; i < a; ++i) l[i] = l[i + 1];
  l[a] = moved;
  COLOURMOD::SETCOLOURINFO(baseGlyph(), NODES);
}

// Any kind other than SVG gets the picture filters. The folder is remembered only when a file was
// picked, so a cancelled dialog keeps the earlier one.
std::string GETIMAGEFILE(QWidget*, uint8_t k) {
  ZELK3::TFILEDIALOG d;
  d.title = "Open";
  d.filter = k == ZELK3H::COLOUR_SVG ? "Scalable Vector Graphics (*.svg)|*.svg|All files (*.*)|*"
                                     : "PNG (*.png)|*.png|JPG (*.jpg)|*.jpg|TIFF (*.tiff)|*.tiff|All files (*.*)|*";
  d.filterIndex = 1;
  d.initialDir = imagefolder;
  const std::string path = ZELK3::CHOOSEFILETOOPEN(d);
  if (!path.empty()) imagefolder = std::filesystem::path(path).parent_path().string();
  return path;
}

void ThLayers::hmInsert201() {
  if (!ZELK3::FOPEN) return;
  const uint8_t k = kind();
  const uint16_t g = glyphNow();
  if (k == ZELK3H::COLOUR_SVG) {
    const std::string path = GETIMAGEFILE(this, k);
    if (!path.empty() && COLOURSVG::FILECOPYSVG(path, COLOURSVG::GETSVGFILENAME(g), g)) {
      METRICS.COLOURFLAGS |= 0xA0;
      ZELK3::FONTCHANGEDBESIDE();
      // A non-zero entry marks the glyph as having a document; hmDelete208 sets it back to 0.
      COLOURSVG::SVGGLYPHS()[g] = uint16_t(g + 1);
      LAYERSEL = 2;
      ZELK3::UPDATEGLYPH_966(2);
    }
    repaintList();
    repaintMap();
  } else if (k == ZELK3H::COLOUR_SBIX && LAYERSEL >= 2 && uint32_t(LAYERSEL) <= COLOURSBIX::NUMSTRIKES + 1) {
    const std::string path = GETIMAGEFILE(this, k);
    if (!path.empty()) {
      // Strike s is shown in row s + 1, so row 2 is strike 1.
      const int32_t s = LAYERSEL - 1;
      const uint16_t ppem = COLOURSBIX::SBIX_PPEM[s];
      const uint8_t type = COLOURSBIX::GETTYPEFROMEXT(path);
      auto& records = COLOURSBIX::SBIXGLYPHS()[g];
      std::error_code ec;
      // The file name depends on the image type, so replacing a PNG with a JPG would otherwise
      // leave the PNG file behind. The copy below sets ec afresh, so the test after it concerns
      // the copy alone.
      if (hasImage(g, s)) std::filesystem::remove(COLOURSBIX::GETSBIXFILENAME(g, ppem, records[size_t(s) - 1].kind), ec);
      std::filesystem::copy_file(path, COLOURSBIX::GETSBIXFILENAME(g, ppem, type),
                                 std::filesystem::copy_options::overwrite_existing, ec);
      if (!ec) {
        METRICS.COLOURFLAGS |= 0xA0;
        ZELK3::FONTCHANGEDBESIDE();
        // A glyph without images may have an empty list; hasImage accepts only a list with one
        // record per strike, so it is filled to that length before it is indexed.
        if (records.size() != COLOURSBIX::NUMSTRIKES) records.assign(COLOURSBIX::NUMSTRIKES, COLOURSBIX::Tsbixglyph{});
        records[size_t(s) - 1] = COLOURSBIX::Tsbixglyph{};
        records[size_t(s) - 1].kind = type;
      }
      ZELK3::UPDATEGLYPH_966(uint32_t(LAYERSEL));
    }
    repaintList();
    repaintMap();
  } else if (k == ZELK3H::COLOUR_COLR) {
    if (COLOURMOD::COLRLOCKED()) {
      COLOURMOD::SETCOLOURINFO(g, NODES);  // says why layers cannot be edited
      SSETBUTTONS();
      return;
    }
    TTHDIA::RUNWRAPPED([this] { return TTHDIA::LAYER_DLG(this); });
    const int32_t choice = COLOURDIA::LAYEROPTION;
    if (choice != 0) {
      // An empty block has no base glyph yet. It is set before the block is saved, because
      // ADDLAYER reads the base from savedlayers.
      if (NODES.ColourLayers.layerCount == 0) NODES.ColourLayers.baseGlyph = g;
      *savedlayers = NODES.ColourLayers;
      if (choice == 3) {
        // Read before ADDLAYER, which sets currentLayer and LAYERSEL to the new layer. Here the
        // layer being edited stays current: insertion at position 1 pushes it down by one, so
        // currentLayer 3 becomes 4 and its row 5. A value of 1 is not a layer and stays.
        int32_t r = NODES.ColourLayers.currentLayer;
        ADDLAYER(COLOURDIA::LAYERGLYPH);
        if (r > 1) r += 1;
        NODES.ColourLayers.currentLayer = uint16_t(r);
        LAYERSEL = r + 1;
        repaintList();
        ZELK3::COMPOSECOLOUR_973();
        repaintMap();
      } else {
        ZELK3::MAKELAYER_967(uint32_t(choice - 1));
        // glyphNow() is read again after MAKELAYER_967, so the layer refers to the glyph that is
        // current at this point, not to the g read at the start.
        ADDLAYER(glyphNow());
        if (savedlayers->baseGlyph < COLOURMOD::COLRGLYPHS.size()) COLOURMOD::COLRGLYPHS[savedlayers->baseGlyph] = 1;
        ZELK3::COMPOSECOLOUR_973();
        repaintMap();
      }
      S::REPAINTPANEL();
    }
  }
  SSETBUTTONS();
}

void ThLayers::hmDelete208() {
  if (!ZELK3::FOPEN) return;
  const uint8_t k = kind();
  const uint16_t g = glyphNow();
  std::error_code ec;
  if (k == ZELK3H::COLOUR_SVG && COLOURMOD::ISCOLOURGLYPH(g)) {
    if (ask("Remove SVG from this glyph?\n\rPress No to cancel.")) {
      // DELETING stays set while the file is gone but the glyph's entry still says it exists.
      ZELK3H::DELETING = true;
      std::filesystem::remove(COLOURSVG::GETSVGFILENAME(g), ec);
      METRICS.COLOURFLAGS |= 0xA0;
      ZELK3::FONTCHANGEDBESIDE();
      COLOURSVG::SVGGLYPHS()[g] = 0;
      ZELK3H::DELETING = false;
      ZELK3::UPDATEGLYPH_966(1);
      repaintList();
      repaintMap();
      LAYERSEL = 1;
    }
  } else if (k == ZELK3H::COLOUR_SBIX && LAYERSEL >= 2 && COLOURSBIX::NUMSTRIKES > 0 && hasImage(g, LAYERSEL - 1)) {
    if (ask("Remove image from this glyph?\n\rPress No to cancel.")) {
      const int32_t s = LAYERSEL - 1;
      auto& records = COLOURSBIX::SBIXGLYPHS()[g];
      ZELK3H::DELETING = true;
      std::filesystem::remove(COLOURSBIX::GETSBIXFILENAME(g, COLOURSBIX::SBIX_PPEM[s], records[size_t(s) - 1].kind), ec);
      METRICS.COLOURFLAGS |= 0xA0;
      ZELK3::FONTCHANGEDBESIDE();
      records[size_t(s) - 1].kind = 0;
      // When the last image goes, the list is emptied, which is the state of a glyph with no
      // images at all.
      if (std::none_of(records.begin(), records.end(), [](const COLOURSBIX::Tsbixglyph& r) { return r.kind != 0; }))
        records.clear();
      ZELK3H::DELETING = false;
      ZELK3::UPDATEGLYPH_966(1);
      repaintList();
      repaintMap();
    }
  } else if (k == ZELK3H::COLOUR_COLR && LAYERSEL == 2) {
    if (ask("Delete all colour layers?\n\rPress No to cancel.")) {
      // The base glyph is read before the block is reset, as SETCOLOURINFO needs it to store the
      // empty block under the right glyph.
      const uint16_t base = baseGlyph();
      NODES.ColourLayers = NODESUNIT::TCOLOURLAYERS{};
      COLOURMOD::SETCOLOURINFO(base, NODES);
      ZELK3::FONTCHANGEDBESIDE();
      repaintList();
      COLOURMOD::UPDATECOLRLIST();
      ZELK3::COMPOSECOLOUR_973();
      repaintMap();
    }
    ADJUSTSCROLL();
  } else if (k == ZELK3H::COLOUR_COLR && LAYERSEL > 2 && LAYERSEL - 2 <= layerCount()) {
    const int32_t r = LAYERSEL;
    // The number shown counts from the end of the list: with 4 layers, row 3 is layer #4 and row 6
    // is layer #1.
    if (ask("Delete layer #" + std::to_string(layerCount() - r + 3) + "\n\rPress No to cancel.")) {
      NODESUNIT::TCOLOURLAYERS& c = NODES.ColourLayers;
      const uint16_t base = c.baseGlyph;
      const int n = layerCount();
      // Closes the gap from the deleted layer r - 2 upwards, then blanks the slot left over at the
      // end.
      for (int i = r - 2; i < n; ++i) c.layers[i] = c.layers[i + 1];
      c.layers[n] = NODESUNIT::TLAYER{};
      c.layerCount = uint16_t(n - 1);
      if (c.layerCount == 0) c = NODESUNIT::TCOLOURLAYERS{};
      COLOURMOD::SETCOLOURINFO(base, NODES);
      ZELK3::FONTCHANGEDBESIDE();
      repaintList();
      COLOURMOD::UPDATECOLRLIST();
      ZELK3::COMPOSECOLOUR_973();
      repaintMap();
    }
    ADJUSTSCROLL();
  }
  SSETBUTTONS();
}

// Rows below 4 are refused: row 3 holds layer 1, which is already first.
void ThLayers::hmLayer_204Click() {
  if (!ZELK3::FOPEN || LAYERSEL < 4) return;
  SWAPLAYERSUP(1, LAYERSEL - 2);
  LAYERSEL = 3;
  afterMove();
}

// From row 5, layer 3 changes places with layer 2 and the selection follows it to row 4.
void ThLayers::hmLayer_205Click() {
  if (!ZELK3::FOPEN || LAYERSEL < 4) return;
  SWAPLAYERSUP(LAYERSEL - 3, LAYERSEL - 2);
  LAYERSEL -= 1;
  afterMove();
}

// The last layer is in row layerCount() + 2 and cannot go further down.
void ThLayers::hmLayer_206Click() {
  if (!ZELK3::FOPEN || LAYERSEL >= layerCount() + 2) return;
  SWAPLAYERSDOWN(LAYERSEL - 1, LAYERSEL - 2);
  LAYERSEL += 1;
  afterMove();
}

void ThLayers::hmLayer_207Click() {
  if (!ZELK3::FOPEN || LAYERSEL >= layerCount() + 2) return;
  SWAPLAYERSDOWN(layerCount(), LAYERSEL - 2);
  LAYERSEL = layerCount() + 2;
  afterMove();
}

void ThLayers::hmApple_209Click() {
  if (!ZELK3::FOPEN) return;
  const int32_t ppem = TTHDIA::RUNWRAPPED([this] { return TTHDIA::SBIXPPEM_DLG(this, 0); });
  if (ppem == 0) return;
  // LAYERSEL serves for a moment as the row of the current strike. If the new strike lands at or
  // before it, that row moves down: current strike 2 and position 1 give row 4, so currentLayer
  // becomes 3. Only then does the selection go to the new strike.
  LAYERSEL = NODES.ColourLayers.currentLayer + 1;
  const uint16_t position = COLOURSBIX::SBIX_ADD_STRIKE(TTHMOD::NUMGLYPHS, uint16_t(ppem));
  if (position == 0) return;
  METRICS.COLOURFLAGS |= 0xA0;
  ZELK3::FONTCHANGEDBESIDE();
  if (LAYERSEL - 1 >= position) LAYERSEL += 1;
  NODES.ColourLayers.currentLayer = uint16_t(LAYERSEL - 1);
  LAYERSEL = position + 1;
  ZELK3::COMPOSECOLOUR_973();
  repaintList();
  SSETBUTTONS();
}

void ThLayers::hmApple_210Click() {
  if (!ZELK3::FOPEN || LAYERSEL < 2 || uint32_t(LAYERSEL) > COLOURSBIX::NUMSTRIKES + 1) return;
  const auto strike = uint16_t(LAYERSEL - 1);
  // The strike number tells the dialog which strike is being changed; hmApple_209Click passes 0
  // for a new one. A result of 0 changes nothing.
  const int32_t ppem = TTHDIA::RUNWRAPPED([this, strike] { return TTHDIA::SBIXPPEM_DLG(this, strike); });
  if (ppem == 0) return;
  METRICS.COLOURFLAGS |= 0xA0;
  ZELK3::FONTCHANGEDBESIDE();
  COLOURSBIX::SBIX_CHANGE_STRIKE(TTHMOD::NUMGLYPHS, strike, uint16_t(ppem));
  repaintList();
  ZELK3::UPDATEGLYPH_966(uint32_t(LAYERSEL));
}

void ThLayers::hmApple_211Click() {
  if (!ZELK3::FOPEN || LAYERSEL < 2 || uint32_t(LAYERSEL) > COLOURSBIX::NUMSTRIKES + 1) {
    SSETBUTTONS();
    return;
  }
  if (WINDOWS2::MESSAGEBOX("This strike will be removed from every glyph in the font.\r\nThis operation cannot be "
                           "reversed or undone.\r\nDo you want to continue?",
                           "Attention", 36) == WINDOWS2::IDYES) {
    COLOURSBIX::SBIX_DELETE_STRIKE(TTHMOD::NUMGLYPHS, uint16_t(LAYERSEL - 1));
    METRICS.COLOURFLAGS |= 0xA0;
    ZELK3::FONTCHANGEDBESIDE();
    // The rows after the removed strike have moved up, so the selection returns to row 1, which is
    // there with any number of strikes.
    LAYERSEL = 1;
    ZELK3::UPDATEGLYPH_966(1);
    repaintList();
  }
  SSETBUTTONS();
}

}  // namespace COLOURGUI
