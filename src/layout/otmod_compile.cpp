// The feature compiler: one feature file into lookups, records and gdef entries.
#include "layout/otmod_compile.h"

#include <set>

#include "layout/otmod_classify.h"
#include "layout/otmod_links.h"
#include "layout/otmod_state.h"
#include "model/groups.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace OTMOD {

using OTDRES::ISITEM;
using OTDRES::TYPELOOKUP;

namespace {

constexpr const char* CR = "\r";

// Report-once flags.
enum : int { ONCE_LOOKUPTYPE = 2, ONCE_LOOKUPS = 3, ONCE_ENTRIES = 4, ONCE_GDEF = 5, ONCE_MIX = 9 };

bool isRule(uint16_t c) {
  return (c >= ST_SUB_SINGLE && c <= ST_SUB_LIGATURE) || c == ST_POS_SINGLE || c == ST_POS_PAIR ||
         c == ST_INCLUDE_KERNING || c == ST_INCLUDE_CLASSKERNING;
}
bool isSubCode(uint16_t c) { return c >= ST_SUB_SINGLE && c <= ST_SUB_LIGATURE; }
bool isFlagCode(uint16_t c) { return c >= ST_FLAG_RIGHTTOLEFT && c <= ST_FLAG_IGNOREMARKS; }

// Table, rule kind and lookup type of a rule code.
struct RuleInfo {
  uint16_t table = 0, kind = 0, type = 0;
};
RuleInfo ruleInfo(uint16_t c) {
  if (isSubCode(c)) return {1, uint16_t(c - 100), uint16_t(c - 100)};
  if (c == ST_POS_SINGLE) return {2, 1, 1};
  return {2, 2, 2};
}

uint8_t gdefClass(const OTDRES::TITEM& t) {
  if (ISITEM(t, "baseglyphs")) return 1;
  if (ISITEM(t, "ligatures")) return 2;
  if (ISITEM(t, "marks")) return 3;
  if (ISITEM(t, "components")) return 4;
  return 0;
}

// Item codes with the names that resolve to nothing reported once per file, with the line (1-based)
// where the name first stands.
struct Coder {
  std::string& errors;
  std::set<std::string> reported;
  size_t line = 0;

  std::string operator()(const std::string& token) {
    std::string t = token;
    TCODEFAULT fault = TCODEFAULT::NONE;
    std::string code = GETCODE(t, &fault);
    // A bracketed list that did not become a group was reported with its glyphs already.
    if (fault != TCODEFAULT::NONE && !token.empty() && token[0] != '[' && reported.insert(token).second)
      errors += (fault == TCODEFAULT::UNKNOWN_GROUP ? "Unknown glyph group in line " : "Unknown glyph in line ") +
                std::to_string(line) + ": " + token + CR;
    return code;
  }
};

bool setGdef(OTDRES::TITEMS& items, uint8_t cls, Coder* coder) {
  ZELK3H::GOTGDEF = 1;
  if (items.count >= 2 && ISITEM(items[2], "default")) {
    if (GDEFAULT == 255) GDEFAULT = cls;
    return true;
  }
  for (int k = 2; k <= items.count; ++k) {
    if (GNUMCLASS >= MAXGDEF) return false;
    std::string tok = items[k];
    ++GNUMCLASS;
    GCLASS.push_back(cls);
    GGLYPHS.push_back(coder ? (*coder)(tok) : GETCODE(tok));
  }
  return true;
}

// Room for n more lookups in table t, counting the file's chaining lookups still to come.
bool room(uint16_t t, int n) {
  return int(TYPELOOKUP[t].count()) + int(C_TYPELOOKUP[t].count()) + n <= OTDRES::MAXLOOKUPS;
}

void lookupLimit(std::string& errors, TREPORTONCE& once, uint16_t table) {
  if (once.flags[ONCE_LOOKUPS]) return;
  once.flags[ONCE_LOOKUPS] = 1;
  errors += std::string(table == 1 ? "Too many GSUB features (" : "Too many GPOS features (") +
            std::to_string(OTDRES::RULELOOKUPLIMIT) + " max)\r\n";
}

void mark(TFILELINKS& links, uint16_t table, uint16_t lookup) {
  auto& v = links.contextual[table];
  if (v.size() <= lookup) v.resize(size_t(lookup) + 1, 0);
  v[lookup] = 1;
}

}  // namespace

