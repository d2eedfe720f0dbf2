// OTMOD: the compile driver that the save runs when the font takes its layout from feature
// files, and the installation of the compiler into the save driver.
//
// Error text: for every file that reported something, its name, ":", a carriage return, its
// messages (each ended by a carriage return) and one more carriage return. The group pass's
// blocks come first, then the compile's, then the link step's messages.
#pragma once

#include <cstdint>
#include <string>

namespace OTMOD {

// The group pass: clears the error text, reads the group definitions of every selected file;
// returns the number of files that reported something.
int32_t CREATEOT_CLASSES(uint16_t glyphcount);
// The group definitions of folder/opentype/name.feax into the group store (existing groups
// stay); its messages, "Open Error" when the file cannot be opened.
std::string READCLASSES(const std::string& folder, const std::string& name);
// The compile pass: clears the compile state and compiles every selected file; returns the
// number of files that reported something.
int32_t CREATEOT_1(uint16_t glyphcount);

// Puts the compiler's routines into the save driver's layout seam.
void INSTALLLAYOUTCOMPILER();

}  // namespace OTMOD
