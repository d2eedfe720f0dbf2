/*
 * Joins the pieces of two contours cut at their crossings, or of one contour cut where it crosses
 * itself, into loops. Each crossing holds the pieces that arrive at it and leave it in two modes,
 * one for each side. A walk appends an arriving piece, swaps the mode, and follows the leaving
 * piece of that mode to the crossing where it arrives in turn. The arriving and leaving pieces
 * have to be set before a walk starts. Collecting all loops empties the pieces it uses, while
 * forming a single loop leaves them in place.
 */
#include "geometry/j_tracker.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace J_TRACKER {

using namespace J_INTERSECTIONS;
using namespace J_POLYBEZIER;

namespace {

bool validIndex(const JTracker& t, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < t.Crossings->size();
}

// Serial 0 is what a default-built piece has, so a slot that was never filled fails here just as
// an emptied one does.
bool usable(const Jpolybezier& p) { return p.Count > 0 && p.Serial != 0; }

// Every crossing has two arriving pieces, so a walk without repeats takes at most twice their
// number. With 3 crossings the limit is 7, one above the 6 pieces there can be, which ends a walk
// that never meets its start again.
int32_t limitOf(const JTracker& t) { return 2 * static_cast<int32_t>(t.Crossings->size()) + 1; }

}  // namespace

// Makes all the slots at once, because the tracking calls fill existing slots and ignore an index
// outside them. A negative n gives an empty list.
JTracker JTRACKER_CREATE(int32_t n) {
  JTracker t;
  t.Crossings->assign(static_cast<size_t>(n > 0 ? n : 0), JINTERSECTIONS_CREATE());
  return t;
}

void JTRACKER_TRACKIN(JTracker& t, int32_t index, const Jpolybezier& piece, int32_t mode) {
  if (validIndex(t, index)) JINTERSECTIONS_SETIN((*t.Crossings)[index], piece, mode);
}

void JTRACKER_TRACKOUT(JTracker& t, int32_t index, const Jpolybezier& piece, int32_t mode) {
  if (validIndex(t, index)) JINTERSECTIONS_SETOUT((*t.Crossings)[index], piece, mode);
}

// Only Count is cleared. The serial stays, so lookups keyed by serial remain valid after a piece
// is used.
void JTRACKER_BLANK(JTracker& t, int32_t mode, int32_t index) {
  if (!validIndex(t, index)) return;
  Jintersections& x = (*t.Crossings)[index];
  (mode == 1 ? x.In1 : x.In2).Count = 0;
}

void JTRACKER_BLANKSINGLE(JTracker& t, int32_t mode, int32_t index) {
  if (!validIndex(t, index)) return;
  JTRACKER_BLANK(t, mode, index);
  const Jintersections& x = (*t.Crossings)[index];
  const double v = mode == 1 ? x.T1 : x.T2;
  // One self-crossing can be listed twice with its parameters exchanged. Blanking mode 1 at T1 =
  // 1.5 therefore also empties In2 of the first crossing whose T2 is 1.5. The comparison is exact,
  // so both entries must carry the identical double.
  for (Jintersections& y : *t.Crossings) {
    if ((mode == 1 ? y.T2 : y.T1) == v) {
      (mode == 1 ? y.In2 : y.In1).Count = 0;
      break;
    }
  }
}

Jintersections JTRACKER_GETFIRST(const JTracker& t, int32_t mode, int32_t& index) {
  const auto& xs = *t.Crossings;
  for (size_t i = 0; i < xs.size(); ++i) {
    const Jpolybezier& in = JINTERSECTIONS_GETINMODE(xs[i], mode);
    // The whole parts of the two parameters must differ: 2.25 with 2.75 is passed over, 2.75 with
    // 3.25 is accepted.
    if (JPOLYBEZIER_INCLUDESFIRST(in) && usable(in) && std::trunc(xs[i].T1) != std::trunc(xs[i].T2)) {
      index = static_cast<int32_t>(i);
      return xs[i];
    }
  }
  // Without a match the caller still gets the first crossing, or a newly created one when the list
  // is empty.
  index = 0;
  return xs.empty() ? JINTERSECTIONS_CREATE() : xs[0];
}

bool JTRACKER_GETNEXT(JTracker& t, int32_t& index) {
  const auto& xs = *t.Crossings;
  // Mode 2 is searched through the whole list before mode 1. When nothing is left, Current, Mode
  // and index keep their values.
  for (int32_t mode : {2, 1}) {
    for (size_t i = 0; i < xs.size(); ++i) {
      if (usable(JINTERSECTIONS_GETINMODE(xs[i], mode))) {
        t.Current = xs[i];
        t.Mode = mode;
        index = static_cast<int32_t>(i);
        return true;
      }
    }
  }
  return false;
}