bool CHECKNUMLOOKUPS(std::string& errors, TREPORTONCE& once, uint16_t table) {
  if (TYPELOOKUP[table].count() < OTDRES::RULELOOKUPLIMIT) return true;
  lookupLimit(errors, once, table);
  return false;
}

bool CHECKNUMENTRIES(std::string& errors, TREPORTONCE& once, uint16_t table, uint16_t lookup) {
  if (TYPELOOKUP[table][lookup].count() < OTDRES::RULEENTRYLIMIT) return true;
  if (!once.flags[ONCE_ENTRIES]) {
    once.flags[ONCE_ENTRIES] = 1;
    errors += "Feature block has too many entries (" + std::to_string(OTDRES::RULEENTRYLIMIT) + " max)\r\n";
  }
  return false;
}

bool SETGDEF(OTDRES::TITEMS& items, uint8_t cls) { return setGdef(items, cls, nullptr); }

bool FEATURETAG(const std::string& token, OTDRES::TSCRIPTTAG& tag) {
  std::string t = token;
  if (!t.empty() && t.back() == '{') t.pop_back();  // "feature liga{"
  if (t.empty() || t.size() > 4) return false;
  for (char ch : t)
    if (uint8_t(ch) < 0x21 || uint8_t(ch) > 0x7E || ch == '{' || ch == '}') return false;
  tag = OTDRES::MAKETAG(t, ' ');  // a shorter tag is padded with spaces, as tags are in the font
  return true;
}

std::string READFEATURE(const std::string& folder, const std::string& name) {
  std::vector<std::string> lines;
  if (!OTDRES::READLINES(OTDRES::FEATUREPATH(folder, name), lines)) return "Could not open";
  return COMPILEFEATURE(lines);
}

