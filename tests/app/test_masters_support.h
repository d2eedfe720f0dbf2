// Shared pieces of the tests at a glyph with masters: the small variable font they open, the glyph
// they go to and the check of a saved font's instances against the source's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/zelk3_session.h"
#include "app/zelk3_undo.h"
#include "model/cmapex.h"
#include "model/nodesunit_core.h"
#include "test_filecmds_support.h"

namespace masterstest {

constexpr const char* kFont = "fixtures/reverse-masters.ttf";

// Opens a copy of the fixture through File > Open.
inline bool openFixture(ZELK3::Thwindow& window, filecmdtest::ScriptedFiles& files, const std::filesystem::path& dir) {
  const std::filesystem::path to = dir / "reverse-masters.ttf";
  std::filesystem::copy_file(zelktest::fontPath(kFont), to, std::filesystem::copy_options::overwrite_existing);
  files.answer(to.string());
  window.DISPATCH("OpenClicked");
  return ZELK3::FOPEN;
}

inline uint16_t glyphOf(uint32_t code) { return TTHMOD::GETCMAPEX(code); }

// Makes glyph g current, unedited and with no undo steps.
inline void goTo(uint16_t g) {
  ZELK3::ZELK3_GETGLYPH(g);
  ASSERT_EQ(ZELK3::GGG, g + 1);
  ASSERT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  ASSERT_EQ(NODESUNIT::NODES.Changed, 0);
}

// Every instance of the saved font against the source's through a script of tests/variation (run
// where it lies, beside the scripts it shares code with): "ok" or what differs.
inline std::string compareInstances(const char* name, const std::string& src, const std::string& out,
                                    const std::vector<std::string>& named) {
  const std::filesystem::path script = std::filesystem::path(ZELK_SOURCE_DIR) / "tests" / "variation" / name;
  std::string cmd = "/usr/bin/python3 " + zelktest::shellQuote(script.string());
  for (const std::string& a : std::vector<std::string>{src, out}) cmd += " " + zelktest::shellQuote(a);
  for (const std::string& a : named) cmd += " " + zelktest::shellQuote(a);
  std::string log;
  return zelktest::runCommand(cmd + " 2>&1", &log) == 0 ? log : "python failed: " + log;
}

// The contours named turned round or transformed (instances_turned_compare.py).
inline std::string oracle(const std::string& src, const std::string& out, const std::vector<std::string>& edits) {
  return compareInstances("instances_turned_compare.py", src, out, edits);
}

}  // namespace masterstest