Jintersections JTRACKER_GETADJOINTMODE(const JTracker& t, const Jpolybezier& piece, int32_t, int32_t& index) {
  const auto& xs = *t.Crossings;
  for (size_t i = 0; i < xs.size(); ++i) {
    if (JINTERSECTIONS_INDEXOFIN(xs[i], piece) != -1) {
      index = static_cast<int32_t>(i);
      return xs[i];
    }
  }
  // index is left untouched here, so callers detect the failed search from the returned crossing.
  return JINTERSECTIONS_CREATE();
}

namespace {

// The lookups of a walk over every loop, each as its routine above finds it, without running
// through the whole list at every step: where edges lie on top of each other a contour has
// thousands of crossings. The pieces, their serials and the parameters stay as they are during
// the walk; only marks of pieces used change, and a piece once used stays used.
class WalkIndex {
 public:
  explicit WalkIndex(const JTracker& t) : xs_(*t.Crossings) {
    const int32_t n = static_cast<int32_t>(xs_.size());
    for (int32_t i = 0; i < n; ++i) {
      arrivals_[xs_[i].In1.Serial].push_back(i);
      // A crossing whose two arriving pieces share a serial is entered once. Positions are added
      // in rising order, so the first match is the same as in a search of the full list.
      if (xs_[i].In2.Serial != xs_[i].In1.Serial) arrivals_[xs_[i].In2.Serial].push_back(i);
      // a parameter that is no number equals none
      if (!std::isnan(xs_[i].T1)) byT1_.push_back({xs_[i].T1, i});
      if (!std::isnan(xs_[i].T2)) byT2_.push_back({xs_[i].T2, i});
    }
    // The stable sort keeps list order among equal parameters, so lower_bound lands on the
    // earliest crossing.
    std::stable_sort(byT1_.begin(), byT1_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(byT2_.begin(), byT2_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // JTRACKER_GETNEXT: the crossings before the first with a piece left never get one again.
  bool next(JTracker& t, int32_t& index) {
    const int32_t n = static_cast<int32_t>(xs_.size());
    for (int32_t mode : {2, 1}) {
      int32_t& from = mode == 2 ? from2_ : from1_;
      while (from < n && !usable(JINTERSECTIONS_GETINMODE(xs_[from], mode))) ++from;
      if (from < n) {
        t.Current = xs_[from];
        t.Mode = mode;
        index = from;
        return true;
      }
    }
    return false;
  }

  // JTRACKER_GETADJOINTMODE: only the crossings where a piece of that serial arrives can match.
  Jintersections adjoint(const Jpolybezier& piece, int32_t& index) const {
    const auto found = arrivals_.find(piece.Serial);
    if (found != arrivals_.end())
      for (int32_t i : found->second)
        if (JINTERSECTIONS_INDEXOFIN(xs_[i], piece) != -1) {
          index = i;
          return xs_[i];
        }
    return JINTERSECTIONS_CREATE();
  }

  // JTRACKER_BLANKSINGLE.
  void blankSingle(JTracker& t, int32_t mode, int32_t index) {
    if (!validIndex(t, index)) return;
    JTRACKER_BLANK(t, mode, index);
    const Jintersections& x = xs_[index];
    const double v = mode == 1 ? x.T1 : x.T2;
    // the first crossing (in list order) whose parameter of the other mode is v
    const auto& by = mode == 1 ? byT2_ : byT1_;
    const auto at = std::lower_bound(by.begin(), by.end(), v, [](const auto& e, double w) { return e.first < w; });
    // This also covers a v that is not a number, since it equals nothing.
    if (at == by.end() || !(at->first == v)) return;
    Jintersections& y = xs_[at->second];
    (mode == 1 ? y.In2 : y.In1).Count = 0;
  }

 private:
  // The tracker's own list, not a copy, so emptied pieces show here at once. Crossings must not be
  // added or removed during the walk, or the stored positions go stale.
  std::vector<Jintersections>& xs_;
  std::unordered_map<int32_t, std::vector<int32_t>> arrivals_;
  std::vector<std::pair<double, int32_t>> byT1_, byT2_;  // by parameter, then by position
  int32_t from1_ = 0, from2_ = 0;
};

}  // namespace

ArrayOfPolyBezier JTRACKER_FORMALLSHAPES(JTracker& t, bool single) {
  ArrayOfPolyBezier loops;
  const int32_t limit = limitOf(t);
  int32_t k = 0;
  t.Current = JTRACKER_GETFIRST(t, 1, k);
  t.Mode = 1;
  WalkIndex walk(t);
  // Each loop empties at least its starting piece, so the search for starts runs out.
  while (static_cast<int32_t>(loops.size()) < limit && walk.next(t, k)) {
    Jpolybezier loop = JPOLYBEZIER_CREATE();
    Jpolybezier piece = JINTERSECTIONS_GETINMODE(t.Current, t.Mode);
    const double t0 = JINTERSECTIONS_GETT(t.Current, t.Mode);
    const int32_t s0 = piece.Serial;
    bool stop = false;
    for (int32_t step = 0; step < limit; ++step) {
      // The serial is tested only after the first step, because at step 0 the piece is the start
      // itself.
      if ((step > 0 && piece.Serial == s0) || piece.Count < 1 || stop) break;
      JPOLYBEZIER_APPEND(loop, piece);
      const int32_t old = t.Mode;
      t.Mode = JINTERSECTIONS_SWAPMODE(t.Mode);
      const Jpolybezier out = JINTERSECTIONS_GETOUTMODE(t.Current, t.Mode);
      int32_t next = k;
      t.Current = walk.adjoint(out, next);
      // In a self-crossing contour the walk may return to its starting point through the other
      // entry of that crossing, where the serial differs but the parameter is the same.
      if (single && JINTERSECTIONS_GETT(t.Current, t.Mode) == t0) stop = true;
      if (JINTERSECTIONS_ISNULL(t.Current, t.Mode))
        stop = true;
      else
        piece = JINTERSECTIONS_GETINMODE(t.Current, t.Mode);
      if (single)
        walk.blankSingle(t, old, k);
      else
        JTRACKER_BLANK(t, old, k);
      // k must change only after the blanking above, which still refers to the crossing just left.
      // The next piece is already a copy, so blanking cannot empty it.
      k = next;
    }
    loops.push_back(loop);
  }
  return loops;
}

Jpolybezier JTRACKER_FORMSHAPEFROMFIRST(JTracker& t, int32_t& found) {
  const int32_t limit = limitOf(t);
  int32_t k = 0;
  t.Current = JTRACKER_GETFIRST(t, 1, k);
  t.Mode = 1;
  Jpolybezier piece = t.Current.In1;
  const int32_t s0 = piece.Serial;
  Jpolybezier loop = JPOLYBEZIER_CREATE();
  bool stop = false;
  for (int32_t step = 0; step < limit; ++step) {
    if (stop || (step > 0 && piece.Serial == s0)) break;
    JPOLYBEZIER_APPEND(loop, piece);
    // found is set only when the loop takes in the first curve in mode 2 and is otherwise not
    // written, so the caller has to initialise it.
    if (JPOLYBEZIER_INCLUDESFIRST(piece) && t.Mode == 2) found = 1;
    t.Mode = JINTERSECTIONS_SWAPMODE(t.Mode);
    const Jpolybezier out = JINTERSECTIONS_GETOUTMODE(t.Current, t.Mode);
    t.Current = JTRACKER_GETADJOINTMODE(t, out, t.Mode, k);
    if (JINTERSECTIONS_ISNULL(t.Current))
      stop = true;
    else
      piece = JINTERSECTIONS_GETINMODE(t.Current, t.Mode);
  }
  return loop;
}

Jpolybezier JTRACKER_FORMSHAPEFROMFIRSTSINGLE(JTracker& t, int32_t& found) {
  const int32_t limit = limitOf(t);
  int32_t k = 0;
  t.Current = JTRACKER_GETFIRST(t, 1, k);
  t.Mode = 1;
  // JTRACKER_GETFIRST matches only differing whole parts, so equal ones mean it fell back, and the
  // start is sought in mode 2 instead.
  if (std::trunc(t.Current.T1) == std::trunc(t.Current.T2)) {
    t.Mode = 2;
    t.Current = JTRACKER_GETFIRST(t, 2, k);
  }
  Jpolybezier piece = JINTERSECTIONS_GETINMODE(t.Current, t.Mode);
  const double t0 = JINTERSECTIONS_GETT(t.Current, t.Mode);
  const int32_t s0 = piece.Serial;
  Jpolybezier loop = JPOLYBEZIER_CREATE();
  bool stop = false;
  for (int32_t step = 0; step < limit; ++step) {
    if (stop || (step > 0 && piece.Serial == s0)) break;
    JPOLYBEZIER_APPEND(loop, piece);
    t.Mode = JINTERSECTIONS_SWAPMODE(t.Mode);
    const Jpolybezier out = JINTERSECTIONS_GETOUTMODE(t.Current, t.Mode);
    t.Current = JTRACKER_GETADJOINTMODE(t, out, t.Mode, k);
    if (JINTERSECTIONS_GETT(t.Current, t.Mode) == t0) stop = true;
    if (JINTERSECTIONS_ISNULL(t.Current))
      stop = true;
    else
      piece = JINTERSECTIONS_GETINMODE(t.Current, t.Mode);
  }
  found = 1;
  return loop;
}

}  // namespace J_TRACKER
