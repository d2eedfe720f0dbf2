/*
 * Support code for tests that must run unattended: message boxes answered without a user,
 * temporary folders, redirected home folders, font files and child processes. Message boxes go
 * through a single global hook, so the handler installed last gets every call; a
 * ScriptedMessageBox takes the hook over while it lives and gives it back to the quiet handler
 * when destroyed. The Python runner builds on the temporary folder, the shell quoting and the
 * command runner.
 */
#include "support/scripted.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "model/bytes.h"
#include "model/seams.h"
#include "model/tthmod_progress.h"
#include "model/windows2.h"

namespace zelktest {

namespace {
// Grows across tests until clearMessages is called. Calls answered by a ScriptedMessageBox go to
// that object's own list instead.
std::vector<ScriptedMessageBox::Call>& quietLog() {
  static std::vector<ScriptedMessageBox::Call> log;
  return log;
}
// The flags are compared whole: the two question forms get IDYES, any other value gets IDOK.
uint32_t defaultAnswer(uint32_t flags) {
  return (flags == WINDOWS2::MB_YESNO_QUESTION || flags == WINDOWS2::MB_YESNOCANCEL_QUESTION) ? WINDOWS2::IDYES
                                                                                              : WINDOWS2::IDOK;
}
}  // namespace

void installQuietSeams() {
  WINDOWS2::SETMESSAGEBOXHOOK([](const std::string& text, const std::string& caption, uint32_t flags) {
    quietLog().push_back({text, caption, flags});
    return defaultAnswer(flags);
  });
  TTHMOD::PROGRESSPROC = nullptr;
}

const std::vector<ScriptedMessageBox::Call>& quietMessages() { return quietLog(); }
void clearMessages() { quietLog().clear(); }

void keepWorkingFolder() {
  // GoogleTest's listener list takes ownership of the appended object, so nothing here deletes it.
  class TKeeper : public ::testing::EmptyTestEventListener {
   public:
    TKeeper() : folder_(std::filesystem::current_path()) {}
    void OnTestEnd(const ::testing::TestInfo&) override {
      // Without this, a test that moves into a temporary folder would leave later tests with a
      // different or deleted working folder. The error code overload keeps a failed change from
      // throwing.
      std::error_code ec;
      std::filesystem::current_path(folder_, ec);
    }

   private:
    std::filesystem::path folder_;
  };
  ::testing::UnitTest::GetInstance()->listeners().Append(new TKeeper);
}

void isolateHome() {
  // Static, so the folder outlives this call and is removed when the program exits.
  static TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home.path() / ".local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home.path() / ".cache").c_str(), 1);
  // a desktop opener that opens nothing, first on the PATH: whether the machine has xdg-utils, a
  // viewer or a browser changes no test, and none starts one
  static TempDir opener;
  const std::filesystem::path bin = opener.path();
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\n" << kOpenerNoMethod;
  // The PATH search needs the execute permission, which a newly written file lacks.
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const char* path = getenv("PATH");
  // The colon is added only when there is an old PATH, since an empty entry would mean the current
  // folder.
  setenv("PATH", (bin.string() + (path && *path ? std::string(":") + path : std::string())).c_str(), 1);
}

ScriptedMessageBox::ScriptedMessageBox() {
  // The hook holds a pointer to this object, so it must be replaced before the object is gone; the
  // destructor does that.
  WINDOWS2::SETMESSAGEBOXHOOK([this](const std::string& text, const std::string& caption, uint32_t flags) {
    calls_.push_back({text, caption, flags});
    // Queued answers are used in order, one per box; once they run out, the default answer
    // applies.
    if (!answers_.empty()) {
      uint32_t a = answers_.front();
      answers_.pop_front();
      return a;
    }
    return defaultAnswer(flags);
  });
}

// Installs the quiet handler, not whichever hook was there before, and clears the progress hook
// too.
ScriptedMessageBox::~ScriptedMessageBox() { installQuietSeams(); }

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zelktest-XXXXXX").string();
  // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated buffer.
  // If it fails, path_ stays empty and the destructor removes nothing.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data())) path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::filesystem::path fontPath(const std::string& name) {
  auto path = std::filesystem::path(ZELK_FONTS_DIR) / name;
  // A missing font fails the test that asked for it, by name, instead of feeding it empty bytes.
  if (!std::filesystem::exists(path)) throw std::runtime_error("test font missing: " + path.string());
  return path;
}

std::filesystem::path copyFont(const std::string& name, const std::filesystem::path& dir) {
  auto dst = dir / name;
  std::filesystem::copy_file(fontPath(name), dst, std::filesystem::copy_options::overwrite_existing);
  // The copy can inherit read-only permissions from its source, which would stop a test from
  // saving over it.
  std::filesystem::permissions(dst, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  return dst;
}

// Maps each table's tag to its bytes. An unreadable file, or one shorter than the 12-byte header,
// gives an empty map.
std::map<std::string, std::vector<uint8_t>> sfntTables(const std::filesystem::path& file) {
  std::map<std::string, std::vector<uint8_t>> out;
  const auto data = zelk::readWholeFile(file);
  if (!data || data->size() < 12) return out;
  zelk::ByteReader r(*data);
  const uint16_t n = r.peekU16be(4);
  for (uint16_t i = 0; i < n; ++i) {
    // Directory records are 16 bytes each after the header, so record 2 starts at 12 + 32 = 44.
    // Within a record the tag is at 0, the offset at 8 and the length at 12.
    const size_t rec = 12 + 16 * size_t(i);
    if (!r.inRange(rec, 16)) break;
    const uint32_t off = r.peekU32be(rec + 8), len = r.peekU32be(rec + 12);
    // A table reaching past the end of the file is left out, while a directory cut short ends the
    // loop above.
    if (!r.inRange(off, len)) continue;
    out[std::string(reinterpret_cast<const char*>(data->data() + rec), 4)] =
        std::vector<uint8_t>(data->begin() + off, data->begin() + off + len);
  }
  return out;
}

std::vector<uint8_t> fontTable(const std::string& font, const char* tag) {
  auto tables = sfntTables(fontPath(font));
  // Exactly four characters are read from tag, so short names need their padding, as in "cvt ".
  auto it = tables.find(std::string(tag, 4));
  return it == tables.end() ? std::vector<uint8_t>{} : it->second;
}

// A single quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
// added and the string reopened: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// Returns the exit status, or -1 if the command could not be started or did not exit normally.
// Only standard output is collected; error output goes wherever the test's own goes.
int runCommand(const std::string& cmdline, std::string* output) {
  FILE* p = popen(cmdline.c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf{};
  std::string out;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int rc = pclose(p);
  if (output) *output = out;
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string runPython(const std::string& script, const std::vector<std::string>& args, bool* ok) {
  TempDir dir;
  auto file = dir / "script.py";
  {
    // The inner block closes the stream, so the script is fully on disk before Python opens it.
    std::ofstream f(file);
    f << script;
  }
  std::string cmd = "/usr/bin/python3 " + shellQuote(file.string());
  for (const auto& a : args) cmd += " " + shellQuote(a);
  std::string out;
  int rc = runCommand(cmd, &out);
  if (ok) *ok = rc == 0;
  return out;
}

}  // namespace zelktest
