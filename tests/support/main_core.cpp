/*
 * Runs GoogleTest without an application object, after message boxes are set to answer themselves.
 */
#include <gtest/gtest.h>

#include "support/sanitizer_defaults.h"
#include "support/scripted.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  zelktest::installQuietSeams();
  zelktest::keepWorkingFolder();
  return RUN_ALL_TESTS();
}
