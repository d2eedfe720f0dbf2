// VARDIA: what the variation window and its dialogs share. The two exchange buffers through which
// a location travels into and out of the location dialogs, the small exchange globals, and the
// helpers that turn typed text into numbers and back: a checked number from a field, the text of
// a 16.16 value, a name string stored under a name ID, and the axis remapping string (the text
// form of an axis's avar segment map).
#pragma once

#include <cstdint>
#include <string>

#include "variation/varimod_model.h"

namespace VARDIA {

using VARIMOD::Ttuples;

// A location being edited in the master-location dialog. All tuples are F2Dot14 in host order.
struct Ttuplebuffer {
  Ttuples peak{};
  Ttuples start{};
  Ttuples end{};
  uint8_t intermediate = 0;     // start and end given explicitly
  uint16_t sharedindex = 0;     // 0 = own location, k = shared location k (1-based)
  uint8_t accepted = 0;         // the dialog closed with OK
  uint8_t regionsprepared = 0;  // start and end pre-filled since the intermediate box went on
};

// The location chosen in the location selector; kept between uses.
struct Tcoordinatebuffer {
  VARIMOD::TCOORDINATES coordinates{};  // user coordinates, 16.16, host order
  Ttuples tuple{};                      // the same location normalised with the avar maps
  uint16_t instance = 0;                // 0 custom, k named instance k
  uint8_t accepted = 0;
  std::string name;                     // empty: no location chosen yet
  uint8_t viewer = 0;                   // the selector runs as the read-only viewer
};

extern Ttuplebuffer TUPLEBUFFER;
extern Tcoordinatebuffer COORDINATEBUFFER;
extern uint16_t EDIT_INDEX;            // 0-based axis, instance or region handed to an edit dialog
extern uint16_t DEFAULTINSTANCEINDEX;  // 1-based default instance found while listing; 0 none
extern uint16_t TFFPARAMS_COLOURON;
extern uint16_t TFFPARAMS_PALETTE;

uint16_t SWAPWORD(uint16_t w);
int32_t SWAPFIXED(int32_t f);

// Stores s as the string of a variation name ID and returns the ID used: IDs 0xFFFF and 0..255
// take a new ID (256 for the first variation name).
uint16_t SETNAMESTRING(uint16_t id, const std::string& s);
// True when name ID id, which instance (1-based) names one of its fields with, also names
// something else: another field of an instance, an axis, or a label of the opened font's STAT
// table. A renamed field then takes a name ID of its own.
bool NAMEIDSHARED(uint16_t id, uint16_t instance, bool subfamily);

// The text shown for a value: rounded to 0.0001 (16.16 overload), up to 15 significant digits,
// no trailing zeros ("400", "0.5").
std::string DISPLAYFIXED(int32_t f);
std::string DISPLAYFIXED(double d);

// The standard text-to-float conversion: the whole trimmed text must be a number.
bool TEXTTOFLOAT(const std::string& s, double& value);

// Reads one number within min..max. A failure with showmessage set reports "Invalid input" or
// "Number out of range (min-max)" and clears the flag; with the flag already clear an out-of-range
// number is accepted.
bool GETFLOAT(const std::string& s, double& value, double min, double max, bool& showmessage);

// The remapping string of axis (0-based): "from:to" pairs in user units, two spaces after each.
std::string MAKEAVARSTRING(uint16_t axis);
// Checks a remapping string and, when it is valid, replaces the axis's avar segment map.
bool READAVARSTRING(const std::string& s, uint16_t axis);

// The label of an axis row in the location dialogs: tag [default]  (min - max).
std::string AXISLABEL(int axis);

}  // namespace VARDIA
