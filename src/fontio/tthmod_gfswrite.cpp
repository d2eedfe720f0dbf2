// Writing glyph data files.
#include "fontio/tthmod_gfswrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include "fontio/colourvar_seams.h"
#include "fontio/groups_files.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfssums.h"
#include "fontio/tthmod_gfsvertical.h"
#include "fontio/tthmod_glyfwrite.h"
#include "fontio/tthmod_names.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tablewriters.h"
#include "fontio/tthmod_workbytes.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/hooklist.h"
#include "model/kernst.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/seams.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compcuts.h"
#include "model/tthmod_flatsize.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_progress.h"
#include "model/unistore.h"

namespace TTHMOD {

using ZELK3H::METRICS;

// ---- header -----------------------------------------------------------------------------------

TGHEAD TGHEAD::make(bool partial) {
  TGHEAD h;
  h.SIGNATURE[0] = 10;
  std::memcpy(h.SIGNATURE.data() + 1, GSIGNATURE, 10);
  h.FIRSTRECORD = GFIRSTRECORDNOW;  // the check values of the header's parts lie between
  h.VERSION = GVERSION;
  h.PARTIAL = partial ? -1 : 0;
  return h;
}

bool TGHEAD::signatureOk() const { return SIGNATURE[1] == 'V' && SIGNATURE[2] == 'Y' && SIGNATURE[3] == 'K'; }

void serialiseGHead(const TGHEAD& h, uint8_t* out) {
  std::memset(out, 0, GHEADSIZE);
  zelk::putLE32(out, h.FIRSTRECORD);
  std::memcpy(out + 4, h.SIGNATURE.data(), h.SIGNATURE.size());
  zelk::putLE16(out + 16, h.NUMRECORDS);
  zelk::putLE16(out + 18, h.SOURCEGLYPHS);
  zelk::putLE16(out + 20, h.VERSION);
  zelk::putLE32(out + 22, uint32_t(h.PARTIAL));
  zelk::putLE32(out + 26, h.METRICSOFFSET);
  zelk::putLE32(out + 30, h.METRICSLENGTH);
  zelk::putLE32(out + 34, h.CMAPOFFSET);
  zelk::putLE16(out + 38, h.CMAPSEGMENTS);
  zelk::putLE16(out + 40, h.NAMECOUNT);
  zelk::putLE16(out + 42, h.NUMCHUNKS);
  for (int i = 1; i <= MAXTABLES; ++i) std::memcpy(out + 44 + 16 * (i - 1), h.DIR[i].raw.data(), 16);
  zelk::putLE32(out + 844, uint32_t(h.POSTSCRIPT));
}

TGHEAD deserialiseGHead(const uint8_t* in, size_t n) {
  uint8_t buf[GHEADSIZE] = {};
  std::memcpy(buf, in, std::min<size_t>(n, GHEADSIZE));
  TGHEAD h;
  h.FIRSTRECORD = zelk::getLE32(buf);
  std::memcpy(h.SIGNATURE.data(), buf + 4, h.SIGNATURE.size());
  h.NUMRECORDS = zelk::getLE16(buf + 16);
  h.SOURCEGLYPHS = zelk::getLE16(buf + 18);
  h.VERSION = zelk::getLE16(buf + 20);
  h.PARTIAL = int32_t(zelk::getLE32(buf + 22));
  h.METRICSOFFSET = zelk::getLE32(buf + 26);
  h.METRICSLENGTH = zelk::getLE32(buf + 30);
  h.CMAPOFFSET = zelk::getLE32(buf + 34);
  h.CMAPSEGMENTS = zelk::getLE16(buf + 38);
  h.NAMECOUNT = zelk::getLE16(buf + 40);
  h.NUMCHUNKS = zelk::getLE16(buf + 42);
  for (int i = 1; i <= MAXTABLES; ++i) std::memcpy(h.DIR[i].raw.data(), buf + 44 + 16 * (i - 1), 16);
  h.POSTSCRIPT = int32_t(zelk::getLE32(buf + 844));
  return h;
}

// ---- the directory being built ------------------------------------------------------------------

TGCHUNKS TGCHUNKS::fromSource() {
  TGCHUNKS d;
  const int n = std::min<int>(SOURCENUMTABLES(), MAXTABLES);
  for (int i = 1; i <= n; ++i) d.records.push_back(SOURCEDIR[i]);
  d.carried.assign(d.records.size(), false);
  return d;
}

int32_t TGCHUNKS::find(const TTABLETYPE& tag) const {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].tag() == tag) return int32_t(i);
  return -1;
}

int32_t TGCHUNKS::findOrAppend(const TTABLETYPE& tag) {
  int32_t i = find(tag);
  if (i >= 0) return i;
  TTableRecord r;
  r.setTag(tag);
  records.push_back(r);
  carried.push_back(false);
  return int32_t(records.size() - 1);
}

namespace {

// The chunks the reader looks up itself. Lookups search the first 39 records only, so these
// come first; the tables that are only copied on (by a later save) may take the records behind
// them, which the font writer reads in full.
bool lookedUp(const TTABLETYPE& t) {
  for (const char* s : {"name", "kern", "gasp", "COLR", "CPAL", "SVG ", "sbix", "VYKa", "VYKb", "VYKc", "VYKd",
                        "VYKe", "VYKf", "VYKv"})
    if (t == TTABLETYPE{s[0], s[1], s[2], s[3]}) return true;
  return false;
}

}  // namespace

bool TGCHUNKS::toHeader(TGHEAD& head) const {
  // In file order within each group, so that the same font always gives the same directory,
  // whatever the order of the opened font's own directory.
  std::vector<TTableRecord> out;
  for (size_t i = 0; i < records.size(); ++i)
    if (carried[i]) out.push_back(records[i]);
  if (out.size() > size_t(MAXTABLES)) return false;
  std::stable_sort(out.begin(), out.end(), [](const TTableRecord& a, const TTableRecord& b) {
    const bool la = lookedUp(a.tag()), lb = lookedUp(b.tag());
    if (la != lb) return la;
    return a.offset() < b.offset();
  });
  const auto looked = std::count_if(out.begin(), out.end(), [](const TTableRecord& r) { return lookedUp(r.tag()); });
  if (looked > TABLESEARCHLIMIT) return false;  // the reader would not find the rest
  head.DIR.fill(TTableRecord{});
  for (size_t i = 0; i < out.size(); ++i) head.DIR[i + 1] = out[i];
  head.NUMCHUNKS = uint16_t(out.size());
  return true;
}

// ---- chunk writers -----------------------------------------------------------------------------

uint32_t GCHUNKSUM(const uint8_t* p, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i < n; i += 4) {
    uint8_t w[4] = {0, 0, 0, 0};
    std::memcpy(w, p + i, std::min<size_t>(4, n - i));
    sum += zelk::getBE32(w);
  }
  return sum;
}

