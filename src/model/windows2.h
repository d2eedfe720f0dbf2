// WINDOWS2: the one message-box routine every message goes through, plus small word, memory and
// number routines with Windows-style names. The message box itself is a hook: the user interface
// installs a real box at start-up; tests install a scripted one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace WINDOWS2 {

// Flags (Windows convention) and answers.
enum : uint32_t {
  MB_OK = 0,
  MB_OKCANCEL_QUESTION = 33,
  MB_YESNOCANCEL_QUESTION = 35,
  MB_YESNO_QUESTION = 36,
  MB_WARNING = 48,
  MB_INFORMATION = 64,
};
enum : uint32_t { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageBoxHook = std::function<uint32_t(const std::string& text, const std::string& caption, uint32_t flags)>;
// Installs the box; an empty hook restores the default (prints to standard error and answers
// OK, Yes for the Yes/No questions).
void SETMESSAGEBOXHOOK(MessageBoxHook hook);

// 1 while a message box, the main window's creation or a file dialog is showing.
extern bool MBOX;
extern int32_t SDIALOGCOUNT, SDIALOGCOUNT2, SDIALOGCOUNT3;

// Shows text with caption; flags 0/48/64/33/36/35; returns 1, 2, 6 or 7. The owner is ignored.
uint32_t MESSAGEBOX(uint32_t owner, const std::string& text, const std::string& caption, uint32_t flags);
inline uint32_t MESSAGEBOX(const std::string& text, const std::string& caption, uint32_t flags) {
  return MESSAGEBOX(0, text, caption, flags);
}

// A line of a file as a message quotes it: control characters (a file that is not text) as blanks,
// and a line longer than max bytes cut at a character's start and marked as going on ("…"), so
// that no message repeats a line of megabytes.
constexpr size_t QUOTEDLINEMAX = 80;
std::string QUOTELINE(const std::string& line, size_t max = QUOTEDLINEMAX);

inline int32_t MIN(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t MAX(int32_t a, int32_t b) { return a > b ? a : b; }
void MOVEMEMORY(void* dest, const void* src, uint32_t n);
void COPYMEMORY(void* dest, const void* src, uint32_t n);
void FILLMEMORY(void* p, uint32_t n, uint8_t b);
void ZEROMEMORY(void* p, uint32_t n);
inline uint16_t MAKEWORD(uint8_t lo, uint8_t hi) { return static_cast<uint16_t>(hi * 256 + lo); }
inline uint8_t HIBYTE(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
inline uint8_t LOBYTE(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
inline uint32_t MAKELONG(uint16_t lo, uint16_t hi) { return static_cast<uint32_t>(hi) * 65536u + lo; }
inline uint16_t HIWORD(uint32_t v) { return static_cast<uint16_t>(v >> 16); }
inline uint16_t LOWORD(uint32_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
std::string INTTOSTR(int64_t v);

// The current local date and time (from the clock seam).
struct TSYSTEMTIME {
  uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
void GETSYSTEMTIME(TSYSTEMTIME& t);

}  // namespace WINDOWS2
