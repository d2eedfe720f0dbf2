/*
 * Shows a main window with no font opened and pins its exact title, version number included.
 */
#include <gtest/gtest.h>

#include "app/thwindow.h"

TEST(MainWindow, TitleIsZelk) {
  ZELK3::Thwindow w;
  w.show();
  EXPECT_EQ(w.windowTitle().toStdString(), "Zelk 3.2");
}