namespace {

uint32_t checkSum(const uint8_t* p, size_t n) { return GCHUNKSUM(p, n); }

// Enters a produced chunk that starts at `start` and runs to the end of f.
void produced(TGCHUNKS& dir, const zelk::ByteWriter& f, const TTABLETYPE& tag, size_t start) {
  const int32_t i = dir.findOrAppend(tag);
  dir.records[i].setOffset(uint32_t(start));
  dir.records[i].setLength(uint32_t(f.size() - start));
  dir.records[i].setCheckSum(checkSum(f.buffer().data() + start, f.size() - start));
  dir.carried[i] = true;
}

// Copies the opened font's table of record i (0-based) to the end of f.
bool copyRecord(zelk::ByteWriter& f, TGCHUNKS& dir, size_t i, std::span<const uint8_t> source) {
  TTableRecord& rec = dir.records[i];
  const uint64_t off = rec.offset(), len = rec.length();
  if (off > source.size() || len > source.size() - off) return false;
  rec.setOffset(uint32_t(f.size()));
  // the sum of the bytes as this file carries them (a font may come with a stale one), so that a
  // reader can tell a chunk damaged in the file
  rec.setCheckSum(checkSum(source.data() + off, size_t(len)));
  f.append(source.data() + off, size_t(len));
  dir.carried[i] = true;
  return true;
}

}  // namespace

bool GCOPYTABLE(zelk::ByteWriter& f, TGCHUNKS& dir, const TTABLETYPE& tag, std::span<const uint8_t> source) {
  // Every record of the opened font counts, as for the font writer, which copies from all of
  // them (not only the first 39).
  const int32_t i = dir.find(tag);
  if (i < 0 || dir.carried[size_t(i)]) return true;
  return copyRecord(f, dir, size_t(i), source);
}

bool GCOPYOTHERS(zelk::ByteWriter& f, TGCHUNKS& dir, std::span<const uint8_t> source, bool instance) {
  const size_t n = std::min<size_t>(dir.records.size(), std::min<int>(SOURCENUMTABLES(), MAXTABLES));
  for (size_t i = 0; i < n; ++i) {
    if (dir.carried[i]) continue;
    const TTABLETYPE t = dir.records[i].tag();
    if (t != TAG("hdmx") && !UNMODELLEDTABLE(t)) continue;
    // An instance file holds the font at one location: no variation data, and no device metrics,
    // which hold the advances of the default outlines.
    if (instance) {
      bool variable = t == TAG("hdmx");
      for (const char* v : {"avar", "fvar", "gvar", "STAT", "MVAR", "cvar", "HVAR", "VVAR"})
        variable = variable || t == TTABLETYPE{v[0], v[1], v[2], v[3]};
      if (variable) continue;
    }
    if (!copyRecord(f, dir, i, source)) return false;
  }
  return true;
}

void GHINTTABLE(zelk::ByteWriter& f, TGCHUNKS& dir) {
  const size_t start = f.size();
  ZELK3H::TCCDSTORE c = ZELK3H::CCDSTORE;
  c.LENGTH = int32_t(ZELK3H::CCDSTORE_SIZE);
  const auto bytes = ZELK3H::serialiseCCDStore(c);
  f.append(bytes.data(), bytes.size());
  produced(dir, f, TAG("VYKa"), start);
}

void GGASPTABLE(zelk::ByteWriter& f, TGCHUNKS& dir) {
  if (!ZELK3H::GASP.asRead.empty()) {
    const size_t start = f.size();
    f.append(ZELK3H::GASP.asRead.data(), ZELK3H::GASP.asRead.size());
    produced(dir, f, TAG("gasp"), start);
    return;
  }
  const uint16_t n = std::min<uint16_t>(ZELK3H::GASP.numRanges(), ZELK3H::MAXGASPRANGES);
  if (n == 0) return;
  const size_t start = f.size();
  f.append(ZELK3H::GASP.raw.data(), 4 + 4 * size_t(n));
  zelk::putBE16(f.buffer().data() + start + 2, n);
  produced(dir, f, TAG("gasp"), start);
}

void GPOSTTABLE(zelk::ByteWriter& f, TGCHUNKS& dir) {
  const size_t start = f.size();
  f.u32le(0);
  const ZELK3H::TOTPS& ps = ZELK3H::OTPS();
  for (int g = 0; g < NUMGLYPHS; ++g) {
    const std::string name = ps.name(g);
    f.u8(uint8_t(name.size()));
    f.append(name.data(), name.size());
  }
  produced(dir, f, TAG("VYKb"), start);
}

void GOTTABLE(zelk::ByteWriter& f, TGCHUNKS& dir) {
  const size_t start = f.size();
  ZELK3H::TOTRECORD& ot = ZELK3H::OTRECORD;
  ot.WRITTEN = 1;  // the flag width: one byte per entry
  uint8_t head[ZELK3H::OTRECORD_HEADSIZE];
  ZELK3H::serialiseOTHead(ot, head);
  f.append(head, sizeof head);
  const int count = std::clamp<int>(ot.COUNT, 0, ZELK3H::MAXOTFILES);
  for (int k = 1; k <= count; ++k) {
    const std::string name = ot.name(k);
    f.u8(ot.SELECTED[k]);
    f.u8(uint8_t(name.size()));
    f.append(name.data(), name.size());
  }
  produced(dir, f, TAG("VYKc"), start);
}

void GCMAPEXTABLE(zelk::ByteWriter& f, TGCHUNKS& dir) {
  const size_t start = f.size();
  const CMAPEX::TCMAP2& m = CMAPEX::CMAP2EX;
  f.u16le(m.Count);
  for (const auto* a : {&m.StartCode, &m.EndCode, &m.StartGlyph, &m.Plane})
    for (uint32_t s = 1; s <= m.Count; ++s) f.u16le((*a)[s]);
  produced(dir, f, TAG("VYKd"), start);
}

void GGUIDESTABLE(zelk::ByteWriter& f, TGCHUNKS& dir) {
  const size_t start = f.size();
  const auto bytes = ZELK3H::serialiseGuides(ZELK3H::GUIDELINES);
  f.append(bytes.data(), bytes.size());
  produced(dir, f, TAG("VYKe"), start);
}

void GROUPSTABLE(zelk::ByteWriter& f, TGCHUNKS& dir) {
  const size_t start = f.size();
  GROUPS::WRITEGROUPSDATA(f);
  produced(dir, f, TAG("VYKf"), start);
}

void GKERNTABLE(zelk::ByteWriter& f, TGCHUNKS& dir) {
  const uint16_t n = KERNST::NUMKERNS;
  if (n == 0 && KERNHEADER.keptCount == 0) return;
  const size_t start = f.size();
  uint8_t head[18];
  std::memcpy(head, KERNHEADER.version.data(), 2);
  std::memcpy(head + 2, KERNHEADER.ms.data(), 16);
  zelk::putBE16(head + 10, n);  // nPairs of the first subtable
  f.append(head, sizeof head);
  for (uint32_t k = 1; k <= n; ++k) f.append(KERNST::KERNDATA[k].raw.data(), 6);
  // the subtables kept from the opened font, each a 32-bit length and the subtable
  if (KERNHEADER.keptCount > 0) {
    f.u16be(KERNHEADER.keptCount);
    f.append(KERNHEADER.kept.data(), KERNHEADER.kept.size());
  }
  produced(dir, f, TAG("kern"), start);
}

