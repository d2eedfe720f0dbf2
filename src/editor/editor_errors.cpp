// The validation marks of the edit panel.
#include "editor/editor_errors.h"

#include "app/zelk3_status.h"
#include "geometry/ui/thvalidate.h"
#include "geometry/validate.h"
#include "model/diabase_parse.h"

namespace PANELMAIN {

using namespace QZDRAW;

namespace {

// The kind of the entry a display item shows (0 when the entry is gone).
int entryKind(int e) {
  // Entries count from 1. The 0 for a missing entry lies below 100, so such an item is drawn in
  // the error style and not as a warning.
  const VALIDATE::TGlyphErrorRecord& r = VALIDATE::THISERROR;
  return e >= 1 && e <= r.count ? r.entries[e].kind : 0;
}

// Meant for items of a single point: it reads just the first one. ContourTag holds the number of
// the entry the item belongs to.
void markItem(HDC dc, int item) {
  const NODESUNIT::TNODES& d = VALIDATE::ERRNODES;
  const int e = d.ContourTag[item];
  const NODESUNIT::TPOINT& p = d.Points[d.ContourStart[item]];
  VALIDATEGUI::MARK_POINT(dc, static_cast<int16_t>(ZELK3::XMETRIC(p.x)), static_cast<int16_t>(ZELK3::YMETRIC(p.y)),
                          entryKind(e) < 100, e == VALIDATEGUI::ERRORSELECT);
}

}  // namespace

void DRAWERRORS(HDC dc) {
  const NODESUNIT::TNODES& d = VALIDATE::ERRNODES;
  const int n = d.NumContours;
  if (n == 0) return;
  if (VALIDATEGUI::ERRORHIGHLIGHT) {
    // Runs downwards, so item 1 is painted last and lies on top of later items where they overlap.
    for (int i = n; i >= 1; --i)
      if (d.ContourCount[i] == 1) markItem(dc, i);
    // Needs no test of the count, since DRAWERRORCONTOUR skips items of one point.
    for (int i = n; i >= 1; --i) DRAWERRORCONTOUR(dc, static_cast<uint16_t>(i), DIABASE::AAON != 0, VALIDATEGUI::ERRORSELECT);
  }
  // Draws the selected entry again on top of the others; with highlighting off this is the only
  // drawing done. The loop does not stop at the first match because several items can carry the
  // same entry number.
  if (VALIDATEGUI::ERRORSELECT != 0) {
    for (int i = 1; i <= n; ++i) {
      if (d.ContourTag[i] != VALIDATEGUI::ERRORSELECT) continue;
      if (d.ContourCount[i] == 1)
        markItem(dc, i);
      else
        DRAWERRORCONTOUR(dc, static_cast<uint16_t>(i), DIABASE::AAON != 0, VALIDATEGUI::ERRORSELECT);
    }
  }
}

void DRAWERRORCONTOUR(HDC dc, uint16_t item, bool antialias, int32_t selected) {
  const NODESUNIT::TNODES& d = VALIDATE::ERRNODES;
  if (item < 1 || item > d.NumContours) return;
  const int count = d.ContourCount[item];
  if (count <= 1) return;
  const int e = d.ContourTag[item];
  const bool warning = entryKind(e) > 99;
  const TQTCOLOR colour = e == selected ? (warning ? QTWARNCOLOURH : QTERRORCOLOURH) : (warning ? QTWARNCOLOUR : QTERRORCOLOUR);
  QT_ANTIALIAS(dc, antialias ? 1 : 0);
  QT_SETPEN(dc, colour);
  QT_SETPENWIDTH(dc, 10);
  const int s = d.ContourStart[item];
  // A run of 3 points gives 2 curves, with no stroke from the last point back to the first.
  // Handles are offsets from their points: x 100 with a Control2 x of 20 puts the curve's first
  // control at 120.
  for (int i = 1; i < count; ++i) {
    const int a = s + i - 1, b = a + 1;
    auto X = [](int32_t v) { return static_cast<int16_t>(ZELK3::XMETRIC(v)); };
    auto Y = [](int32_t v) { return static_cast<int16_t>(ZELK3::YMETRIC(v)); };
    QT_DRAWPOLYBEZIER(dc, X(d.Points[a].x), Y(d.Points[a].y), X(d.Points[a].x + d.Control2[a].x),
                      Y(d.Points[a].y + d.Control2[a].y), X(d.Points[b].x + d.Control1[b].x),
                      Y(d.Points[b].y + d.Control1[b].y), X(d.Points[b].x), Y(d.Points[b].y), true, true,
                      false);
  }
  // Later drawing on the same dc starts with a thin pen again; colour and antialiasing stay as set
  // here.
  QT_SETPENWIDTH(dc, 1);
}

}  // namespace PANELMAIN
