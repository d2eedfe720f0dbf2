// Scripting of the modal dialogs the edit window's commands open: a step runs on the dialog once
// it is shown (the command's exec waits meanwhile); the step types, clicks and checks.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace editortest {

// Runs step on the next modal dialog once it shows (polls until one is there).
inline void whenModal(std::function<void(QDialog*)> step) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [step, poll] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      step(d);
      *poll = nullptr;  // the stored poll held itself: nothing polls any more
      return;
    }
    QTimer::singleShot(5, *poll);
  };
  QTimer::singleShot(0, *poll);
}

template <class W = QWidget>
W* child(QWidget* parent, const char* name) {
  return parent->findChild<W*>(QString::fromLatin1(name));
}

// Replaces a field's text as a user would type it (the field's change handlers run).
inline void typeInto(QWidget* dialog, const char* field, const QString& text) {
  auto* e = child<QLineEdit>(dialog, field);
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, text);
}

inline void clickButton(QWidget* dialog, const char* button) { child<QPushButton>(dialog, button)->click(); }

}  // namespace editortest
