// The glyph data that the glyph dialogs and their commands edit, and the scope that marks the
// font changed only when that data really differs after a dialog (the glyph-level companion of
// TFONTCHANGECHECK).
#pragma once

#include <cstdint>
#include <string>

#include "app/zelk3_hooks.h"
#include "app/zelk3_undo.h"
#include "model/nodesunit_record.h"

namespace ZELK3 {

// The outline of a glyph record as one byte string: contours, points and their controls, the
// on-curve and curve flags (not the selection), hint links, components, the metric lines and the
// colour layers. Equal strings mean equal outlines; bounds and view tags are left out, and so are
// the components' selection marks (ComponentFlags) unless componentMarks.
std::string OUTLINESTATE(const NODESUNIT::TNODES& nodes, bool componentMarks = true);

// The outline of a glyph record by what a font stores of it: each contour's points with their
// positions and on-curve flags, a quadratic outline's curve controls, a cubic outline's control
// offsets, the hint links, the components (not their selection marks), the metric lines and the
// colour layers. What the record derives from those for showing them (a quadratic outline's cubic
// handles, a node's kind, view tags, bounds, the selection) is left out: a change of the record
// that moves no point gives the same string.
std::string POINTSSTATE(const NODESUNIT::TNODES& nodes);

// The variation data of the font: its axes, named instances and shared tuples, and every glyph's
// masters (their tuples and point deltas). Equal strings mean equal masters. The master in hand,
// while it is edited, counts by the outline in hand (OUTLINESTATE), not here.
std::string MASTERSSTATE();

// The glyph in hand at its masters as storing it now would make them (a simple glyph with masters
// whose default outline is shown; both strings empty otherwise): `outline`, the positions of the
// default outline's points sorted, whatever their order; `masters`, for each master in turn the
// positions of its points sorted likewise (empty when the outline no longer matches the masters).
// A command that leaves the default outline's points where they were, in any order, leaves every
// master's points where they were: equal `outline` strings before and after it come with equal
// `masters` strings. Works on copies: the masters and the glyph in hand stay as they are.
struct TMASTERPOINTS {
  std::string outline, masters;
};
TMASTERPOINTS MASTERPOINTS();

// Every glyph as the user has it: the glyph count; the glyph in hand (GGG) by its outline
// (OUTLINESTATE of NODES); every other glyph by a digest of its store entry and its glyph record
// (less the decoder's mark). Equal strings mean equal glyphs. With handByPoints the glyph in hand
// counts by its POINTSSTATE instead, as the other glyphs count by what their entries store.
std::string GLYPHSTATE(bool handByPoints = false);

// Around a dialog that edits glyphs and the command that applies its result: dialogs confirmed
// inside mark nothing by themselves. Leaving the scope,
//  - the glyph in hand, when it is the same glyph with the same outline (whatever points and
//    components are selected) and was not marked changed on entry, is marked unchanged again;
//  - the font is marked changed (FONTEDITED) when its font-wide data (FONTSTATE) or its glyphs
//    (GLYPHSTATE) differ from what they were on entry; when neither differs, the font keeps the
//    mark it had on entry (a glyph stored again unchanged inside is no edit). An edit of the glyph
//    in hand alone, marked changed, is left to that mark (FONTHASCHANGES counts it, and Undo
//    gives it back with the outline): the font keeps its mark from entry then too.
// A dialog confirmed without a change therefore leaves the font clean.
class TGLYPHCHANGECHECK {
 public:
  TGLYPHCHANGECHECK();
  ~TGLYPHCHANGECHECK();
  TGLYPHCHANGECHECK(const TGLYPHCHANGECHECK&) = delete;
  TGLYPHCHANGECHECK& operator=(const TGLYPHCHANGECHECK&) = delete;

 private:
  TFONTUNTOUCHED quiet_;
  bool open_;
  bool edited_;
  uint8_t changed_;
  int32_t glyph_;
  std::string font_, others_, hand_;
  std::string handOutline_;  // the glyph in hand without its components' selection marks
  size_t handAt_ = std::string::npos;  // where the glyph in hand stands in GLYPHSTATE
};

// Around a command that takes its undo snapshot before it knows whether it will change the glyph
// (a file dialog that may be cancelled, a node made the kind it already is): leaving the scope
// with the same glyph in hand and its outline as it was on entry, the undo and redo steps are
// given back as they were on entry, and the glyph keeps the changed mark it had (which points and
// components are selected counts for nothing). A command that changed the outline keeps its step.
class TUNDOONLYFORCHANGE {
 public:
  TUNDOONLYFORCHANGE();
  ~TUNDOONLYFORCHANGE();
  TUNDOONLYFORCHANGE(const TUNDOONLYFORCHANGE&) = delete;
  TUNDOONLYFORCHANGE& operator=(const TUNDOONLYFORCHANGE&) = delete;

 private:
  bool open_;
  uint8_t changed_;
  int32_t glyph_;
  std::string hand_;
  UNDOUNIT::TMARK mark_;
};

// After an edit that may have worked the record out again without moving a point (a quadratic
// outline's handles and node kinds derived anew): when the outline's points are those of `before`
// (POINTSSTATE), the record goes back to `before`, with the points selected now, and true is
// returned; the edit then counts as no change for the scopes above and for the checks at a
// mouse release. Otherwise the outline stays as it is.
bool POINTSASTHEYWERE(const NODESUNIT::TNODES& before);

// A press of a drawing, shape or transform tool takes its undo step before it knows whether the
// press and the drag after it change the glyph (a press that picks a contour's last point to go
// on from, a knife line that crosses nothing, a stroke dragged back to nothing). PRESSBEGIN, just
// before the tool's press, keeps the outline, the glyph's mark and the undo steps; PRESSEND, after
// the release, with the same glyph in hand and its points as they were, gives the steps and the
// mark back as they were at the press (the record as it was too) and says so. A press without
// its release is forgotten at the next press.
void PRESSBEGIN();
bool PRESSEND();
void PRESSFORGET();

}  // namespace ZELK3
