// The glyph data the commands edit, as byte strings that compare equal when the data is equal
// (the outline, its points, the masters, every glyph), and the glyph kept from a tool's press to
// its release.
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
// the components' selection marks (ComponentFlags) and the point bits a cleared selection clears
// unless componentMarks.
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
// while it is edited, counts by the outline in hand (OUTLINESTATE), not here. With except, that
// glyph's (0-based) masters are left out; with only, the masters of that glyph alone are given.
std::string MASTERSSTATE(int32_t except = -1, int32_t only = -1);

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
