// CFF: the standard strings, by string id and by name.
#pragma once

#include <cstdint>
#include <string>

namespace CFF {

constexpr uint32_t NSTDSTRINGS = 391;

// The standard string of id `sid`; empty for an id of the font's own strings (391 and above).
const char* STANDARDSTRING(uint32_t sid);
// The string id of a standard string; -1 when `name` is none.
int32_t STANDARDSID(const std::string& name);

}  // namespace CFF