TGINSTANCEHOOKS& GINSTANCEHOOKS() {
  static TGINSTANCEHOOKS hooks;
  // every member stays empty until its subsystem installs it
  static const bool listed = [] {
    HOOKLIST::AWAITED(hooks.VAR_NUM_INSTANCES, "TTHMOD::GINSTANCEHOOKS().VAR_NUM_INSTANCES");
    HOOKLIST::AWAITED(hooks.INSTANCETUPLE, "TTHMOD::GINSTANCEHOOKS().INSTANCETUPLE");
    HOOKLIST::AWAITED(hooks.INTERPOLATE_METRICS, "TTHMOD::GINSTANCEHOOKS().INTERPOLATE_METRICS");
    HOOKLIST::AWAITED(hooks.INSTANCELAYOUT, "TTHMOD::GINSTANCEHOOKS().INSTANCELAYOUT");
    HOOKLIST::AWAITED(hooks.INSTANCESTYLE, "TTHMOD::GINSTANCEHOOKS().INSTANCESTYLE");
    HOOKLIST::AWAITED(hooks.INSTANCEFEATURES, "TTHMOD::GINSTANCEHOOKS().INSTANCEFEATURES");
    HOOKLIST::AWAITED(hooks.INSTANCEMETRICDELTAS, "TTHMOD::GINSTANCEHOOKS().INSTANCEMETRICDELTAS");
    HOOKLIST::AWAITED(hooks.INSTANCECVT, "TTHMOD::GINSTANCEHOOKS().INSTANCECVT");
    HOOKLIST::AWAITED(hooks.INSTANCEPHANTOMS, "TTHMOD::GINSTANCEHOOKS().INSTANCEPHANTOMS");
    HOOKLIST::AWAITED(hooks.INSTANCEMVAR, "TTHMOD::GINSTANCEHOOKS().INSTANCEMVAR");
    return true;
  }();
  (void)listed;
  return hooks;
}

TINSTANCELAYOUT INSTANCELAYOUTTABLES(const TTUPLES& tuple, std::vector<uint8_t> gdef, std::vector<uint8_t> gpos,
                                     std::vector<uint8_t> gsub) {
  const auto& hooks = GINSTANCEHOOKS();
  TINSTANCELAYOUT l;
  if (hooks.INSTANCELAYOUT && !gdef.empty()) {
    std::vector<uint8_t> resolvedGpos = gpos;
    if (hooks.INSTANCELAYOUT(tuple, gdef, resolvedGpos)) {
      l.gdef = std::move(gdef);
      l.gpos = std::move(resolvedGpos);
    }
  }
  if (hooks.INSTANCEFEATURES) {
    std::vector<uint8_t> features = l.gpos.empty() ? std::move(gpos) : l.gpos;
    if (!features.empty() && hooks.INSTANCEFEATURES(tuple, features)) l.gpos = std::move(features);
    if (!gsub.empty() && hooks.INSTANCEFEATURES(tuple, gsub)) l.gsub = std::move(gsub);
  }
  return l;
}

// ---- the writer ----------------------------------------------------------------------------------

