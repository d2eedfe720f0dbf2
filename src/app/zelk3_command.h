// The marks (the glyph in hand changed, the font changed) and the undo steps follow from what the
// store holds before and after each command the user gives, decided here and nowhere else.
//
// TCOMMAND is the scope of one command. The application opens one around the delivery of every
// press, release, key, shortcut, drop and window close that reaches it outside another command (a
// mouse press keeps it open until its button is released, so that a drag is one command with its
// press), so that the modal dialogs, message boxes and pop-up menus a command opens, and what is
// done in them, fall inside it; the main window's dispatch of its menu and toolbar items opens one
// too. Scopes opened inside another do nothing of their own.
//
// Leaving the outermost scope, with the same font open (not another read or made inside):
//  - the glyph in hand the same glyph with the same outline (which points and components are
//    selected counts for nothing; a quadratic outline counts by its points) and the same masters:
//    undo steps taken inside are given back, and the glyph keeps the mark it had on entry (a step
//    that changed nothing is no step); its points moved, added or removed (not opened again),
//    it is marked changed;
//  - the font is marked changed when its font-wide data (FONTSTATE), the masters of its glyphs
//    (those of the glyph in hand go with its outline, its steps and its mark), its glyph count, a
//    glyph record or a glyph's store entry differ from entry, or the command changed data kept
//    beside them (FONTCHANGEDBESIDE); otherwise it keeps the mark it had on entry. The glyph in
//    hand unchanged and unmarked is left out: storing it again may write its entry in the store's
//    own form.
//  - a font written whole or read again inside (FONTASFILE) keeps the marks the command left.
// Undo and Redo (which give back the marks their steps hold) keep their steps and marks.
//
// What is compared costs little whatever the font's size: the font-wide records by a digest
// (FONTRECORDSTATE), of the large tables (the horizontal metrics, kerning pairs, character map and
// glyph names) only those written inside, which their change record (model/tablewrites.h) gives
// with their bytes from before the first write, the glyph records as they are (32 bytes a glyph),
// and of the store only the entries written inside, which the store's change record gives with
// their bytes from before.
#pragma once

#include <cstdint>
#include <memory>

#include <QApplication>

namespace ZELK3 {

class TCOMMAND {
 public:
  TCOMMAND();
  ~TCOMMAND();
  TCOMMAND(const TCOMMAND&) = delete;
  TCOMMAND& operator=(const TCOMMAND&) = delete;
  // A command is open (a scope of the outermost level is being run).
  static bool OPEN();

  struct TBEFORE;

 private:
  std::unique_ptr<TBEFORE> before_;  // null in a scope opened inside another
};

// Inside a command: what it did so far changed the font (its data, masters or glyphs, the glyph
// in hand by its store entry), as leaving the command would find. False outside a command.
bool COMMANDCHANGEDFONT();

// A command changed font data that lives beside the store and the font-wide data the commands
// are compared by (colour pictures and layers, variation metrics and axis maps): the font is
// marked when the command ends (at once outside a command).
void FONTCHANGEDBESIDE();

// The command is a key that edited the text of the value field `field` (the kerning value). The
// keys typed into one field in a row, with no command between them that changed anything, are one
// edit: the font's mark after each is decided by what the font held before the first of them, so
// that a value typed again as it was, through the other numbers its keys make on the way, marks
// nothing. A key whose command changes more than the font-wide data (FONTSTATE) ends the row.
void TYPEDINTO(const void* field);

// The font is as its file holds it: read, or written whole. Clears the font's mark.
void FONTASFILE();

// Undo or Redo gave an outline back (the steps moved, not taken).
void NOTEUNDORETRIEVAL();
// A glyph was opened (made the glyph in hand, the same one again too).
void NOTEGLYPHOPENED();

// The application: every press, key or drop it delivers outside a command is one (TCOMMAND).
class TZELKAPPLICATION : public QApplication {
 public:
  TZELKAPPLICATION(int& argc, char** argv);
  ~TZELKAPPLICATION() override;
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  std::unique_ptr<TCOMMAND> held_;  // a press's command, open until its button is released
  Qt::MouseButton heldButton_ = Qt::NoButton;
  bool releaseSeen_ = false;
};

}  // namespace ZELK3
