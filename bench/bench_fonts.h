// Fonts the benchmarks make for themselves: the large deterministic TrueType fonts of
// tools/make_big_font.py and the fonts of composites of bench/make_composite_font.py
// (/usr/bin/python3 with fontTools), written once per run into the private temporary folder.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>

#include "model/seams.h"

extern char** environ;

namespace benchfonts {

// Runs /usr/bin/python3 SCRIPT OUT COUNT without a shell; true on exit status 0.
inline bool runGenerator(const std::string& script, const std::string& out, int number) {
  const std::string python = "/usr/bin/python3";
  const std::string count = std::to_string(number);
  char* argv[] = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                  const_cast<char*>(out.c_str()), const_cast<char*>(count.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, python.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs /usr/bin/python3 make_big_font.py OUT GLYPHS without a shell; true on exit status 0.
inline bool runGenerator(const std::string& out, int glyphs) {
  return runGenerator(ZELK_SOURCE_DIR "/tools/make_big_font.py", out, glyphs);
}

// The font of `glyphs` glyphs, generated on first use; empty when generation failed.
inline const std::string& bigFont(int glyphs) {
  static std::map<int, std::string> fonts;
  auto it = fonts.find(glyphs);
  if (it != fonts.end()) return it->second;
  const std::string path = (zelk::privateTempDir() / ("bigfont-" + std::to_string(glyphs) + ".ttf")).string();
  std::error_code ec;
  const bool ok = runGenerator(path, glyphs) && std::filesystem::file_size(path, ec) > 0 && !ec;
  return fonts[glyphs] = ok ? path : std::string();
}

// The font of `composites` composites of bench/make_composite_font.py (each on a code of its own,
// the codes in ranges of seven), generated on first use; empty when generation failed.
inline const std::string& compositeFont(int composites) {
  static std::map<int, std::string> fonts;
  auto it = fonts.find(composites);
  if (it != fonts.end()) return it->second;
  const std::string path =
      (zelk::privateTempDir() / ("composites-" + std::to_string(composites) + ".ttf")).string();
  std::error_code ec;
  const bool ok = runGenerator(ZELK_SOURCE_DIR "/bench/make_composite_font.py", path, composites) &&
                  std::filesystem::file_size(path, ec) > 0 && !ec;
  return fonts[composites] = ok ? path : std::string();
}

}  // namespace benchfonts
