#include "app/zelk3_command.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <QEvent>
#include <QMouseEvent>

#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_undo.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_record.h"
#include "model/tablewrites.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_removal.h"
#include "model/unistore.h"

namespace ZELK3 {

namespace {

int depth = 0;                 // scopes open
uint32_t asFile = 0;           // fonts read or written whole so far
uint32_t retrievals = 0;       // outlines Undo and Redo gave back so far
uint32_t opened = 0;           // glyphs opened so far
TCOMMAND::TBEFORE* outermost = nullptr;  // what the open command found at its start

// The keys typed in a row into one field (TYPEDINTO): the field, and the font-wide data and the
// font's mark before the first of them. No field: no row.
struct TTYPING {
  const void* field = nullptr;
  uint64_t font = 0;
  bool edited = false;
  uint32_t asFile = 0;
};
TTYPING typing;

uint64_t digest(const std::string& s) { return UNISTORE::TStore::digestOf(s); }

// the masters of every glyph but `except` (0-based), or of `only` alone
uint64_t mastersDigest(int32_t except, int32_t only = -1) {
  return TTHMOD::FONTHASVARIATIONS() ? digest(MASTERSSTATE(except, only)) : 0;
}

int32_t handMasterCount(int32_t glyph) {
  if (!TTHMOD::FONTHASVARIATIONS() || glyph < 1 || glyph > VARIMOD::MAXGLYPHRECORDS) return -1;
  return VARIMOD::GLYPHVAR()[size_t(glyph - 1)].MasterCount;
}

bool sameMark(const UNDOUNIT::TMARK& a, const UNDOUNIT::TMARK& b) {
  return a.undoIndex == b.undoIndex && a.undoCount == b.undoCount && a.redoIndex == b.redoIndex &&
         a.redoCount == b.redoCount && a.tempFlag == b.tempFlag;
}

// a glyph record less the decoder's mark (bytes 24 to 27), which says only that it was opened
bool sameRecord(const TTHMOD::TGLYPHDATA& a, const TTHMOD::TGLYPHDATA& b) {
  return std::memcmp(a.raw.data(), b.raw.data(), 24) == 0 && std::memcmp(a.raw.data() + 28, b.raw.data() + 28, 4) == 0;
}

void keepTable(TABLEWRITES::TTABLE table);

}  // namespace

struct TCOMMAND::TBEFORE {
  bool open = false;
  bool edited = false;
  uint8_t changed = 0;
  int32_t glyph = 0;
  std::string hand, points;
  bool beside = false;  // FONTCHANGEDBESIDE inside
  const void* typedInto = nullptr;  // TYPEDINTO inside: the field
  UNDOUNIT::TMARK mark;
  uint32_t retrievals = 0, asFile = 0, opened = 0;
  uint64_t font = 0, masters = 0, handMasters = 0;  // font: the digest of FONTRECORDSTATE
  // the large tables: the entries each is compared over (as the command found them), and the
  // bytes of those the command wrote, as they were before its first write
  std::array<uint32_t, TABLEWRITES::TABLES> tableCounts{};
  std::array<std::string, TABLEWRITES::TABLES> tables;
  int32_t handMasterCount = -1;  // the masters the glyph in hand has (-1: none to count)
  uint16_t glyphs = 0;
  std::vector<TTHMOD::TGLYPHDATA> records;
};

bool TCOMMAND::OPEN() { return depth > 0; }

namespace {

// A large table is about to be written for the first time in the command: its bytes as they were.
void keepTable(TABLEWRITES::TTABLE table) {
  if (outermost && table < TABLEWRITES::TABLES)
    outermost->tables[table] = TABLESTATE(table, outermost->tableCounts[table]);
}

}  // namespace

TCOMMAND::TCOMMAND() {
  if (depth++ > 0) return;
  before_ = std::make_unique<TBEFORE>();
  TBEFORE& b = *before_;
  b.open = FOPEN;
  b.retrievals = retrievals;
  b.asFile = asFile;
  b.opened = opened;
  if (!b.open) return;
  b.edited = FONTEDITED;
  b.changed = NODESUNIT::NODES.Changed;
  b.glyph = GGG;
  b.hand = OUTLINESTATE(NODESUNIT::NODES, false);
  b.points = POINTSSTATE(NODESUNIT::NODES);
  b.mark = UNDOUNIT::MARK();
  b.font = digest(FONTRECORDSTATE());
  for (uint8_t t = 0; t < TABLEWRITES::TABLES; ++t) b.tableCounts[t] = TABLECOUNT(TABLEWRITES::TTABLE(t));
  b.masters = mastersDigest(GGG - 1);
  b.handMasters = mastersDigest(-1, GGG - 1);
  b.handMasterCount = handMasterCount(GGG);
  b.glyphs = std::min<uint16_t>(TTHMOD::NUMGLYPHS, TTHMOD::MAXGLYPHS);
  b.records.assign(TTHMOD::GLYPHDATA.begin(), TTHMOD::GLYPHDATA.begin() + b.glyphs);
  UNISTORE::STORE().keepChanges();
  outermost = before_.get();
  TABLEWRITES::KEEP(keepTable);
}

namespace {

// The glyph in hand is the one the command found, not opened again since.
bool sameHand(const TCOMMAND::TBEFORE& b) { return GGG == b.glyph && opened == b.opened; }

// The glyph in hand is the one the command found (perhaps opened again), with its outline.
bool handAsItWas(const TCOMMAND::TBEFORE& b) {
  return GGG == b.glyph && OUTLINESTATE(NODESUNIT::NODES, false) == b.hand;
}


// The font's masters or its glyphs, or the data kept beside the store, differ from what the
// command found (its font-wide data aside); the glyph leftOut (0-based; -1 for none) counts for
// nothing.
bool glyphsChanged(const TCOMMAND::TBEFORE& b, const UNISTORE::TStore::TCHANGES& store, bool mastersAsTheyWere,
                   int32_t leftOut) {
  const uint16_t glyphs = std::min<uint16_t>(TTHMOD::NUMGLYPHS, TTHMOD::MAXGLYPHS);
  if (b.beside || store.reshaped || glyphs != b.glyphs || !mastersAsTheyWere) return true;
  // the records as they were, byte for byte (the common case), or each but its decoder's mark
  if (glyphs > 0 && std::memcmp(TTHMOD::GLYPHDATA.data(), b.records.data(), size_t(glyphs) * sizeof(TTHMOD::TGLYPHDATA)) != 0)
    for (uint16_t g = 0; g < glyphs; ++g)
      if (int32_t(g) != leftOut && !sameRecord(TTHMOD::GLYPHDATA[g], b.records[g])) return true;
  for (const auto& [entry, bytes] : store.before) {
    if (entry < 1 || entry > glyphs || int32_t(entry) - 1 == leftOut) continue;
    if (TTHMOD::ENTRYDIGESTOF(bytes, b.records[entry - 1u]) != TTHMOD::ENTRYDIGEST(entry)) return true;
  }
  return false;
}

// The font-wide data differ from what the command found: its records, or a large table it wrote
// (compared over the entries the command found; their counts are in the records).
bool dataChanged(const TCOMMAND::TBEFORE& b, uint32_t tablesWritten) {
  if (digest(FONTRECORDSTATE()) != b.font) return true;
  for (uint8_t t = 0; t < TABLEWRITES::TABLES; ++t)
    if ((tablesWritten & (1u << t)) && TABLESTATE(TABLEWRITES::TTABLE(t), b.tableCounts[t]) != b.tables[t]) return true;
  return false;
}

// The font's data, its masters or its glyphs differ from what the command found.
bool fontChanged(const TCOMMAND::TBEFORE& b, const UNISTORE::TStore::TCHANGES& store, uint32_t tablesWritten,
                 bool mastersAsTheyWere, int32_t leftOut) {
  return dataChanged(b, tablesWritten) || glyphsChanged(b, store, mastersAsTheyWere, leftOut);
}

// The whole font-wide data (records and large tables) as one digest: as they are now, or as the
// command found them (the tables it wrote as they were before their first write). Worked out for
// the keys typed into a field alone.
uint64_t wholeData(uint64_t records, const std::array<std::string, TABLEWRITES::TABLES>& tables) {
  std::string all(reinterpret_cast<const char*>(&records), sizeof records);
  for (const std::string& t : tables) all += std::to_string(t.size()) + ':' + t;
  return digest(all);
}
uint64_t wholeDataNow() {
  std::array<std::string, TABLEWRITES::TABLES> tables;
  for (uint8_t t = 0; t < TABLEWRITES::TABLES; ++t)
    tables[t] = TABLESTATE(TABLEWRITES::TTABLE(t), TABLECOUNT(TABLEWRITES::TTABLE(t)));
  return wholeData(digest(FONTRECORDSTATE()), tables);
}
uint64_t wholeDataBefore(const TCOMMAND::TBEFORE& b, uint32_t tablesWritten) {
  std::array<std::string, TABLEWRITES::TABLES> tables;
  for (uint8_t t = 0; t < TABLEWRITES::TABLES; ++t)
    tables[t] = (tablesWritten & (1u << t)) ? b.tables[t] : TABLESTATE(TABLEWRITES::TTABLE(t), b.tableCounts[t]);
  return wholeData(b.font, tables);
}

// The glyph in hand is the one the command found (perhaps opened again, as a master's row does)
// and is marked changed: what its store entry and masters hold goes with its outline, its undo
// steps and its mark, which Undo gives back, not with the font's.
bool underHandsMark(const TCOMMAND::TBEFORE& b) { return GGG == b.glyph && NODESUNIT::NODES.Changed != 0; }

// The glyph in hand whose store entry counts for nothing in the font: the one under its mark, or
// the one unmarked before and after with its outline as it was, perhaps opened again (storing it,
// as closing the Master Outlines window does after Undo, writes what it holds); -1 for none.
int32_t handLeftOut(const TCOMMAND::TBEFORE& b) {
  const bool asItWas = GGG == b.glyph && b.changed == 0 && NODESUNIT::NODES.Changed == 0 && handAsItWas(b);
  return underHandsMark(b) || asItWas ? b.glyph - 1 : -1;
}

// The masters of the glyph in hand go with it rather than with the font: it is the glyph the
// command found, under its mark, or stored again as it was with as many masters as it had (its
// masters matched to the outline it holds); masters added or cleared are the font's change.
bool handsMasters(const TCOMMAND::TBEFORE& b) {
  return sameHand(b) || underHandsMark(b) || (handLeftOut(b) >= 0 && handMasterCount(GGG) == b.handMasterCount);
}

}  // namespace

bool COMMANDCHANGEDFONT() {
  if (!outermost || !outermost->open || !FOPEN || asFile != outermost->asFile) return false;
  const TCOMMAND::TBEFORE& b = *outermost;
  const bool masters = mastersDigest(b.glyph - 1) == b.masters &&
                       (handsMasters(b) || mastersDigest(-1, b.glyph - 1) == b.handMasters);
  return fontChanged(b, UNISTORE::STORE().changes(), TABLEWRITES::WRITTEN(), masters, handLeftOut(b));
}

TCOMMAND::~TCOMMAND() {
  --depth;
  if (!before_) return;
  outermost = nullptr;
  const TBEFORE& b = *before_;
  const UNISTORE::TStore::TCHANGES store = UNISTORE::STORE().takeChanges();
  const uint32_t tablesWritten = b.open ? TABLEWRITES::TAKE() : 0;
  // a font read, made or written whole inside is as its file holds it: its marks are the
  // command's; so is a font closed
  if (!b.open || !FOPEN || asFile != b.asFile) {
    typing = {};
    return;
  }
  const bool wentBack = retrievals != b.retrievals;
  const bool asItWas = handAsItWas(b);
  // the masters of the glyph in hand change with its outline, in its undo steps, under its mark:
  // those of the other glyphs are the font's
  const bool othersAsTheyWere = mastersDigest(b.glyph - 1) == b.masters;
  const bool handMastersAsTheyWere = mastersDigest(-1, b.glyph - 1) == b.handMasters;
  const bool mastersAsTheyWere = othersAsTheyWere && handMastersAsTheyWere;
  // the glyph: no change, no step and no mark; its points changed, its mark
  if (asItWas && mastersAsTheyWere && !wentBack) {
    if (!sameMark(UNDOUNIT::MARK(), b.mark)) {
      UNDOUNIT::BACKTO(b.mark);
      CMENUUNDO();
    }
    if (b.changed == 0) NODESUNIT::NODES.Changed = 0;
  } else if (sameHand(b) && !wentBack && b.changed == 0 && NODESUNIT::NODES.Changed == 0) {
    if (POINTSSTATE(NODESUNIT::NODES) != b.points) NODESUNIT::NODES.Changed = 1;
  }
  // the font
  const bool fontMasters = othersAsTheyWere && (handsMasters(b) || handMastersAsTheyWere);
  const bool glyphs = glyphsChanged(b, store, fontMasters, handLeftOut(b));
  const bool changed = glyphs || dataChanged(b, tablesWritten);
  if (changed) FONTEDITED = true;
  else if (!b.edited) FONTEDITED = false;
  // a key typed into a field goes on with the keys typed into it before (or begins a row): the
  // font is marked by what its data held before the row's first key
  if (b.typedInto && !glyphs) {
    if (typing.field != b.typedInto || typing.asFile != asFile)
      typing = {b.typedInto, wholeDataBefore(b, tablesWritten), b.edited, asFile};
    else if (wholeDataNow() == typing.font) FONTEDITED = typing.edited;
  } else if (changed) {
    typing = {};
  }
}

void FONTASFILE() {
  FONTEDITED = false;
  ++asFile;
}

void TYPEDINTO(const void* field) {
  if (outermost) outermost->typedInto = field;
}

void FONTCHANGEDBESIDE() {
  if (outermost) outermost->beside = true;
  else FONTEDITED = FOPEN;
}

void NOTEUNDORETRIEVAL() { ++retrievals; }

void NOTEGLYPHOPENED() { ++opened; }

TZELKAPPLICATION::TZELKAPPLICATION(int& argc, char** argv) : QApplication(argc, argv) {}

TZELKAPPLICATION::~TZELKAPPLICATION() = default;

namespace {

bool pressEvent(const QEvent* e) {
  return e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
}

bool commandEvent(const QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::Shortcut:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::InputMethod:
    case QEvent::MouseButtonRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TZELKAPPLICATION::notify(QObject* receiver, QEvent* event) {
  static int delivering = 0;  // events being delivered (a modal loop runs inside one)
  const bool outer = delivering == 0;
  const bool press = pressEvent(event);
  std::unique_ptr<TCOMMAND> scope;
  if (outer && press) {
    // a press whose release never came ends at the next press
    held_.reset();
    held_ = std::make_unique<TCOMMAND>();
    heldButton_ = static_cast<const QMouseEvent*>(event)->button();
    releaseSeen_ = false;
  } else if (outer && !held_ && commandEvent(event)) {
    scope = std::make_unique<TCOMMAND>();
  }
  // the press's command ends at the release of its button, which may go to a window the press
  // opened, inside it
  if (held_ && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() == heldButton_ || mouse->buttons() == Qt::NoButton) releaseSeen_ = true;
  }
  ++delivering;
  bool done = false;
  try {
    done = QApplication::notify(receiver, event);
  } catch (...) {
    --delivering;
    throw;
  }
  --delivering;
  scope.reset();
  // (a window the press opened may have taken the button's release without it reaching anyone)
  if (outer && held_ && (releaseSeen_ || (press && !(QGuiApplication::mouseButtons() & heldButton_))))
    held_.reset();
  return done;
}

}  // namespace ZELK3
