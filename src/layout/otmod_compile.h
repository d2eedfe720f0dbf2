// OTMOD: the feature compiler. READFEATURE compiles one feature file (".feax" in the data
// folder's "opentype" sub-folder) into the lookups, records and gdef entries of the compiler
// state, and returns the file's messages.
//
// The language, one statement per line, keywords in any case:
//   # text                          comment (the file's first one is its description)
//   languagesystem latn dflt;       the file's feature goes to this script and language system
//   feature liga { ... } liga;      the feature block (one feature tag per file)
//   gdef { marks acute grave; }     GDEF classes: baseglyphs, ligatures, marks, components,
//                                   each with glyphs or "default"
//   @name = [a b c];                glyph group (read by the group pass)
//   lookupflag IgnoreMarks;         RightToLeft, IgnoreBaseGlyphs, IgnoreLigatures, IgnoreMarks
//   sub a by b;  sub a by b c;  sub a from [b c];  sub f i by fi;
//   pos a 50;  pos a <10 0 50 0>;  pos a b -30;  pos a b <0 0 -30 0> <0 0 10 0>;
//   include (features.kerning);  include (features.classkerning);
//   sub x a' y by b;  pos x a' -20 y;   contextual rules (marked glyphs are the input)
// A glyph is a name, "uni" + 4 hex digits, "glyph" + a glyph number, "@" + a group name or a
// bracketed list, which becomes a temporary group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layout/otdres_tokens.h"

namespace OTMOD {

// Compiles folder/opentype/name.feax; the file's messages, each ended by a carriage return
// (the two limit messages by a carriage return and a line feed); empty when there are none.
std::string READFEATURE(const std::string& folder, const std::string& name);
// The same for the lines of a feature file already read.
std::string COMPILEFEATURE(const std::vector<std::string>& lines);

// Per-file report-once flags (1..10).
struct TREPORTONCE {
  std::array<uint8_t, 11> flags{};
};

// True when table t may open another lookup for a rule; else the limit message, once per file.
bool CHECKNUMLOOKUPS(std::string& errors, TREPORTONCE& once, uint16_t table);
// True when the lookup may take another rule; else the limit message, once per file.
bool CHECKNUMENTRIES(std::string& errors, TREPORTONCE& once, uint16_t table, uint16_t lookup);
// A gdef class line (class 1..4); false when the gdef entries are full.
bool SETGDEF(OTDRES::TITEMS& items, uint8_t cls);
// The tag a feature line's second token names ("liga", "ss1" padded with a space, "liga{"); false
// for no token, a token of more than four characters or one holding a blank, a control character or
// a brace.
bool FEATURETAG(const std::string& token, OTDRES::TSCRIPTTAG& tag);

}  // namespace OTMOD
