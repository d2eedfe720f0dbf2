// Fonts the benchmarks make for themselves: the large deterministic TrueType fonts of
// tools/make_big_font.py (/usr/bin/python3 with fontTools), written once per run into the private
// temporary folder.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>

#include "model/seams.h"

extern char** environ;

namespace benchfonts {

// Runs /usr/bin/python3 make_big_font.py OUT GLYPHS without a shell; true on exit status 0.
inline bool runGenerator(const std::string& out, int glyphs) {
  const std::string python = "/usr/bin/python3";
  const std::string script = ZELK_SOURCE_DIR "/tools/make_big_font.py";
  const std::string count = std::to_string(glyphs);
  char* argv[] = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                  const_cast<char*>(out.c_str()), const_cast<char*>(count.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, python.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

}  // namespace benchfonts
