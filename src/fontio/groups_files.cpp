// The binary groups table and the group text files.
#include "fontio/groups_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "model/seams.h"
#include "model/windows2.h"

namespace GROUPS {

namespace {

// Converts the glyph groups in GROUPLIST to and from a binary table and a text of @name blocks.
// Binary reading parses into staging records first, and SETGROUPS then replaces the whole store;
// text reading changes the store directly while tokens arrive. Store indices start at 1, and 0
// stands for no group. The binary writer and parser must agree on record size and definition
// counts, since nothing else marks where a group ends.
constexpr char CR = 13;

// Drops control characters as well as spaces. The unsigned cast keeps bytes from 128 up, which
// would compare as negative where char is signed.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Each of these bytes is a token by itself, so "[A]" reads as "[", "A" and "]". '@' is not among
// them and stays attached to its name.
bool special(int c) { return c == '#' || c == ';' || c == '=' || c == '[' || c == ']'; }

// A group as the binary reader leaves it: derived data empty, definitions from the file.
TGROUP freshGroup(const TGROUP_TRANS& rec) {
  TGROUP g;
  GROUP_FROM_TRANS(g, rec);
  g.glyphs.clear();
  // The parser appends through defs, so it must exist by now. defcount keeps the file's value,
  // which tells the parser how many strings follow.
  g.defs.emplace();
  g.built = 0;
  g.validcount = 0;
  g.valid.emplace();
  return g;
}

}  // namespace

// ---- records --------------------------------------------------------------------------------

void GROUP_TO_TRANS(const TGROUP& g, TGROUP_TRANS& rec) {
  // Bytes 40, 52 and 61 onwards belong to no field copied below, so this is what makes them zero.
  rec.raw.fill(0);
  std::copy(g.name.begin(), g.name.end(), rec.raw.begin());
  rec.raw[31] = 0;
  zelk::putLE32(rec.raw.data() + 32, g.flags);
  zelk::putLE32(rec.raw.data() + 36, g.reserved);
  zelk::putLE32(rec.raw.data() + 44, uint32_t(g.cursor));
  zelk::putLE32(rec.raw.data() + 48, uint32_t(g.defcount));
  rec.raw[56] = g.built;
  zelk::putLE32(rec.raw.data() + 57, uint32_t(g.validcount));
  zelk::putLE16(rec.raw.data() + 65, g.firstglyph);
}

void GROUP_FROM_TRANS(TGROUP& g, const TGROUP_TRANS& rec) {
  std::copy_n(rec.raw.begin(), 32, g.name.begin());
  g.name[31] = 0;
  g.flags = rec.flags();
  g.reserved = rec.reserved();
  g.cursor = rec.cursor();
  g.defcount = rec.defcount();
  g.built = rec.built();
  g.validcount = rec.validcount();
  g.firstglyph = rec.firstglyph();
}

// ---- binary table ---------------------------------------------------------------------------

uint32_t WRITEGROUPSDATA(zelk::ByteWriter& f) {
  const size_t start = f.size();
  const int32_t count = std::clamp(NUMGROUPS, 0, MAXGROUPS);
  f.u32le(uint32_t(GROUPTRANSSIZE));
  f.u32le(uint32_t(count));
  for (int32_t i = 1; i <= count; ++i) {
    TGROUP& g = GROUPLIST[i];
    // The stored count must match the strings written after the record, as the reader relies on it
    // to find the next group.
    g.defcount = g.defs ? int32_t(g.defs->size()) : 0;
    TGROUP_TRANS rec;
    GROUP_TO_TRANS(g, rec);
    f.append(rec.raw.data(), rec.raw.size());
    if (!g.defs) continue;
    for (const std::string& s : *g.defs) {
      // The same reduced length governs the byte and the data, so the table stays in step: a
      // string of 300 bytes is written as 44 and its first 44 bytes.
      const uint8_t len = uint8_t(s.size() % 256);
      f.u8(len);
      f.append(s.data(), len);
    }
  }
  return uint32_t(f.size() - start);
}

bool PARSEGROUPSDATA(zelk::ByteReader& f, std::vector<TGROUP>& complete) {
  complete.clear();
  const int32_t size = f.s32le();
  const int32_t count = f.s32le();
  if (!f.ok() || size != GROUPTRANSSIZE || count < 0 || count > MAXGROUPS) return false;
  for (int32_t i = 1; i <= count; ++i) {
    TGROUP_TRANS rec;
    if (!f.bytes(rec.raw.data(), rec.raw.size())) return false;
    // The name holds 1 to 31 characters and its terminator within the 32 bytes.
    if (rec.raw[0] == 0 || rec.raw[31] != 0) return false;
    TGROUP g = freshGroup(rec);
    if (g.defcount < 0 || size_t(g.defcount) > f.remaining()) return false;  // each needs a byte
    for (int32_t k = 0; k < g.defcount; ++k) {
      const uint8_t len = f.u8();
      std::string s(len, '\0');
      if (!f.ok() || !f.bytes(s.data(), len)) return false;
      s.resize(std::find(s.begin(), s.end(), '\0') - s.begin());  // text up to the first zero
      g.defs->push_back(std::move(s));
    }
    // Reached only once all definitions were read, so a failure never leaves a partial group in
    // the result.
    complete.push_back(std::move(g));
  }
  return true;
}

void SETGROUPS(std::vector<TGROUP>&& groups) {
  CLEARGROUPS();
  const size_t n = std::min<size_t>(groups.size(), MAXGROUPS);
  // Staged groups count from 0 and the store from 1: groups[0] goes to GROUPLIST[1].
  for (size_t i = 0; i < n; ++i) GROUPLIST[i + 1] = std::move(groups[i]);
  NUMGROUPS = int32_t(n);
}

bool READGROUPSDATA(zelk::ByteReader& f) {
  std::vector<TGROUP> groups;
  const bool ok = PARSEGROUPSDATA(f, groups);
  // Runs after a failed parse too. A bad header therefore leaves NUMGROUPS at 0, and the former
  // groups are not kept.
  SETGROUPS(std::move(groups));
  return ok;
}

// ---- group text -----------------------------------------------------------------------------

int32_t WRITEGROUPSTEXT(std::ostream& t, int32_t index) {
  if (index < 1 || index > MAXGROUPS) return 0;
  TGROUP& g = GROUPLIST[index];
  t << "@" << trim(g.NAME()) << " = [\n";
  static const std::pair<uint32_t, const char*> flagLines[] = {
      {LINK_LSB, "# LINK_LSB"}, {LINK_RSB, "# LINK_RSB"}, {KERN_1ST, "# KERN_1ST"},
      {KERN_2ND, "# KERN_2ND"}, {KERN_CLASS, "# KERN_CLASS"}};
  for (const auto& [bit, line] : flagLines)
    if (g.flags & bit) t << line << "\n";
  // Rewinds the group before its definition strings are fetched one after another.
  g.cursor = 0;
  const int32_t n = GROUP_GETNUMGLYPHS(index);
  for (int32_t k = 0; k < n; ++k) t << GROUP_GETNAMEFROMGLYPHSTRING(GROUP_NEXTGLYPHSTRING(index)) << "\n";
  t << "];\n\n";
  return 0;
}

std::string READNEXTSTRING(std::istream& f) {
  int c = f.get();
  while (c != EOF && c <= 0x20) c = f.get();
  if (c == EOF) return {};
  std::string s(1, char(c));
  if (special(c)) return s;
  for (;;) {
    const int n = f.peek();
    // EOF is tested apart from the blanks because it is negative and would also pass the <= 0x20
    // test.
    if (n == EOF || n <= 0x20 || special(n)) break;  // a special byte stays for the next call
    s.push_back(char(f.get()));
  }
  // The end-of-file bit stays set, so the next call gets EOF at once and returns the empty token.
  if (f.eof()) f.clear(f.rdstate() & ~std::ios::failbit);
  return trim(s);
}

std::string READTOENDLINE(std::istream& f) {
  std::string s;
  // The line end is left in the stream, where READNEXTSTRING skips it as a blank.
  for (int c = f.peek(); c != EOF && c != '\r' && c != '\n'; c = f.peek()) s.push_back(char(f.get()));
  return trim(s);
}

std::string READGROUPSTEXT(std::istream& f, bool overwrite) {
  std::string messages;
  // The group whose block is open, or 0 between blocks and while an unwanted block is passed over.
  int32_t c = 0;
  bool bad = false;
  for (;;) {
    const std::string tok = READNEXTSTRING(f);
    if (tok.empty()) break;
    if (tok[0] == '#') {
      // '#' arrives as its own token, so the flag name is the rest of the line, matched in any
      // letter case.
      const std::string comment = upper(READTOENDLINE(f));
      if (c == 0) continue;
      uint32_t& flags = GROUPLIST[c].flags;
      if (comment == "LINK_LSB") flags |= LINK_LSB;
      else if (comment == "LINK_RSB") flags |= LINK_RSB;
      else if (comment == "KERN_1ST") flags |= KERN_1ST;
      else if (comment == "KERN_2ND") flags |= KERN_2ND;
      else if (comment == "KERN_CLASS") flags |= KERN_CLASS;
      // Link flags win over kerning flags whatever the order of the lines, because this runs after
      // each comment line: KERN_1ST followed by LINK_LSB leaves just LINK_LSB.
      if (flags & (LINK_LSB | LINK_RSB)) flags &= ~uint32_t(KERN_1ST | KERN_2ND | KERN_CLASS);
      continue;
    }
    if (c == 0 && tok.size() >= 2 && tok[0] == '@') {
      // Only "@name = [" opens a block. A name used in any other way is passed over, together with
      // the token read for this test.
      if (READNEXTSTRING(f) != "=") continue;
      if (READNEXTSTRING(f) != "[") continue;
      const std::string n = tok.substr(1);
      bad = false;
      c = GROUP_FIND(n);
      if (c == 0) {
        if (GRCHECKPS(n) && n.size() <= 30) {
          // A new group is taken to be the last one. If adding fails, c stays 0 and the block's
          // members are ignored.
          if (GROUP_ADD(n) == 1) c = NUMGROUPS;
        } else {
          messages += "Invalid group name: " + WINDOWS2::QUOTELINE(n) + CR;
        }
      } else if (overwrite) {
        GROUP_FREEGROUP(c, false);  // the old members' glyph data goes with them
        GROUPLIST[c].defs.emplace();
        messages += "Group @" + GROUPLIST[c].NAME() + " overwritten." + CR;
      } else {
        messages += "Group @" + GROUPLIST[c].NAME() +
                    (c > NUMINTERNALGROUPS ? " already defined in another feature." : " overridden by a loaded group.") + CR;
        // With no group open, the members that follow are skipped and the existing ones stay as
        // they are.
        c = 0;
      }
      continue;
    }
    if (tok == "]") {
      // Reported at the closing bracket, so a group gets one message however many of its names
      // were refused.
      if (bad && c != 0) messages += "Group @" + GROUPLIST[c].NAME() + " contained invalid glyph name(s)." + CR;
      c = 0;
      continue;
    }
    // Tokens outside a block end up here with c at 0 and are dropped, among them the ";" after a
    // closing bracket.
    if (c != 0 && GROUP_ADDGLYPHEX(tok, c) != 0) bad = true;
  }
  return messages;
}

// ---- whole files ----------------------------------------------------------------------------

bool WRITEGROUPSFILE(const std::filesystem::path& path, const std::vector<int32_t>& groups) {
  std::ostringstream t;
  for (int32_t i : groups)
    if (i >= 1 && i <= NUMGROUPS) WRITEGROUPSTEXT(t, i);
  // The whole text is built in memory first, so the file is written in a single call.
  const std::string s = t.str();
  return zelk::writeFileAtomic(path, s.data(), s.size());
}

// True means only that the file could be read; problems in its content show up in messages, which
// is replaced, or left untouched on false.
bool READGROUPSFILE(const std::filesystem::path& path, bool overwrite, std::string& messages) {
  const auto text = zelk::readWholeText(path);  // a regular file only: no FIFO, no device
  if (!text) return false;
  std::istringstream f(*text);
  messages = READGROUPSTEXT(f, overwrite);
  return true;
}

}  // namespace GROUPS