namespace {

// The name records of the font (instance 0) or of a named instance, built afresh from the name
// store, followed by their strings; each record's offset counts from the end of the records.
// A font whose character map has a Unicode-platform subtable keeps it in every save (the flag of
// that platform's name slot), though it may have no Unicode-platform names. The file then leads
// its names with one empty Unicode-platform record, which gives the flag back when it is read and
// adds no name to a font saved from it. Returns the number of records written; nothing when a
// string does not fit the 16-bit offsets.
std::optional<uint16_t> writeNameRecords(zelk::ByteWriter& f, uint16_t instance) {
  MAKENAMES(instance);
  const uint32_t count = std::min<uint32_t>(NAMECOUNT, MAXNAMERECORDS);
  bool unicodeNames = false;
  // (only a name of ID 0 to 22 gives the flag back: the names from ID 256 on stay apart)
  for (uint32_t k = 1; k <= count; ++k)
    unicodeNames = unicodeNames || (NAMESDATA.records[k].platformID() == 0 && NAMESDATA.records[k].nameID() <= 22);
  const bool mark = ZELK3H::NTABLE.LANGFLAG[3] != 0 && !unicodeNames && count < MAXNAMERECORDS;
  if (mark) {
    uint8_t rec[GNAMERECORDSIZE] = {};
    zelk::putBE16(rec + 2, 3);  // platform 0, encoding 3, language 0, name 0, length 0, offset 0
    f.append(rec, sizeof rec);
  }
  const size_t recordsAt = f.size();
  f.zeros(GNAMERECORDSIZE * count);
  // Offsets and lengths are 16-bit: every string must start within reach and fit its length.
  size_t offset = 0;
  for (uint32_t k = 1; k <= count; ++k) {
    const TNAMERECORD& rec = NAMESDATA.records[k];
    const bool wide = rec.encodingID() != 0 || rec.platformID() == 3 || rec.platformID() == 0;
    const size_t bytes = NAMESDATA.strings[k].size() * (wide ? 2 : 1);
    if (offset > 0xFFFF || bytes > 0xFFFF) return std::nullopt;
    offset += bytes;
  }
  WRITENAMES(f);
  for (uint32_t k = 1; k <= count; ++k)
    std::memcpy(f.buffer().data() + recordsAt + GNAMERECORDSIZE * (k - 1), NAMESDATA.records[k].raw.data(),
                GNAMERECORDSIZE);
  return uint16_t(count + (mark ? 1 : 0));
}

struct TWriteState {
  zelk::ByteWriter f;
  TGHEAD head;
  TGCHUNKS dir;
  bool partial = false;
  bool instance = false;
  uint16_t instanceNo = 0;
  TTUPLES tuple{};
  int32_t records = 0;
  // Instance files: every glyph's own hmtx metrics as the export found them, and whether the font
  // has HVAR.
  std::vector<THMETRIC> ownMetrics;
  bool hvar = false;
  // While the font's HVAR still holds: every glyph's advance delta at the instance, by which a
  // shaper advances the glyph (its own hmtx advance plus the delta), whatever gvar's phantom
  // points say.
  std::vector<int32_t> hvarDeltas;
  // Instance files of fonts with vertical metrics: every glyph's metrics as the opened font gives
  // them and as the instance holds them, and its extent at the instance; while the font's VVAR
  // still holds, the deltas it gives the advance heights, top side bearings and vertical origins
  // at the instance (each empty when VVAR has no such values), by which a shaper places the glyph.
  bool vertical = false;
  std::vector<TVMETRIC> vDefault, vInstance;
  std::vector<TVEXTENT> vExtents;
  std::vector<int32_t> vvarAdvances, vvarTsbs, vvarOrigins;
};

// The bytes of glyph g's store entry.
std::vector<uint8_t> storeEntry(uint16_t g) {
  if (uint32_t(g) + 1 > UNISTORE::STORE().count()) return {};
  UNISTORE::USSELECT(uint16_t(g + 1));
  std::vector<uint8_t> e(UNISTORE::USLENGTH());
  if (!e.empty()) UNISTORE::USREAD(e.data(), uint32_t(e.size()));
  return e;
}

void putMetric(zelk::ByteWriter& f, int16_t lsb, uint16_t advance) {
  f.u16be(uint16_t(lsb));
  f.u16be(advance);
}

// One glyph as it stands in the store (whole and partial files).
void writeStoredGlyph(TWriteState& w, uint16_t g) {
  TGLYPHDATA& rec = GLYPHDATA[g];
  std::vector<uint8_t> entry = storeEntry(g);
  // a raw entry is written as the type 1 entry it decodes to
  if (!entry.empty() && entry[0] == ENTRY_RAW) {
    std::vector<uint8_t> decoded;
    if (RAWTODECODED(entry.data(), entry.size(), rec, decoded)) entry = std::move(decoded);
  }
  const uint8_t type = entry.empty() ? 0 : entry[0];
  if (type == ENTRY_CUBIC) w.head.VERSION = GVERSIONCUBIC;
  if (w.partial && GCOMPS(g) > 0) return;  // composites need their components' glyphs
  rec.setStoreLength(uint32_t(entry.size()));
  rec.setReserved(0);
  const uint32_t code = GETGUCODEEX(g);
  rec.setCodeHigh(uint16_t(code >> 16));
  rec.setCodeLow(uint16_t(code & 0xFFFF));
  TGLYPHDATA out = rec;
  out.setDecodedMark(-1);  // every glyph read from the file exists in decoded form
  if (w.partial && type != ENTRY_CUBIC && !entry.empty()) {
    // A TrueType glyph travels without its instructions.
    const uint32_t L = std::min<uint32_t>(rec.instructionLength(), uint32_t(entry.size() - 1));
    out.setInstructionLength(0);
    out.setStoreLength(uint32_t(entry.size()) - L);
    entry.erase(entry.begin() + 1, entry.begin() + 1 + L);
  }
  // a composite follows the glyph lending it its metrics once that glyph or the composite has
  // moved since the font was opened, as a font file saved now would; one whose advance varies
  // apart from that glyph's keeps its own metrics and is written without USE_MY_METRICS
  // (its phantom points following that glyph's at every master too, in the variation data this
  // file carries: saveGlyphSel puts the masters back once the file is written); a composite whose
  // own masters now vary its advance otherwise than the component's loses the flag as a font
  // file saved now would
  THMETRIC metric = HMTX[g + 1];
  bool apart = false, masters = false, lacking = false;
  const size_t at = 1 + size_t(out.instructionLength());
  if (const int32_t lender = MOVEDLENDER(g, [](int32_t c) { return HMTX[c + 1]; }, &apart,
                                         type != ENTRY_CUBIC ? &masters : nullptr, &lacking);
      lender >= 0) {
    metric.setAdvance(HMTX[lender + 1].advance());
    metric.setLsb(zelk::wrap16(int32_t(rec.xMin()) - (int32_t(GLYPHDATA[lender].xMin()) - HMTX[lender + 1].lsb())));
    if (masters && LENDMASTERS) LENDMASTERS(g, uint16_t(lender));
  } else if (apart && type != ENTRY_CUBIC) {
    for (size_t k = 0; k < rec.components() && at + 18 * (k + 1) <= entry.size(); ++k)
      entry[at + 18 * k] &= uint8_t(~(NODESUNIT::USE_MY_METRICS >> 8));
    LASTLENDERSLEFT.push_back(g);
    if (lacking) LASTLENDERSLACKING.push_back(g);
  } else if (type != ENTRY_CUBIC && ADVANCESVARYAPART) {
    for (size_t k = 0; k < rec.components() && at + 18 * (k + 1) <= entry.size(); ++k) {
      const uint16_t flags = zelk::getBE16(entry.data() + at + 18 * k);
      if ((flags & NODESUNIT::USE_MY_METRICS) && ADVANCESVARYAPART(g, zelk::getBE16(entry.data() + at + 18 * k + 2)))
        entry[at + 18 * k] &= uint8_t(~(NODESUNIT::USE_MY_METRICS >> 8));
    }
  }
  // the record's box and the metrics written behind it are the glyph's, as the check value tells
  // the reader
  out.setReserved(GLYPHRECORDCHECK(out, entry.data(), uint32_t(entry.size()), metric.lsb(), metric.advance()));
  w.f.append(out.raw.data(), out.raw.size());
  w.f.append(entry);
  putMetric(w.f, metric.lsb(), metric.advance());
  ++w.records;
}

// The origin and advance x of glyph g at the instance as gvar's phantom points give them to a
// shaper: a composite whose component lends it its metrics (the last such component) takes the
// component's at the instance, its own phantom points aside. False when the glyph cannot be
// assembled.
bool phantomMetrics(const TWriteState& w, uint16_t g, int16_t& origin, int16_t& advance, int depth = 0) {
  std::unique_ptr<NODESUNIT::TNODES> nodes = NODESUNIT::newNodes();
  TEMPGLYPH temp;
  OPENGLYPH(*nodes, temp, g, false);
  if (nodes->NumComponents > 0) {
    int32_t lender = -1;
    for (int k = 1; k <= temp.NUMCOMPONENTS && k <= NODESUNIT::MAXCOMPONENTS; ++k)
      if (CFLAG(temp, k, NODESUNIT::USE_MY_METRICS)) lender = temp.COMPONENTS[k].glyph();
    if (lender >= 0 && lender < int32_t(NUMGLYPHS) && depth < MAXCOMPOSEDEPTH)
      return phantomMetrics(w, uint16_t(lender), origin, advance, depth + 1);
    if (!COMPOSEVAR(temp, *nodes, int32_t(g) + 1, 0, 9999, 1, &w.tuple)) return false;
  } else if (INTERPOLATESEAM) {
    INTERPOLATESEAM(*nodes, 0, g, w.tuple);
  }
  origin = nodes->OriginX;
  advance = nodes->AdvanceX;
  return true;
}

// Glyph g's vertical metrics at the instance: gvar moves its top and bottom phantom points (from
// its top at the default, its bounding box's top plus its top side bearing) as it moves the
// outline, and the top side bearing is the distance from the top phantom point to the instance's
// outline; VVAR's deltas, where it has them, take the place of the phantom points' moves. As
// shapers do, the advance height is the points' distance rounded once (halves up), the top side
// bearing the distance from the rounded top point.
void noteVertical(TWriteState& w, uint16_t g, int32_t defaultTop, const NODESUNIT::TNODES& nodes, const TGLYPHDATA& out) {
  const TVMETRIC d = g < w.vDefault.size() ? w.vDefault[g] : TVMETRIC{};
  double moveTop = 0, moveBottom = 0;
  if (const auto& phantoms = GINSTANCEHOOKS().INSTANCEPHANTOMS) phantoms(w.tuple, g, moveTop, moveBottom);
  const auto round = [](double v) { return int32_t(std::floor(v + 0.5)); };
  const int32_t top = defaultTop + d.tsb + round(moveTop);
  const int32_t height = d.advance + round(moveTop - moveBottom);
  TVEXTENT e;
  e.outline = nodes.NumContours > 0;
  if (e.outline) {
    e.yMin = out.yMin();
    e.yMax = out.yMax();
  }
  TVMETRIC m{std::max<int32_t>(height, 0), top - e.yMax};
  if (g < w.vvarAdvances.size()) m.advance = std::max<int32_t>(d.advance + w.vvarAdvances[g], 0);
  if (g < w.vvarTsbs.size()) m.tsb = d.tsb + w.vvarTsbs[g];
  if (w.vInstance.size() <= g) {
    w.vInstance.resize(size_t(g) + 1);
    w.vExtents.resize(size_t(g) + 1);
  }
  w.vInstance[g] = m;
  w.vExtents[g] = e;
}

// One glyph of an instance file: its outline decomposed and moved to the instance.
bool writeInstanceGlyph(TWriteState& w, uint16_t g) {
  static std::unique_ptr<NODESUNIT::TNODES> nodes = NODESUNIT::newNodes();
  // the glyph's top at the default location, as its bounding box gives it (0 without an outline)
  const int32_t defaultTop = GLYPHDATA[g].numberOfContours() != 0 ? GLYPHDATA[g].yMax() : 0;
  TEMPGLYPH temp;
  OPENGLYPH(*nodes, temp, g, false);
  const bool composite = nodes->NumComponents > 0;
  // The advance the glyph was opened with: a component's when it lends its metrics.
  const int32_t opened = HMTX[SHOWNMETRICSGLYPH(temp, g) + 1].advance();
  bool lent = false;
  for (int k = 1; k <= temp.NUMCOMPONENTS && k <= NODESUNIT::MAXCOMPONENTS; ++k)
    lent = lent || CFLAG(temp, k, NODESUNIT::USE_MY_METRICS);
  if (composite) {
    // nesting and copies past the limits were refused before the first glyph: what stops the
    // assembly here is an outline past what an outline record holds
    if (!COMPOSEVAR(temp, *nodes, int32_t(g) + 1, 0, 9999, 1, &w.tuple)) {
      GFSSAVESTOP = DRAWNOUTLIMITREASON(g, "an outline of the instance");
      return false;
    }
  } else if (INTERPOLATESEAM) {
    INTERPOLATESEAM(*nodes, 0, g, w.tuple);
  }
  NODESUNIT::ADDALLCONTROLSN(*nodes);
  nodes->NumComponents = 0;
  nodes->Bounds = NODESUNIT::BOUNDS_GLYPHN(*nodes);
  // Without HVAR a shaper places and advances a composite whose component lends it its metrics
  // by the component's phantom points at the instance.
  if (composite && lent && !w.hvar) {
    int16_t origin = 0, advance = 0;
    if (phantomMetrics(w, g, origin, advance)) {
      nodes->OriginX = origin;
      nodes->AdvanceX = advance;
    }
  }

  const std::vector<uint8_t> entry = storeEntry(g);
  const uint32_t L = entry.empty() ? 0 : std::min<uint32_t>(GLYPHDATA[g].instructionLength(), uint32_t(entry.size() - 1));
  TGLYPHDATA out = GLYPHDATA[g];
  out.setDecodedMark(-1);
  // the glyph's first code, as every glyph record names it
  const uint32_t code = GETGUCODEEX(g);
  out.setCodeHigh(uint16_t(code >> 16));
  out.setCodeLow(uint16_t(code & 0xFFFF));
  char* buf = nullptr;
  size_t size = 0;
  std::FILE* mem = open_memstream(&buf, &size);
  if (!mem) return false;
  const uint32_t written = WRITENODES2FILE(mem, *nodes, out);
  std::fclose(mem);
  std::unique_ptr<char, decltype(&std::free)> hold(buf, &std::free);
  if (written == 0 && !(nodes->NumContours == 0 && size == 0)) return false;
  out.setInstructionLength(uint16_t(L));
  out.setStoreLength(out.storeLength() + L);
  std::vector<uint8_t> stored{ENTRY_TRUETYPE};
  if (L > 0) stored.insert(stored.end(), entry.begin() + 1, entry.begin() + 1 + L);
  stored.insert(stored.end(), buf, buf + size);
  int32_t advance = nodes->AdvanceX - nodes->OriginX;
  // With HVAR a shaper gives a composite its own hmtx advance and its own delta, whatever
  // component lends it its metrics: the advance it was opened with gives way to its own.
  if (composite && w.hvar && size_t(g) + 1 < w.ownMetrics.size())
    advance += int32_t(w.ownMetrics[g + 1].advance()) - opened;
  if (g < w.hvarDeltas.size() && size_t(g) + 1 < w.ownMetrics.size())
    advance = std::clamp<int32_t>(int32_t(w.ownMetrics[g + 1].advance()) + w.hvarDeltas[g], 0, 0xFFFF);
  const int16_t lsb = int16_t(out.xMin() - nodes->OriginX);
  out.setReserved(GLYPHRECORDCHECK(out, stored.data(), uint32_t(stored.size()), lsb, uint16_t(advance)));
  w.f.append(out.raw.data(), out.raw.size());
  w.f.append(stored);
  putMetric(w.f, lsb, uint16_t(advance));
  if (w.vertical) noteVertical(w, g, defaultTop, *nodes, out);
  ++w.records;
  return true;
}

// A colour chunk: while the colour subsystem writes the table, it says whether the font has
// data for it and whether the opened font's table is still right as it came (then copied);
// otherwise the table is carried as the opened font had it.
bool colourChunk(TWriteState& w, const char (&tag)[5], std::span<const uint8_t> src) {
  const TTABLEHOOK& h = TABLEHOOK(TAG(tag));
  if (!h.installed()) return GCOPYTABLE(w.f, w.dir, TAG(tag), src);
  const bool colourFont = (METRICS.COLOURFLAGS & ZELK3H::COLOURFLAG_FONT) != 0;
  if (!colourFont || !h.WANTED()) return true;
  if (h.KEEP && h.KEEP() && w.dir.find(TAG(tag)) >= 0 && GCOPYTABLE(w.f, w.dir, TAG(tag), src)) return true;
  const size_t start = w.f.size();
  if (h.WRITE(w.f, NUMGLYPHS) == 0) return false;
  produced(w.dir, w.f, TAG(tag), start);
  return true;
}

// The variation data: the whole model in the "VYKv" chunk, and the opened font's variation
// tables that are still right as they came, so that a font saved from this file copies them.
bool variationChunks(TWriteState& w, std::span<const uint8_t> src) {
  const auto& write = COLOURVARHOOKS().WRITEVARSDATA;
  // A font without variation data needs no chunk: reading a file without one leaves the model empty.
  if (!write || METRICS.VARSTATE != 3) return true;
  for (const char* t : {"avar", "fvar", "gvar", "STAT", "MVAR"}) {
    const TTABLETYPE tag{t[0], t[1], t[2], t[3]};
    const TTABLEHOOK& h = TABLEHOOK(tag);
    if (!h.installed() || UNMODELLEDTABLE(tag) || w.dir.find(tag) < 0) continue;
    if (h.KEEP && h.KEEP() && !GCOPYTABLE(w.f, w.dir, tag, src)) return false;
  }
  const size_t start = w.f.size();
  write(w.f, NUMGLYPHS);
  produced(w.dir, w.f, TAG("VYKv"), start);
  return true;
}

// The opened font's table `tag` as the source directory lists it; empty when it has none or
// the record lies outside the work copy.
std::vector<uint8_t> sourceTable(const TGCHUNKS& dir, const TTABLETYPE& tag, std::span<const uint8_t> src) {
  const int32_t i = dir.find(tag);
  if (i < 0 || dir.carried[size_t(i)]) return {};
  const uint64_t off = dir.records[size_t(i)].offset(), len = dir.records[size_t(i)].length();
  if (off > src.size() || len > src.size() - off) return {};
  return std::vector<uint8_t>(src.begin() + std::ptrdiff_t(off), src.begin() + std::ptrdiff_t(off + len));
}

// An instance file holds the layout tables at the instance (see INSTANCELAYOUTTABLES).
TINSTANCELAYOUT instanceLayout(const TWriteState& w, std::span<const uint8_t> src) {
  if (!w.instance || w.instanceNo == 0) return {};
  return INSTANCELAYOUTTABLES(w.tuple, sourceTable(w.dir, TAG("GDEF"), src), sourceTable(w.dir, TAG("GPOS"), src),
                              sourceTable(w.dir, TAG("GSUB"), src));
}

// Appends a chunk the writer made.
void producedChunk(TWriteState& w, const char (&tag)[5], const std::vector<uint8_t>& bytes) {
  const size_t start = w.f.size();
  w.f.append(bytes.data(), bytes.size());
  produced(w.dir, w.f, TAG(tag), start);
}

// HVAR and VVAR made anew for a file of a font with variations whose masters' advances changed
// (see the font writer's choice of tables): while the glyphs keep their numbers and count, from the opened font's
// tables and the masters; otherwise, or where they cannot be made, left out. Either way the
// opened font's tables are not copied on.
void metricVariationsAnew(TWriteState& w, std::span<const uint8_t> src, bool removed, bool horizontal) {
  const TTABLETYPE tag = horizontal ? TAG("HVAR") : TAG("VVAR");
  const int32_t i = w.dir.find(tag);
  if (i < 0 || w.dir.carried[size_t(i)]) return;
  const auto& rebuild = horizontal ? REBUILDHVAR : REBUILDVVAR;
  std::vector<uint8_t> made;
  if (!removed && rebuild && NUMGLYPHS == ORIGINALGLYPHCOUNT()) {
    const std::vector<uint8_t> table = sourceTable(w.dir, tag, src);
    if (!table.empty()) made = rebuild(table, uint16_t(NUMGLYPHS));
  }
  if (made.empty()) {
    w.dir.records[size_t(i)].setTag(TAG("XXXX"));
    return;
  }
  const size_t start = w.f.size();
  w.f.append(made.data(), made.size());
  produced(w.dir, w.f, tag, start);
}

// An instance file's control values: the opened font's with cvar's deltas at the instance, or as
// they came when the font has no cvar (or it cannot be read).
bool instanceCvt(TWriteState& w, std::span<const uint8_t> src) {
  const auto& apply = GINSTANCEHOOKS().INSTANCECVT;
  std::vector<uint8_t> cvt = sourceTable(w.dir, TAG("cvt "), src);
  const std::vector<uint8_t> cvar = sourceTable(w.dir, TAG("cvar"), src);
  if (w.instanceNo > 0 && apply && !cvt.empty() && !cvar.empty() && apply(w.tuple, cvar, cvt)) {
    producedChunk(w, "cvt ", cvt);
    return true;
  }
  return GCOPYTABLE(w.f, w.dir, TAG("cvt "), src);
}

// An instance file's vhea and vmtx, made for the glyphs at the instance; false when the font has
// none to make (they are then copied as they came).
bool verticalChunks(TWriteState& w, std::span<const uint8_t> src) {
  if (!w.vertical || w.vInstance.size() != size_t(NUMGLYPHS)) return false;
  uint16_t longMetrics = 0;
  const std::vector<uint8_t> vmtx = BUILDVMTX(w.vInstance, longMetrics);
  const auto& mvar = GINSTANCEHOOKS().INSTANCEMVAR;
  const std::vector<uint8_t> vhea =
      BUILDVHEA(sourceTable(w.dir, TAG("vhea"), src), w.vInstance, w.vExtents, longMetrics,
                [&](const char (&tag)[5]) { return mvar ? mvar(w.tuple, tag) : 0; });
  if (vhea.empty()) return false;
  producedChunk(w, "vhea", vhea);
  producedChunk(w, "vmtx", vmtx);
  return true;
}

// The whole-font part after the glyph records.
bool writeFontData(TWriteState& w) {
  TGHEAD& h = w.head;
  h.POSTSCRIPT = NODESUNIT::FPOSTSCRIPT;
  h.SOURCEGLYPHS = SOURCEGLYPHCOUNT;

  h.METRICSOFFSET = uint32_t(w.f.size());
  h.METRICSLENGTH = uint32_t(ZELK3H::METRICS_SIZE);
  ZELK3H::TMETRICS m = METRICS;
  const auto& hooks = GINSTANCEHOOKS();
  if (w.instance && hooks.INTERPOLATE_METRICS && hooks.INTERPOLATE_METRICS(w.tuple, m)) m.VARSTATE = 0;
  if (w.instance && w.instanceNo > 0 && hooks.INSTANCESTYLE) hooks.INSTANCESTYLE(w.instanceNo, m);
  const auto mbytes = ZELK3H::serialiseMetrics(m);
  w.f.append(mbytes.data(), mbytes.size());

  h.CMAPOFFSET = uint32_t(w.f.size());
  const CMAPEX::TCMAP2& cm = CMAPEX::CMAP2;
  h.CMAPSEGMENTS = cm.Count;
  for (const auto* a : {&cm.StartCode, &cm.EndCode, &cm.StartGlyph})
    for (uint32_t s = 1; s <= cm.Count; ++s) w.f.u16le((*a)[s]);

  const size_t nameStart = w.f.size();
  const std::optional<uint16_t> names = writeNameRecords(w.f, w.instanceNo);
  if (!names) return false;
  produced(w.dir, w.f, TAG("name"), nameStart);
  h.NAMECOUNT = *names;

  const std::span<const uint8_t> src = SOURCENUMTABLES() > 0 && READWORKBYTES(SOURCEFILE) ? WORKBYTES() : std::span<const uint8_t>();
  auto copy = [&](const char (&tag)[5]) { return GCOPYTABLE(w.f, w.dir, TAG(tag), src); };
  // Once glyphs the font came with were removed, the tables that number glyphs are carried as a
  // save would write them now, so that the font reopened from this file (whose header gives the
  // count it has now) saves as this one does: the character map rebuilt, and the tables a save
  // leaves out (the layout tables, kern, hdmx, tables the program does not model) left out.
  const bool removed = !w.instance && GFSTABLESASSAVED();
  if (removed)
    for (const TTABLETYPE& t : TABLESLEFTOUTAFTERREMOVAL())
      for (size_t i = 0; i < w.dir.records.size(); ++i)
        if (!w.dir.carried[i] && w.dir.records[i].tag() == t) w.dir.records[i].setTag(TAG("XXXX"));
  const bool kernRaw = (METRICS.KERNSTATE & ZELK3H::INC_KERNNOTLOADED) != 0;

  bool ok = w.instance ? instanceCvt(w, src) : copy("cvt ");
  if (!w.instance) ok = ok && copy("cvar");
  ok = ok && copy("EBDT") && copy("EBLC") && copy("EBSC") && copy("fpgm");
  GGASPTABLE(w.f, w.dir);
  // HVAR and VVAR while the advance variations they describe still hold; made anew from the
  // masters as a save makes them once those changed, or else left out, so that the font opened
  // from this file saves as a font saved now does.
  const bool metricVars = !METRICVARIATIONSKEPT || METRICVARIATIONSKEPT();
  const bool metricVarsAnew = !w.instance && !metricVars && METRICS.VARSTATE == 3;
  if (metricVarsAnew) metricVariationsAnew(w, src, removed, true);
  if (!w.instance && metricVars) ok = ok && copy("HVAR");
  ok = ok && colourChunk(w, "COLR", src) && colourChunk(w, "CPAL", src);
  if (kernRaw) ok = ok && copy("kern");
  else GKERNTABLE(w.f, w.dir);
  ok = ok && copy("LTSH") && copy("prep") && copy("PCLT") && copy("VDMX");
  if (!w.instance || !verticalChunks(w, src)) {
    // Once glyphs were removed the vertical metrics are those of the glyphs kept, as a save writes
    // them; else as the opened font had them.
    if (const std::vector<uint8_t> vmtx = VMTXAFTERREMOVAL(); !vmtx.empty() && w.dir.find(TAG("vhea")) >= 0) {
      size_t start = w.f.size();
      std::array<uint8_t, 36> vhea{};
      std::memcpy(vhea.data(), VHEATABLE.data(), 36);
      zelk::putBE16(vhea.data() + 34, VMTXLONGMETRICS());
      w.f.append(vhea.data(), vhea.size());
      produced(w.dir, w.f, TAG("vhea"), start);
      start = w.f.size();
      w.f.append(vmtx);
      produced(w.dir, w.f, TAG("vmtx"), start);
    }
    ok = ok && copy("vhea") && copy("vmtx");
  }
  // The OS/2 table rides along for its version and the fields of versions 4 and 5.
  ok = ok && copy("OS/2");
  // The character map rides along for the subtables the program keeps as they came (variation
  // sequences, the Macintosh bytes).
  if (removed) producedChunk(w, "cmap", CMAPTABLE());
  else ok = ok && copy("cmap");
  if (!w.instance && metricVars) ok = ok && copy("VVAR");
  if (metricVarsAnew) metricVariationsAnew(w, src, removed, false);
  GHINTTABLE(w.f, w.dir);
  GPOSTTABLE(w.f, w.dir);
  GOTTABLE(w.f, w.dir);
  GCMAPEXTABLE(w.f, w.dir);
  GGUIDESTABLE(w.f, w.dir);
  GROUPSTABLE(w.f, w.dir);
  ok = ok && copy("VYKg") && copy("VYKh");
  if (!w.instance) ok = ok && variationChunks(w, src);
  const TINSTANCELAYOUT layout = instanceLayout(w, src);
  // The vertical origins at the instance, while VVAR moves them.
  const std::vector<uint8_t> vorg =
      w.instance && !w.vvarOrigins.empty() ? INSTANCEVORG(sourceTable(w.dir, TAG("VORG"), src), w.vvarOrigins)
                                           : std::vector<uint8_t>();
  for (const char* t : {"BASE", "GDEF", "GPOS", "GSUB", "JSTF", "DSIG", "CFF ", "VORG"}) {
    const TTABLETYPE tag{t[0], t[1], t[2], t[3]};
    const std::vector<uint8_t>* resolved = tag == TAG("GDEF")   ? &layout.gdef
                                           : tag == TAG("GPOS") ? &layout.gpos
                                           : tag == TAG("GSUB") ? &layout.gsub
                                           : tag == TAG("VORG") ? &vorg
                                                                : nullptr;
    if (!resolved || resolved->empty()) {
      ok = ok && GCOPYTABLE(w.f, w.dir, tag, src);
      continue;
    }
    const size_t start = w.f.size();
    w.f.append(resolved->data(), resolved->size());
    produced(w.dir, w.f, tag, start);
  }
  ok = ok && colourChunk(w, "sbix", src) && colourChunk(w, "SVG ", src);
  // Then every other table a save copies from the opened font (hdmx, FFTM and the like), so that
  // the font reopened from this file saves with them too.
  return ok && GCOPYOTHERS(w.f, w.dir, src, w.instance);
}

// An instance file of a font with vhea and vmtx: the glyphs' metrics as the opened font gives them
// (the glyphs past its vmtx as the font writer gives them: the last advance, and a top side
// bearing from the font's ascent), and VVAR's deltas at the instance while it still holds.
void prepareVertical(TWriteState& w) {
  const std::span<const uint8_t> src =
      SOURCENUMTABLES() > 0 && READWORKBYTES(SOURCEFILE) ? WORKBYTES() : std::span<const uint8_t>();
  const std::vector<uint8_t> vhea = sourceTable(w.dir, TAG("vhea"), src);
  if (vhea.size() < 36) return;
  w.vDefault = READVMETRICS(sourceTable(w.dir, TAG("vmtx"), src), zelk::getBE16(vhea.data() + 34), NUMGLYPHS);
  if (w.vDefault.empty()) return;
  for (uint32_t g = uint32_t(w.vDefault.size()); g < NUMGLYPHS; ++g)
    w.vDefault.push_back({w.vDefault.back().advance, int32_t(METRICS.usWinAscent) - GLYPHDATA[g].yMax()});
  w.vertical = true;
  const auto& deltas = GINSTANCEHOOKS().INSTANCEMETRICDELTAS;
  const std::vector<uint8_t> vvar = sourceTable(w.dir, TAG("VVAR"), src);
  if (vvar.empty() || !deltas || NUMGLYPHS != ORIGINALGLYPHCOUNT() || (METRICVARIATIONSKEPT && !METRICVARIATIONSKEPT()))
    return;
  if (!deltas(w.tuple, vvar, 0, NUMGLYPHS, w.vvarAdvances)) w.vvarAdvances.clear();
  if (!deltas(w.tuple, vvar, 1, NUMGLYPHS, w.vvarTsbs)) w.vvarTsbs.clear();
  if (w.dir.find(TAG("VORG")) >= 0 && !deltas(w.tuple, vvar, 3, NUMGLYPHS, w.vvarOrigins)) w.vvarOrigins.clear();
}

bool saveGlyphSel(const std::string& fileName, uint16_t first, uint16_t last, bool whole) {
  // the masters of composites that follow the glyph lending them their metrics go back as they
  // were once the file is written, however the writing ends
  struct TLentMastersBack {
    ~TLentMastersBack() {
      if (LENDMASTERSBACK) LENDMASTERSBACK();
    }
  } lentMastersBack;
  TWriteState w;
  w.partial = !whole;
  const bool groupMode = !whole && last == 0;
  w.instance = whole && first > 0 && last == 0;

  METRICS.MONOWIDTH = MONOSPACE;
  w.head = TGHEAD::make(w.partial);

  // The glyphs to write.
  std::vector<uint16_t> glyphs;
  if (groupMode) {
    if (first < 1 || first > GROUPS::NUMGROUPS) return false;
    GROUPS::GROUPLIST[first].built = 0;
    const int32_t n = GETGLYPHSFORGROUP(first, false);
    if (n <= 0) return false;
    for (int32_t k = 0; k < n; ++k) glyphs.push_back(GROUPS::GROUP_GETVALIDGLYPH(first, k));
  } else {
    int32_t a = first, b = last;
    if (w.instance) {
      const auto& hooks = GINSTANCEHOOKS();
      const uint16_t count = hooks.VAR_NUM_INSTANCES ? hooks.VAR_NUM_INSTANCES() : 0;
      w.instanceNo = std::min<uint16_t>(first, count);
      if (w.instanceNo > 0 && hooks.INSTANCETUPLE) hooks.INSTANCETUPLE(w.instanceNo, w.tuple);
      a = 0;
      b = int32_t(NUMGLYPHS) - 1;
    }
    b = std::min<int32_t>(b, int32_t(NUMGLYPHS) - 1);
    for (int32_t g = a; g <= b; ++g) glyphs.push_back(uint16_t(g));
  }

  w.dir = TGCHUNKS::fromSource();
  w.f.zeros(GFIRSTRECORDNOW);

  // The automatic values depend on the whole font only: computed once for all glyphs.
  if (whole) DOAUTOS(false, false);
  const bool decompose = w.instance && NODESUNIT::FPOSTSCRIPT == 0;
  // An instance draws its composites out: one that passes what a composite glyph can have stops it,
  // naming it as a save does. The components a TrueType save leaves out (one closing a loop of
  // composites, one past the last glyph) stay out of the outlines drawn.
  std::optional<CutComponentsOut> cutsOut;
  if (decompose) {
    if (std::string why = FLATLIMITREASON(); !why.empty()) {
      GFSSAVESTOP = std::move(why);
      return false;
    }
    cutsOut.emplace();
  }
  // The export leaves every glyph's metrics as it found them, whatever opening the composites
  // handed them.
  struct TMetricsBack {
    std::vector<THMETRIC>& own;
    ~TMetricsBack() { std::copy(own.begin(), own.end(), HMTXW().begin()); }
  };
  std::optional<TMetricsBack> metricsBack;
  if (decompose) {
    w.ownMetrics.assign(HMTX.begin(), HMTX.begin() + std::min<size_t>(size_t(NUMGLYPHS) + 1, HMTX.size()));
    w.hvar = w.dir.find(TAG("HVAR")) >= 0;
    metricsBack.emplace(TMetricsBack{w.ownMetrics});
    const auto& advances = GINSTANCEHOOKS().INSTANCEMETRICDELTAS;
    // HVAR holds while the masters' advances and the glyph set are as the font came.
    if (w.hvar && w.instanceNo > 0 && advances && NUMGLYPHS == ORIGINALGLYPHCOUNT() &&
        (!METRICVARIATIONSKEPT || METRICVARIATIONSKEPT())) {
      const std::span<const uint8_t> src =
          SOURCENUMTABLES() > 0 && READWORKBYTES(SOURCEFILE) ? WORKBYTES() : std::span<const uint8_t>();
      const std::vector<uint8_t> hvar = sourceTable(w.dir, TAG("HVAR"), src);
      if (hvar.empty() || !advances(w.tuple, hvar, 0, NUMGLYPHS, w.hvarDeltas)) w.hvarDeltas.clear();
    }
    if (w.instanceNo > 0) prepareVertical(w);
  }
  PROG = 0;
  for (size_t k = 0; k < glyphs.size(); ++k) {
    try {
      PROGRESSSTEP(int64_t(k) + 1, int64_t(glyphs.size()));
    } catch (...) {
    }
    if (decompose) {
      if (!writeInstanceGlyph(w, glyphs[k])) return false;
    } else {
      writeStoredGlyph(w, glyphs[k]);
    }
  }
  w.head.NUMRECORDS = uint16_t(w.records);

  if (whole && !writeFontData(w)) return false;
  // A partial file carries the font's metrics record too, so that its glyphs can be brought to
  // the em of the font they are added to (readers of earlier versions pass it by).
  if (!whole) {
    w.head.METRICSOFFSET = uint32_t(w.f.size());
    w.head.METRICSLENGTH = uint32_t(ZELK3H::METRICS_SIZE);
    const auto mbytes = ZELK3H::serialiseMetrics(METRICS);
    w.f.append(mbytes.data(), mbytes.size());
  }
  if (!w.dir.toHeader(w.head)) return false;
  serialiseGHead(w.head, w.f.buffer().data());
  PUTGSUMS(w.f.buffer());
  if (!zelk::writeFileAtomic(fileName, w.f.buffer().data(), w.f.size())) return false;
  if (cutsOut) LASTCOMPONENTCUTS = cutsOut->cuts();
  return true;
}

}  // namespace

std::string GFSSAVESTOP;

std::string GFSSAVEFAILURETEXT(const std::string& name) {
  const zelk::TWriteFault& fault = zelk::lastWriteFault();
  if (fault.step != zelk::TWriteFault::NONE) return WRITEFAILURETEXT(fault, name);
  if (!GFSSAVESTOP.empty()) return "Could not save file: " + GFSSAVESTOP + ".\n" + name;
  return "Could not save file";
}

bool GFSTABLESASSAVED() { return !GLYPHINDEXESKEPT() && !SOURCETABLECOPY(TAG("cmap")).empty(); }

std::string GFSLOSTTABLESNOTICE() { return GFSTABLESASSAVED() ? LOSTTABLESNOTICE() : std::string(); }

bool SAVEGLYPHSEL(const std::string& fileName, uint16_t first, uint16_t last, bool whole) {
  GFSSAVESTOP.clear();
  LASTCOMPONENTCUTS.clear();
  LASTLENDERSLEFT.clear();
  LASTLENDERSLACKING.clear();
  try {
    return saveGlyphSel(fileName, first, last, whole);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace TTHMOD
