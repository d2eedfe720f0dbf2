// The variation table readers on arbitrary bytes: the input is handed whole to the avar, MVAR,
// fvar and gvar readers in the font loader's order (each reads from the input's start); then
// shared tuples are named and linked, and the first glyphs with masters are interpolated on a
// small outline at a location taken from the input. Whatever was taken is written again (fvar,
// avar, MVAR, gvar and the glyph data file chunk), the written gvar must read back with no glyph
// damaged, the glyphs the reader named as damaged must have no masters, and the input is handed to
// the chunk reader too. Nothing may crash or read past a buffer.
//
// Seed corpus: the variation tables of the shared test fonts, one table a file, e.g.
//   /usr/bin/python3 -c "from fontTools.ttLib import TTFont; import sys
//   for p in sys.argv[1:]:
//       f = TTFont(p)
//       for t in ('avar', 'MVAR', 'fvar', 'gvar'):
//           if t in f: open('corpus/' + p.split('/')[-1] + '.' + t, 'wb').write(f.reader[t])" \
//     tests/fonts/var-2axes.ttf tests/fonts/Inter-roman.var.ttf
//   nice -n 19 ./build-fuzz/fuzz/fuzz_varread -max_len=65536 -max_total_time=600 corpus/
// (Inter's 237 KB gvar is a fine seed for a short run, but large inputs slow the search down.)
#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/nodesunit_record.h"
#include "model/zelk3h_records.h"
#include "variation/interpolate.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_gvar.h"
#include "variation/varimod_model.h"
#include "variation/varimod_chunk.h"
#include "variation/varimod_tables.h"
#include "variation/varimod_write.h"

namespace {

// A closed square of four real nodes with a quadratic control after two of them.
std::unique_ptr<NODESUNIT::TNODES> square() {
  auto n = NODESUNIT::newNodes();
  const NODESUNIT::TPOINT pts[] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}};
  n->NumContours = 1;
  n->ContourStart[1] = 1;
  n->ContourCount[1] = 5;
  n->NumPoints = 5;
  for (int i = 1; i <= 5; ++i) {
    n->Points[i] = pts[i - 1];
    n->QControl[i] = pts[i - 1];
    n->PointFlags[i] = NODESUNIT::PF_ONCURVE | (i % 2 ? NODESUNIT::PF_CURVE : 0);
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace VARIMOD;
  static const auto outline = square();
  static auto work = square();
  CLEAR_VARS();
  // Glyph point counts as a glyph reader would leave them (the square's 6 points among them).
  for (uint16_t g = 0; g < 3000; ++g) SETGLYPHVAR(g, g % 7 == 0 ? 6 : uint16_t(250 - g % 5), g % 11 == 5);

  zelk::ByteReader avar(data, size), mvar(data, size), fvar(data, size), gvar(data, size);
  READAVAR(avar);
  READMVAR(mvar);
  READFVAR(fvar);
  // The gvar reader wants fvar's axis count; take the table's own so that it gets past the check.
  if (size >= 6) {
    const uint16_t axes = zelk::getBE16(data + 4);
    if (axes <= MAXAXES) VAR_NUM_AXIS_RECORDS = axes;
  }
  if (READGVAR(gvar, 3000)) {
    // A glyph named as damaged is named once, in glyph order, and keeps no masters.
    for (size_t k = 0; k < GVARDAMAGED.size(); ++k) {
      const uint16_t g = GVARDAMAGED[k].glyph;
      if (g >= VAR_GLYPHCOUNT || GLYPHHASMASTER(g) || GVARDAMAGED[k].what.empty()) __builtin_trap();
      if (k > 0 && GVARDAMAGED[k - 1].glyph >= g) __builtin_trap();
    }
    CHECKFORSHAREDINSTANCES();
  }

  Ttuples location{};
  for (size_t i = 0; i < 4 && 2 * i + 1 < size; ++i) location[i] = int16_t(zelk::getBE16(data + size - 2 - 2 * i));
  ZELK3H::TMETRICS metrics{};
  INTERPOLATE::INTERPOLATE_METRICS(metrics, location);
  int done = 0;
  for (uint16_t g = 0; g < VAR_GLYPHCOUNT && done < 8; ++g) {
    if (!GLYPHHASMASTER(g)) continue;
    ++done;
    // Only the square's entries and counts are put back (the record is 570 KB).
    work->NumContours = outline->NumContours;
    work->NumPoints = outline->NumPoints;
    work->ContourStart[1] = outline->ContourStart[1];
    work->ContourCount[1] = outline->ContourCount[1];
    for (int i = 1; i <= 6; ++i) {
      work->Points[i] = outline->Points[i];
      work->QControl[i] = outline->QControl[i];
      work->PointFlags[i] = outline->PointFlags[i];
    }
    work->OriginX = work->AdvanceX = 0;
    work->NumComponents = GLYPHVAR()[g].CompositeFlag ? 1 : 0;
    INTERPOLATE::INTERPOLATE_TUPLE(*work, 0, g, location);
    INTERPOLATE::INTERPOLATE_COORDSET(*work, 1, g);
    INTERPOLATE::SAVE_DELTAS(*outline, *work, 1, g);
  }

  zelk::ByteWriter out, table;
  WRITEFVAR(out);
  WRITEAVAR(out);
  WRITEMVAR(out);
  WRITEVARSDATA(out, 3000);
  WRITEGVAR(table, 3000);
  zelk::ByteReader back(table.buffer().data(), table.size());
  // gvar is written only for a font with axes (a table without axes is refused).
  if (VAR_NUM_AXIS_RECORDS > 0 && (!READGVAR(back, 3000) || !GVARDAMAGED.empty())) __builtin_trap();
  zelk::ByteReader chunk(data, size);
  if (auto commit = READVARSDATA(chunk, 3000)) commit();
  return 0;
}
