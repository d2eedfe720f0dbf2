// Test doubles for the core's seams and small helpers shared by the test executables.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zelktest {

// Installs a message box that records every call and answers OK (Yes for Yes/No questions),
// and an empty progress callback.
void installQuietSeams();
// How xdg-open ends on a machine without a viewer (shell lines).
inline constexpr const char* kOpenerNoMethod =
    "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
// Points HOME and the XDG folders at a fresh temporary folder, and puts first on the PATH a desktop
// opener (xdg-open) that opens nothing and ends as xdg-open does without a viewer (GUI tests).
void isolateHome();
// Gives every test the working folder the test program started in: saving a font makes its folder
// the working folder, as the program does, and a test's temporary folder is gone after it.
void keepWorkingFolder();

// Records every message box and answers from a script; restores the quiet seams when destroyed.
class ScriptedMessageBox {
 public:
  struct Call {
    std::string text, caption;
    uint32_t flags;
  };
  ScriptedMessageBox();
  ~ScriptedMessageBox();
  void answer(uint32_t a) { answers_.push_back(a); }  // answers used in order, then the default
  const std::vector<Call>& calls() const { return calls_; }

 private:
  std::deque<uint32_t> answers_;
  std::vector<Call> calls_;
};

// Every message box shown since the quiet seams were installed (cleared by clearMessages()).
const std::vector<ScriptedMessageBox::Call>& quietMessages();
void clearMessages();

// A folder removed when the object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Path of a shared test font (read-only: copy before writing).
std::filesystem::path fontPath(const std::string& name);
// Copies a shared font into dir and returns the copy's path.
std::filesystem::path copyFont(const std::string& name, const std::filesystem::path& dir);
// Table tag -> table bytes of an sfnt file (a plain walk of its directory; empty when unreadable).
std::map<std::string, std::vector<uint8_t>> sfntTables(const std::filesystem::path& file);
// The bytes of one table of a shared test font (empty when it has none).
std::vector<uint8_t> fontTable(const std::string& font, const char* tag);
// Runs /usr/bin/python3 with a script and arguments; returns its standard output, or sets ok=false.
std::string runPython(const std::string& script, const std::vector<std::string>& args, bool* ok = nullptr);
// Runs a shell command line (arguments already quoted with shellQuote); returns its exit code.
int runCommand(const std::string& cmdline, std::string* output = nullptr);
std::string shellQuote(const std::string& s);

}  // namespace zelktest
