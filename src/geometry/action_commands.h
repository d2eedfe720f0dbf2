// ACTION: the commands of the action language, and the state of one run they work with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "layout/otdres_tokens.h"
#include "model/nodesunit_record.h"

namespace ACTION {

// State of one run (each nested run has its own).
struct TRUN {
  NODESUNIT::TNODES* outline = nullptr;  // the run outline
  std::string action;                    // the action's name
  std::string name;                      // the glyph's PostScript name
  uint16_t glyph = 0;                    // its 0-based index
  uint16_t line = 0;                     // physical line number, from 1
  OTDRES::TITEMS items;                  // the parsed line
  bool truetype = false;                 // "truetype" asked for the conversion at the end
  std::unique_ptr<NODESUNIT::TNODES> swap;  // slot for the run outline while the clipboard stands in
  int32_t result = 0;
};

// Runs the command named by run.items[1]: -1 when no keyword matches, else 0 or a failure's
// result code (ACTIONERROR set).
int32_t RUNCOMMAND(TRUN& run);

// "<text><line> of <action>": the message form of a failing command.
std::string LINEMESSAGE(const TRUN& run, const std::string& text);

}  // namespace ACTION
