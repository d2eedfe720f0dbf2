// TTHMOD: what a save of a font file tells the user in words: the question before a save that
// leaves out tables the font holds, and why a save could not write its file (the file may not
// be replaced, its folder takes no file, the disk is full, or a step of the writer failed).
#pragma once

#include <cstdint>
#include <string>

#include "model/seams.h"

namespace TTHMOD {

// The words of the step that stopped the last save when it knows more than its stage tells (the
// table it could not copy, the memory that ran out), with that stage; every save clears it.
struct TSAVESTOP {
  int32_t stage = -1;
  std::string text;
};
extern TSAVESTOP SAVESTOP;

// What the user is told before a save that leaves out tables the font holds (the program asks
// whether to go on): why they go and the notice naming them (TABLESNOTICE of LOSTTABLES); empty
// when the save keeps them all.
std::string LOSTTABLESNOTICE();

// Why a file could not be written, in words that follow "Could not save file: " ("the disk is
// full", "its folder does not exist"); empty for no fault.
std::string WRITEFAULTREASON(const zelk::TWriteFault& fault);
// The message of a write that failed with `fault`: "Could not save file: " + its reason + ".",
// then the file on a line of its own (the file the fault names, a link's target say, else name).
// A folder that takes no file: "Could not save file here: " + why + ". Try a different
// directory." and name.
std::string WRITEFAILURETEXT(const zelk::TWriteFault& fault, const std::string& name);
// Why the last save of a font file (SAVEFONT) failed: its write fault, else what SAVESTOP says,
// else the step its stage (ETRACK) names.
std::string SAVEFAILUREREASON();
// The message of that failed save to `name`, as WRITEFAILURETEXT words it.
std::string SAVEFAILURETEXT(const std::string& name);

}  // namespace TTHMOD
