// Edits of a variable glyph at one of its masters, stored as the editor stores a master's outline,
// and the glyph variations of a written font as fontTools decodes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "model/nodesunit_record.h"

namespace zelktest {

// Glyph g's outline at master m (1-based), as shown with that master's row chosen, changed by
// `edit` and stored as that master's deltas (the Glyph metrics dialog and the origin and advance
// lines store it so). A failed store fails the calling test.
void editAtMaster(int g, uint16_t m, const std::function<void(NODESUNIT::TNODES&)>& edit);

// gvar as fontTools decodes it, glyph by glyph (a failed read fails the calling test).
std::string decodedGvar(const std::filesystem::path& font);

}  // namespace zelktest
