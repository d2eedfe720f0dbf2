// A stand-in for the desktop's opener: a script named xdg-open, alone on the PATH while the object
// lives. It notes its arguments in log(), one a line, then runs `then` (shell lines; empty: it ends
// with status 0). Without a script the PATH holds no opener at all.
#pragma once

#include <QByteArray>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scripted.h"

namespace zelktest {

class StandInOpener {
 public:
  // How xdg-open ends on a machine without a viewer.
  static constexpr const char* kNoMethod = kOpenerNoMethod;

  explicit StandInOpener(bool present = true, const std::string& then = "") : savedPath_(qgetenv("PATH")) {
    const std::filesystem::path bin = dir_.path() / "bin";
    std::filesystem::create_directories(bin);
    if (present) {
      std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log().string() << "'\n" << then;
      std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    qputenv("PATH", QByteArray::fromStdString(bin.string()));
  }
  ~StandInOpener() { qputenv("PATH", savedPath_); }
  StandInOpener(const StandInOpener&) = delete;
  StandInOpener& operator=(const StandInOpener&) = delete;

  std::filesystem::path log() const { return dir_.path() / "opened.txt"; }
  // What it was asked to open.
  std::string opened() const {
    std::ifstream f(log());
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

 private:
  TempDir dir_;
  QByteArray savedPath_;
};

}  // namespace zelktest
