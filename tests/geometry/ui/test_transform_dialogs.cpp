// The rotate, stretch, skew and stroke dialogs: what each accepts and refuses, with one message
// per OK and the record left unconfirmed, and what they hand back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "app/diabase.h"
#include "app/tthdia.h"
#include "geometry/ui/dlg_transform.h"
#include "support/scripted.h"

namespace {

// Returns a reference, so a test reads what the dialog has just written, and setRecord can assign
// through it.
auto& T() { return DIABASE::TRANINFO; }

// Replaces the whole record, so nothing an earlier case confirmed carries over. The tools used
// here are 12 rotate, 13 stretch, 14 skew and 18 stroke.
void setRecord(int32_t tool, double v1, double v2, int32_t cx = 10, int32_t cy = 20) {
  T() = DIABASE::TTRANINFO{0, tool, cx, cy, v1, v2};
}

// Sends key events instead of calling setText, so the dialog reacts to each intermediate text:
// "-7" passes through an empty field and "-" first. With an empty text only the clearing happens.
void type(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
}

struct Entry {
  // Has to match the object name of a line edit in the form, because okWith looks it up with
  // findChild.
  const char* field;  // d_x1, d_y1, d_x2 or d_y2
  const char* text;
};

// Types the entries, presses OK; returns whether the dialog accepted and counts the messages.
template <class Form>
bool okWith(Form& f, std::initializer_list<Entry> entries, size_t& messages) {
  // The box lives for this call, so the count covers this one OK. A form whose OK was refused has
  // not been closed, and its result() is still the initial 0, which is not Accepted.
  zelktest::ScriptedMessageBox box;
  f.show();
  for (const Entry& e : entries) type(f.template findChild<QLineEdit*>(QString::fromLatin1(e.field)), e.text);
  f.IDOkClick();
  messages = box.calls().size();
  if (messages) {
    EXPECT_EQ(box.calls()[0].text, "Number out of range");
    EXPECT_EQ(box.calls()[0].caption, "Error");
  }
  return f.result() == QDialog::Accepted;
}

TEST(TransformDialogs, StretchAndSkewRanges) {
  const struct {
    int32_t tool;
    const char* x;
    bool accepted;
  } cases[] = {{13, "1000", true},  {13, "1001", false}, {13, "-1000", true},
               {14, "361", false},  {14, "-360", true},  {14, "360", true}};
  for (const auto& c : cases) {
    setRecord(c.tool, 100, 100);
    DLG_STRETCH::TForm_Stretch f;
    EXPECT_EQ(f.windowTitle(), c.tool == 14 ? "Skew" : "Stretch");
    size_t messages = 0;
    EXPECT_EQ(okWith(f, {{"d_x2", c.x}}, messages), c.accepted) << c.tool << " " << c.x;
    EXPECT_EQ(messages, c.accepted ? 0u : 1u);
    EXPECT_EQ(T().CONFIRMED, c.accepted ? 1 : 0);
    if (c.accepted) EXPECT_EQ(T().V1, QString(c.x).toDouble());
  }
}

TEST(TransformDialogs, CentreRangeAndOneMessageForTwoBadFields) {
  setRecord(12, 0, 0);
  {
    DLG_ROTATE::Tform_rotate f;
    size_t messages = 0;
    // -32766 is the lowest centre accepted; one less is refused below.
    EXPECT_TRUE(okWith(f, {{"d_x1", "-32766"}}, messages));
    EXPECT_EQ(T().CX, -32766);
  }
  {
    DLG_ROTATE::Tform_rotate f;
    size_t messages = 0;
    EXPECT_FALSE(okWith(f, {{"d_x1", "-32767"}}, messages));
    EXPECT_EQ(messages, 1u);
  }
  setRecord(13, 100, 100);
  DLG_STRETCH::TForm_Stretch f;
  size_t messages = 0;
  EXPECT_FALSE(okWith(f, {{"d_x1", "abc"}, {"d_x2", "5000"}}, messages));
  EXPECT_EQ(messages, 1u);
  // Both fields are wrong, and d_x2 was typed last, yet the focus has to move back to the first
  // bad one.
  EXPECT_EQ(f.focusWidget(), f.d_x1);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(T().CONFIRMED, 0);
}

TEST(TransformDialogs, TypingACentreMovesItAtOnce) {
  setRecord(12, 0, 0);
  DLG_ROTATE::Tform_rotate f;
  f.show();
  zelktest::ScriptedMessageBox box;
  // The centre is written with each key and its range is checked on OK only, so 40000 reaches the
  // record here and is refused at the end.
  type(f.d_x1, "40000");
  EXPECT_EQ(T().CX, 40000) << "kept as typed, no message";
  // The keys give 1, then 12, then "12x", which is no number and leaves CY at 12.
  type(f.d_y1, "12x");
  EXPECT_EQ(T().CY, 12) << "the last number typed stays";
  EXPECT_TRUE(box.calls().empty());
  size_t messages = 0;
  EXPECT_FALSE(okWith(f, {}, messages));
  EXPECT_EQ(messages, 1u);
}

TEST(TransformDialogs, ACentreBeingTypedWaits) {
  setRecord(12, 0, 0, 10, 20);
  DLG_ROTATE::Tform_rotate f;
  f.show();
  zelktest::ScriptedMessageBox box;
  // These are beginnings of a number, not numbers. Reading one as 0 would make the centre jump
  // while the user is still typing, so CX has to keep its 10.
  for (const char* text : {"-", "+", ".", "-.", ""}) {
    type(f.d_x1, text);
    EXPECT_EQ(T().CX, 10) << "'" << text << "'";
  }
  type(f.d_x1, "-7");
  EXPECT_EQ(T().CX, -7);
  EXPECT_TRUE(box.calls().empty());
}

TEST(TransformDialogs, ValuesShownRoundedAndRotateKeepsTheSecondValue) {
  // Halves round to the even neighbour: 2.5 shows as 2 and 3.5 as 4.
  setRecord(13, 2.5, 3.5);
  DLG_STRETCH::TForm_Stretch s;
  EXPECT_EQ(s.d_x2->text(), "2");
  EXPECT_EQ(s.d_y2->text(), "4");
  setRecord(12, 0, 77);
  DLG_ROTATE::Tform_rotate r;
  size_t messages = 0;
  // Rotate uses a single value, so the 77 in V2 must come through OK unchanged.
  EXPECT_TRUE(okWith(r, {{"d_x2", "45"}}, messages));
  EXPECT_EQ(T().V1, 45);
  EXPECT_EQ(T().V2, 77);
}

TEST(TransformDialogs, StrokeWidths) {
  setRecord(18, 0, 0, 0, 0);
  // The form reads STROKE_PS when it is built, so the flag is set first. When true there is one
  // width field and its 30 goes into both V1 and V2; when false X and Y are separate.
  DIABASE::STROKE_PS = true;
  {
    DLG_STROKE::TForm_Stroke f;
    EXPECT_EQ(f.Labelx->text(), "Stroke (units)");
    size_t messages = 0;
    EXPECT_TRUE(okWith(f, {{"d_x2", "30"}}, messages));
    EXPECT_FALSE(f.d_y2->isVisible());
    EXPECT_EQ(T().V1, 30);
    EXPECT_EQ(T().V2, 30);
  }
  DIABASE::STROKE_PS = false;
  {
    DLG_STROKE::TForm_Stroke f;
    EXPECT_EQ(f.Labelx->text(), "Stroke (X)");
    size_t messages = 0;
    EXPECT_TRUE(okWith(f, {{"d_x2", "30"}, {"d_y2", "-20"}}, messages));
    EXPECT_EQ(T().V1, 30);
    EXPECT_EQ(T().V2, -20);
  }
  // No setRecord comes between, so this form opens on the 30 and -20 just handed back.
  DLG_STROKE::TForm_Stroke f;
  size_t messages = 0;
  EXPECT_FALSE(okWith(f, {{"d_x2", "501"}}, messages));
  EXPECT_EQ(messages, 1u);
  EXPECT_EQ(T().CONFIRMED, 0);
}

}  // namespace

namespace {

TEST(TransformDialogs, StrokeLauncherTellsTheDialogTheOutlineKind) {
  for (bool cubic : {true, false}) {
    setRecord(18, 10, 10, 0, 0);
    bool singleField = false;
    // STROKE_DLG blocks until its dialog closes, so the timer is queued beforehand and fires
    // inside the dialog's own event loop. It must close the dialog, or the call would not return;
    // that also keeps the captured singleField alive while the lambda runs.
    QTimer::singleShot(0, [&singleField] {
      auto* d = dynamic_cast<DLG_STROKE::TForm_Stroke*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      singleField = !d->d_y2->isVisible();
      d->IDCancelClick();
    });
    EXPECT_EQ(TTHDIA::STROKE_DLG(nullptr, cubic), TTHDIA::MRCANCEL);
    EXPECT_EQ(DIABASE::STROKE_PS, cubic);
    EXPECT_EQ(singleField, cubic);
    EXPECT_EQ(T().CONFIRMED, 0) << "Cancel leaves the record";
  }
}

}  // namespace
