// Preferences: the application's key-value store (an INI file of organisation "Zelk",
// application "Zelk"; every value a string of at most 255 characters), the keys the program
// keeps with their defaults, and reading and writing them in their fixed orders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OSSPEC {

// Nothing to open: returns true.
bool PREF_OPEN(int32_t flag);
// The key's value as an integer: def when the key is missing, empty or not an integer.
int32_t PREF_READVALUE(const std::string& key, int32_t def);
// The key's text (at most 255 characters); "" when missing.
std::string PREF_READ(const std::string& key);
// Stores value (at most 255 characters) under key.
void PREF_WRITE(const std::string& key, const std::string& value);
// Writes the store to disk; false when that fails.
bool PREF_CLOSE(int32_t flag);
// The store's file (for the program's own diagnostics and tests).
std::string PREF_FILENAME();

}  // namespace OSSPEC

namespace ZELK3PREFS {

constexpr int MAXVALUE = 255;

// Integer text as the store understands it: optional leading blanks, a sign, decimal digits or
// "$"/"0x" followed by hexadecimal digits, in the 32-bit range. false when it is not one.
bool PARSEINT(const std::string& s, int32_t& v);

// How a stored text becomes the value in memory.
enum class READAS {
  FLAGNZ,    // true when the number is not 0
  FLAG1,     // true only when the number is 1
  NUMBER,    // integer
  NUMBER16,  // integer kept as a 16-bit unsigned value
  TENTHS,    // integer divided by 10
  TEXT,      // the string
};

// Reads the stored keys from first to last (inclusive, in the read order) into their homes.
void READRANGE(const std::string& first, const std::string& last);
// Keys in the read order (for checks).
std::vector<std::string> READORDER();

// The main window's facts written with the preferences.
struct TWINDOWFACTS {
  bool maximised = false;
  int32_t width = 0, height = 0;
  bool mapShown = false;
  int32_t mapWidth = 0, mapHeight = 0;
};
// Writes every preference in the write order, then synchronises the store. false when the
// store could not be written (the caller reports it).
bool WRITEPREFERENCES(const TWINDOWFACTS& w);

}  // namespace ZELK3PREFS
