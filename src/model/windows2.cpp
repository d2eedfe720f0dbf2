/*
 * Sends messages to an installable box and gives small text, memory and clock helpers. MESSAGEBOX
 * asks the function held by hook(), which SETMESSAGEBOXHOOK replaces, and falls back to standard
 * error while none is set. MBOX is true just while the answer is awaited.
 */
#include "model/windows2.h"

#include <cstring>
#include <ctime>
#include <iostream>

#include "model/hooklist.h"
#include "model/seams.h"

namespace WINDOWS2 {

bool MBOX = false;
int32_t SDIALOGCOUNT = 0, SDIALOGCOUNT2 = 0, SDIALOGCOUNT3 = 0;

namespace {
MessageBoxHook& hook() {
  // until the windows install theirs, messages go to the standard error stream
  static MessageBoxHook h = HOOKLIST::AWAITED(h, "WINDOWS2::SETMESSAGEBOXHOOK");
  return h;
}
}  // namespace

void SETMESSAGEBOXHOOK(MessageBoxHook h) { hook() = std::move(h); }

uint32_t MESSAGEBOX(uint32_t /*owner*/, const std::string& text, const std::string& caption, uint32_t flags) {
  MBOX = true;
  uint32_t answer;
  if (hook()) {
    answer = hook()(text, caption, flags);
  } else {
    std::cerr << caption << ": " << text << '\n';
    // With nobody to ask, the two questions that offer Yes get IDYES; other flags,
    // MB_OKCANCEL_QUESTION among them, get IDOK.
    answer = (flags == MB_YESNO_QUESTION || flags == MB_YESNOCANCEL_QUESTION) ? IDYES : IDOK;
  }
  MBOX = false;
  return answer;
}

std::string QUOTELINE(const std::string& line, size_t max) {
  size_t n = line.size();
  if (n > max) {
    // Here line[n] is the first byte dropped, so a character straddling the cut goes whole: with
    // max 80 and a two-byte character at bytes 79 and 80, n becomes 79.
    n = max;
    // not inside a UTF-8 sequence: back to the byte that begins the character
    while (n > 0 && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80) --n;
  }
  std::string q = line.substr(0, n);
  for (char& c : q)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') c = ' ';
  if (n < line.size()) q += "\u2026";
  return q;
}

// A zero count skips the call, so the pointers may then be null.
void MOVEMEMORY(void* dest, const void* src, uint32_t n) { if (n) std::memmove(dest, src, n); }
void COPYMEMORY(void* dest, const void* src, uint32_t n) { if (n) std::memmove(dest, src, n); }
void FILLMEMORY(void* p, uint32_t n, uint8_t b) { if (n) std::memset(p, b, n); }
void ZEROMEMORY(void* p, uint32_t n) { if (n) std::memset(p, 0, n); }

std::string INTTOSTR(int64_t v) { return std::to_string(v); }

void GETSYSTEMTIME(TSYSTEMTIME& t) {
  std::time_t now = zelk::clockNow();
  std::tm tmv{};
  localtime_r(&now, &tmv);
  // tm_year counts from 1900 and tm_mon from 0.
  t.wYear = static_cast<uint16_t>(tmv.tm_year + 1900);
  t.wMonth = static_cast<uint16_t>(tmv.tm_mon + 1);
  t.wDayOfWeek = 0;
  t.wDay = static_cast<uint16_t>(tmv.tm_mday);
  t.wHour = static_cast<uint16_t>(tmv.tm_hour);
  t.wMinute = static_cast<uint16_t>(tmv.tm_min);
  t.wSecond = static_cast<uint16_t>(tmv.tm_sec);
  t.wMilliseconds = 0;
}

}  // namespace WINDOWS2
