/*
 * Runs GoogleTest inside an offscreen application whose home folders have been redirected.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "app/zelk3_command.h"
#include "support/sanitizer_defaults.h"
#include "support/scripted.h"

int main(int argc, char** argv) {
  // Qt reads this while the application object is constructed, so it must be set earlier.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  zelktest::isolateHome();
  QStandardPaths::setTestModeEnabled(true);
  ZELK3::TZELKAPPLICATION app(argc, argv);
  zelktest::installQuietSeams();
  zelktest::keepWorkingFolder();
  return RUN_ALL_TESTS();
}