std::string COMPILEFEATURE(const std::vector<std::string>& lines) {
  std::string errors;
  Coder code{errors, {}};
  TREPORTONCE once;
  TFILELINKS links;
  int state = 0, resume = 0;  // resume: the block state a group definition inside a block returns to
  uint16_t table = 0, kind = 0, opencode = 0, lookup = 0, chain = 0, guard = 0, pendingFlags = 0;
  bool blockChain = false;  // a chaining lookup serves the open lookup's block
  std::array<bool, 5> groupMsg{};
  size_t blockLine = 0;  // the line that opened the block still open, 0 for none
  size_t skippedClose = 0;  // the last line passed over for its several statements that holds a "}"
  C_TYPELOOKUP[1].clear();
  C_TYPELOOKUP[2].clear();
  for (uint16_t t = 1; t <= 2; ++t) links.start[t] = TYPELOOKUP[t].count();

  OTDRES::TITEMS items, context;
  for (size_t at = 0; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    code.line = at + 1;
    if (OTDRES::READITEMS(line, items) == 0) continue;
    // Statements are read one per line: a line holding more is not compiled (inside a group
    // definition that goes on over several lines the lines are skipped all the same).
    if (!(state == 10 && resume != 0) && OTDRES::SEVERALSTATEMENTS(line)) {
      errors += "More than one statement in line " + std::to_string(at + 1) + ": " +
                WINDOWS2::QUOTELINE(OTDRES::TRIM(line)) +
                " (a feature file holds one statement per line: put each on a line of its own)" + CR;
      if (line.find('}') != std::string::npos) skippedClose = at + 1;
      continue;
    }

    // Bracketed glyph lists of rules become temporary groups (a group definition's list is the
    // group pass's).
    if (state != 10 && !(items[1].size() > 0 && items[1][0] == '@')) {
      for (int k = 1; k <= items.count; ++k) {
        const std::string tok = items[k];
        if (tok.size() < 5 || tok[0] != '[') continue;
        const bool quote = tok.back() == '\'';
        if (!(tok.back() == ']' || (quote && tok[tok.size() - 2] == ']'))) continue;
        const std::string gname = ".t_" + std::to_string(GROUPS::NUMGROUPS + 1);
        if (GROUPS::GROUP_ADD(gname) != 1) {
          errors += std::string("Group overflow - too many Glyph Groups") + CR;
        } else if (GROUPS::GROUP_ADDINPUTSTRING(GROUPS::NUMGROUPS, tok) != 0) {
          errors += "Invalid Glyph Group: " + (tok.size() > 30 ? tok.substr(0, 30) + " ... ]" : tok) + CR;
        } else {
          items[k] = "@" + gname + (quote ? "'" : "");
        }
      }
    }

    int32_t backtrack = 0, input = 0, lookahead = 0, adjustments = 0;
    const bool ctx = OTMOD::CHECKCONTEXTUAL(items, context, backtrack, input, lookahead, adjustments);
    // Group tokens of the rule as it will be compiled (a trailing comment does not count).
    auto isGroup = [](const std::string& t) { return t.size() >= 2 && t[0] == '@'; };
    int groups = 0;
    for (int k = 1; k <= items.count; ++k) groups += isGroup(items[k]);
    const bool group2 = isGroup(items[2]);
    const bool groupLast = items.count > 0 && isGroup(items[items.count]);

    OTDRES::TVALREC v1{}, v2{};
    uint16_t records = 0;
    uint16_t c = state == 10 ? uint16_t(ST_NONE) : GETINFOCODE(items, v1, v2, records);

    if (isSubCode(c) && guard == 2) guard = 100;
    if ((c == ST_POS_SINGLE || c == ST_POS_PAIR) && guard == 1) guard = 100;

    auto groupUse = [&](int k, const char* what) {
      if (groupMsg[size_t(k)]) return;
      groupMsg[size_t(k)] = true;
      errors += std::string("Invalid use of Glyph Group in ") + what + CR;
      c = ST_NONE;
    };
    if (c == ST_SUB_SINGLE && !group2 && groupLast) groupUse(1, "Single Substitution");
    else if (c == ST_SUB_MULTIPLE && groups > 0) groupUse(2, "Multiple Substitution");
    else if (c == ST_SUB_ALTERNATE && (group2 || groups >= 2 || (groups == 1 && items.count >= 5)))
      groupUse(3, "Alternate Substitution");
    else if (c == ST_SUB_LIGATURE && groups > 0) groupUse(4, "Ligature Substitution");

    const std::string trimmed = OTDRES::TRIM(line);
    if (ISITEM(items[1], "feature")) {
      guard = 0;
      pendingFlags = 0;
      OTDRES::TSCRIPTTAG tag{};
      if (!FEATURETAG(items[2], tag)) {
        // A feature line without a readable tag opens no block: its rules would belong to no feature.
        errors += "Invalid feature line in line " + std::to_string(at + 1) + ": " + WINDOWS2::QUOTELINE(trimmed) +
                  " (a feature line names a tag of one to four letters, digits or signs: feature liga {)" + CR;
        continue;
      }
      if (links.feature[0] != 0 && tag != links.feature)
        errors += std::string("More than one type of feature tag in .feax file") + CR;
      // The file's tag is the first feature line's, whatever block stood before it (a gdef block
      // or a group definition).
      if (links.feature[0] == 0) links.feature = tag;
      if (state == 0 || state == 10) {
        state = 1;
        resume = 0;
        c = ST_NONE;
      }
      blockLine = at + 1;
    }
    if (!items[1].empty() && items[1][0] == '@') {
      // A group definition inside a block is skipped up to its closing bracket; the block goes on.
      if (state == 1 || state == 2) {
        if (trimmed.find(']') == std::string::npos) {
          resume = state;
          state = 10;
        }
      } else {
        state = 10;
        resume = 0;
      }
      c = ST_NONE;
    } else if (state == 10 && resume != 0 && trimmed.find(']') != std::string::npos) {
      state = resume;
      resume = 0;
      continue;
    }
    if (ISITEM(items[1], "gdef")) {
      if (state == 0 || state == 10) {
        state = 1;
        resume = 0;
      }
      blockLine = at + 1;
    }
    if (state != 10) {
      if (c == ST_INVALID) errors += "Invalid command: " + WINDOWS2::QUOTELINE(trimmed) + CR;
      else if (c == ST_BAD_SUB) errors += "Invalid SUB command: " + WINDOWS2::QUOTELINE(trimmed) + CR;
      else if (c == ST_BAD_POS) errors += "Invalid POS command: " + WINDOWS2::QUOTELINE(trimmed) + CR;
      if (c == ST_INVALID || c == ST_BAD_SUB || c == ST_BAD_POS) c = ST_NONE;
      // A value record holds 16-bit numbers: a larger one would be stored wrapped round.
      if (c == ST_POS_SINGLE || c == ST_POS_PAIR)
        for (int k = 1; k <= items.count; ++k)
          if ((OTDRES::ISVALUE2(items[k]) & 1) && !VALUEINRANGE(items[k])) {
            errors += "Invalid value in line " + std::to_string(at + 1) + ": " + WINDOWS2::QUOTELINE(trimmed) +
                      " (values lie between -32768 and 32767)" + CR;
            c = ST_NONE;
            break;
          }
    }
    if (state == 10) continue;

    // ---- the rule step ----
    if (state == 1) {
      if (const uint8_t cls = gdefClass(items[1]); cls != 0) {
        if (!setGdef(items, cls, &code) && !once.flags[ONCE_GDEF]) {
          once.flags[ONCE_GDEF] = 1;
          errors += "Too many GDEF entries (" + std::to_string(MAXGDEF) + " max)\r\n";
        }
        c = ST_NONE;
      }
    }
    const RuleInfo ri = ruleInfo(c);
    const bool rule = isRule(c);
    bool stored = false;
    if (state == 1 && rule && links.feature[0] == 0) {
      // Rules after a gdef block and before any feature line would make lookups of no feature.
      errors += "Rule outside a feature block in line " + std::to_string(at + 1) + ": " +
                WINDOWS2::QUOTELINE(trimmed) + " (rules stand inside feature tag { ... } tag;)" + CR;
      continue;
    }
    if (state == 1 && rule) {
      const uint16_t t = ri.table;
      bool ok = CHECKNUMLOOKUPS(errors, once, t);
      if (ok && !room(t, ctx ? 2 : 1)) {
        lookupLimit(errors, once, t);
        ok = false;
      }
      if (ok) {
        blockChain = false;
        if (ctx) {
          chain = C_TYPELOOKUP[t].open(t == 1 ? 6 : 8);
          blockChain = true;
        }
        opencode = c;
        kind = ri.kind;
        table = t;
        if (guard == 0) guard = t;
        state = 2;
        lookup = TYPELOOKUP[t].open(ri.type);
        TYPELOOKUP[t][lookup].flag = pendingFlags;
        if (ctx) mark(links, t, lookup);
        auto counted = [](uint8_t& n) {
          if (n < 255) ++n;
          return n >= 2;
        };
        if (c == ST_INCLUDE_CLASSKERNING && counted(COMPILESTATE.classKernIncludes))
          errors += std::string("(features.classkerning) has already been included") + CR;
        if (c == ST_INCLUDE_KERNING && counted(COMPILESTATE.kernIncludes))
          errors += std::string("(features.kerning) has already been included") + CR;
      }
    }
    if (state == 2 && rule && ri.table == table && (ri.kind == kind || ctx) &&
        CHECKNUMENTRIES(errors, once, table, lookup)) {
      const bool needChain = ctx && !blockChain;
      const bool needReplacement = ctx && TYPELOOKUP[table][lookup].count() > 0;
      const int need = int(needChain) + int(needReplacement);
      if (need > 0 && !room(table, need)) {
        lookupLimit(errors, once, table);
      } else {
        if (needChain) {
          chain = C_TYPELOOKUP[table].open(table == 1 ? 6 : 8);
          blockChain = true;
        }
        if (needReplacement) {
          lookup = TYPELOOKUP[table].open(ri.type);
          kind = ri.kind;
          mark(links, table, lookup);
        }
        std::string s;
        switch (c) {
          case ST_SUB_SINGLE: s = code(items[2]) + code(items[4]); break;
          case ST_SUB_MULTIPLE:
          case ST_SUB_ALTERNATE:
            s = code(items[2]);
            for (int k = 4; k <= items.count; ++k) s += code(items[k]);
            break;
          case ST_SUB_LIGATURE:
            for (int k = 2; k <= items.count - 2; ++k) s += code(items[k]);
            s += code(items[items.count]);
            break;
          case ST_POS_SINGLE: s = code(items[2]) + GETVALUES(v1); break;
          case ST_POS_PAIR: s = code(items[2]) + code(items[3]) + GETVALUES(v1) + GETVALUES(v2); break;
          case ST_INCLUDE_KERNING: s = "k0000"; break;
          default: s = "c0000"; break;
        }
        auto& entries = TYPELOOKUP[table][lookup].entries;
        entries.push_back(OTDRES::TENTRY{1, 0, std::string(), std::move(s)});
        stored = true;
      }
    }
    if (state == 2 && isSubCode(c) && adjustments > 0)
      errors += std::string("Invalid use of an Adjustment Value in Substitution") + CR;
    if (isFlagCode(c)) {
      const uint16_t bit = uint16_t(1u << (c - ST_FLAG_RIGHTTOLEFT));
      if (state == 2) TYPELOOKUP[table][lookup].flag |= bit;
      else pendingFlags |= bit;  // a flag at the head of a block serves the block's lookup
    }
    if (ISITEM(items[1], "}") && (state == 1 || state == 2)) {
      blockLine = 0;
      state = 1;
      pendingFlags = 0;
      c = ST_NONE;
    }
    const bool includePair = (c == ST_INCLUDE_KERNING && opencode == ST_INCLUDE_CLASSKERNING) ||
                             (c == ST_INCLUDE_CLASSKERNING && opencode == ST_INCLUDE_KERNING);
    if (state == 2 && c != ST_NONE && c != opencode && !ctx && !isFlagCode(c) && !includePair &&
        !once.flags[ONCE_LOOKUPTYPE]) {
      once.flags[ONCE_LOOKUPTYPE] = 1;
      errors += std::string("Only one lookup type per feature block allowed") + CR;
    }
    if (guard == 100 && !once.flags[ONCE_MIX]) {
      once.flags[ONCE_MIX] = 1;
      errors += std::string("Cannot mix POS and SUB in same lookup.") + CR;
    }

    // The chaining entry of a contextual rule names the lookup that holds its replacement.
    if (stored && ctx) {
      std::string tail;
      int ni = input, nl = lookahead;
      for (int k = 2; k <= backtrack + 1; ++k) tail += code(context[k]);
      if (isSubCode(c)) {
        for (int k = backtrack + 2; k <= backtrack + input + lookahead + 1; ++k) tail += code(context[k]);
      } else {
        ni = nl = 0;
        for (int k = backtrack + 2; k <= backtrack + input + 1; ++k)
          if (!OTDRES::ISVALUE(context[k])) tail += code(context[k]), ++ni;
        for (int k = backtrack + input + 2; k <= backtrack + input + lookahead + 1; ++k)
          if (!OTDRES::ISVALUE(context[k])) tail += code(context[k]), ++nl;
      }
      if (ni >= 1) {
        std::string head = HEXITEM('g', lookup) + HEXITEM('g', uint16_t(backtrack)) + HEXITEM('g', uint16_t(ni)) +
                           HEXITEM('g', uint16_t(nl));
        C_TYPELOOKUP[table][chain].entries.push_back(OTDRES::TENTRY{1, 0, std::string(), head + tail});
      }
    }
  }

  // (a block whose "}" stands on a line passed over is not reported again)
  if (blockLine != 0 && skippedClose < blockLine)
    errors += "Missing } at the end of the file: the block of line " + std::to_string(blockLine) + " (" +
              WINDOWS2::QUOTELINE(OTDRES::TRIM(lines[blockLine - 1])) + ") is not closed" + CR;

  // The file's chaining lookups follow its other lookups.
  for (uint16_t t = 1; t <= 2; ++t) {
    for (auto& l : C_TYPELOOKUP[t].lookups)
      if (l.count() > 0) TYPELOOKUP[t].lookups.push_back(std::move(l));
    C_TYPELOOKUP[t].clear();
  }
  LINKFEATURES(lines, links, errors);
  return errors;
}

}  // namespace OTMOD
