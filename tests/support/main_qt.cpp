#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "support/sanitizer_defaults.h"
#include "support/scripted.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  zelktest::isolateHome();
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  zelktest::installQuietSeams();
  return RUN_ALL_TESTS();
}
