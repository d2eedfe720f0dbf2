// What a save keeps after the everyday edits of the glyph set and names: tables that still fit
// the glyphs, name records outside the language table, glyph names with suffixes, and where the
// file goes (symbolic links, folders that take no file, no private temporary folder).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_names.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tabledir.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_psnames.h"
#include "model/tthmod_removal.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

void initProgram() { zelktest::initFontProgram(); }

void open(const fs::path& font) {
  initProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(font.string(), 0)) << font << " stage " << TTHMOD::ETRACK;
}

void saveAs(const fs::path& out) {
  TTHMOD::OUTPUTTYPE = out.extension() == ".otf" ? 1 : 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN)
      << "stage " << TTHMOD::ETRACK;
}

void addGlyph() {
  TTHMOD::ADDNEWGLYPH();
  TTHMOD::NUMGLYPHS = uint16_t(TTHMOD::NUMGLYPHS + 1);
}

std::string tags(const std::vector<TTHMOD::TTABLETYPE>& list) {
  std::string s;
  for (const auto& t : list) s += std::string(t.data(), 4) + "|";
  return s;
}

std::string python(const char* script, const std::vector<std::string>& args) {
  bool ok = false;
  const std::string out = zelktest::runPython(script, args, &ok);
  EXPECT_TRUE(ok) << out;
  return out;
}

// Tables of the source missing or changed in the saved font (the program's own tables aside), and
// whether hb-shape gives the same glyphs and positions for a few words (glyph names compared).
const char* kKeptScript = R"PY(
import sys, struct, subprocess
src, out = sys.argv[1], sys.argv[2]
def tables(p):
    b = open(p, 'rb').read(); n = struct.unpack('>H', b[4:6])[0]; t = {}
    for i in range(n):
        tag, cs, off, ln = struct.unpack('>4sLLL', b[12 + 16 * i: 28 + 16 * i]); t[tag.decode('latin1')] = b[off:off + ln]
    return t
s, o = tables(src), tables(out)
own = {"OS/2", "post", "hhea", "maxp", "glyf", "loca", "head", "hmtx", "name", "cmap", "DSIG", "CFF ", "kern", "gasp", "cvt ", "fpgm", "prep"}
lost = sorted(t for t in s if t not in own and t not in o)
changed = sorted(t for t in s if t not in own and t in o and o[t] != s[t])
def shape(p):
    r = subprocess.run(['hb-shape', '--no-clusters', p, 'AV ffi fi Te'], capture_output=True, text=True)
    return r.stdout.strip()
print('lost', lost, 'changed', changed, 'shaping', 'same' if shape(src) == shape(out) else shape(src) + ' / ' + shape(out))
)PY";

struct TAddCase {
  const char* font;
  const char* saved;
};

class AddedGlyph : public ::testing::TestWithParam<TAddCase> {};

// A glyph appended leaves every glyph index as it was: the layout tables and the tables the
// program does not model stay, and shaping does not change.
TEST_P(AddedGlyph, KeepsTablesThatIndexGlyphs) {
  const fs::path source = zelktest::fontPath(GetParam().font);
  zelktest::TempDir dir;
  open(source);
  addGlyph();
  EXPECT_TRUE(TTHMOD::GLYPHINDEXESKEPT());
  EXPECT_EQ(tags(TTHMOD::DROPPEDTABLES()), "");
  EXPECT_EQ(TTHMOD::DROPPEDTABLESNOTICE(), "");
  const fs::path out = dir / GetParam().saved;
  saveAs(out);
  EXPECT_EQ(python(kKeptScript, {source.string(), out.string()}), "lost [] changed [] shaping same\n");
}

INSTANTIATE_TEST_SUITE_P(Fonts, AddedGlyph,
                         ::testing::Values(TAddCase{"DejaVuSans.ttf", "added.ttf"},
                                           TAddCase{"LiberationSans-Regular.ttf", "added.ttf"},
                                           TAddCase{"LeagueSpartan-Regular.otf", "added.otf"}));

// Graphite's tables work only together: Gloc has an entry for every glyph and indexes Glat, Silf
// refers to both and to Feat, Sill to Feat. Unedited they all stay as they came; once a glyph is
// added (Gloc no longer fits), all five go and the notice names each. Either way
// ots-sanitize says nothing of the saved font that it does not say of the source, and shaping the
// untouched text does not change.
TEST(TableSets, GraphiteTablesStayOrGoTogether) {
  const struct {
    const char* edit;
    const char* dropped;
    const char* report;
  } cases[] = {
      {"none", "",
       "graphite ['Feat', 'Glat', 'Gloc', 'Silf', 'Sill'] as they came; ots adds []; shaping same; graphite2 same\n"},
      {"glyph added", "Feat|Glat|Gloc|Silf|Sill|", "graphite []; ots adds []; shaping same\n"},
  };
  const fs::path source = zelktest::fontPath("fixtures/graphite.ttf");
  for (const auto& c : cases) {
    open(source);
    if (std::string(c.edit) == "glyph added") addGlyph();
    EXPECT_EQ(tags(TTHMOD::DROPPEDTABLES()), c.dropped) << c.edit;
    const std::string notice = *c.dropped ? "\r\nNOTE: These tables will be lost: Feat, Glat, Gloc, Silf, Sill\r\n" : "";
    EXPECT_EQ(TTHMOD::DROPPEDTABLESNOTICE(), notice) << c.edit;
    zelktest::TempDir dir;
    saveAs(dir / "saved.ttf");
    EXPECT_EQ(python(R"PY(
import os, re, struct, subprocess, sys, tempfile
src, out = sys.argv[1], sys.argv[2]
def tables(p):
    b = open(p, 'rb').read(); n = struct.unpack('>H', b[4:6])[0]; t = {}
    for i in range(n):
        tag, cs, off, ln = struct.unpack('>4sLLL', b[12 + 16 * i: 28 + 16 * i]); t[tag.decode('latin1')] = b[off:off + ln]
    return t
s, o = tables(src), tables(out)
kept = [t for t in ('Feat', 'Glat', 'Gloc', 'Silf', 'Sill') if t in o]
def ots(p):
    with tempfile.TemporaryDirectory() as d:
        r = subprocess.run(['ots-sanitize', p, os.path.join(d, 'x')], capture_output=True, text=True)
    return {re.sub(r'\d+', 'N', l) for l in (r.stdout + r.stderr).splitlines()} | ({'refused'} if r.returncode else set())
def shape(p):
    return subprocess.run(['hb-shape', '--no-clusters', p, 'a aa a a'], capture_output=True, text=True).stdout.strip()
def graphite2(p):
    r = subprocess.run(['hb-shape', '--shapers=graphite2', '--no-clusters', p, 'a aa'], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else 'fails'
same = kept and all(o[t] == s[t] for t in kept)
parts = ['graphite %r%s' % (kept, ' as they came' if same else ' changed' if kept else ''),
         'ots adds %r' % sorted(ots(out) - ots(src)),
         'shaping ' + ('same' if shape(src) == shape(out) else shape(src) + ' / ' + shape(out))]
if 'Silf' in o:
    parts.append('graphite2 ' + ('same' if graphite2(out) == graphite2(src) != 'fails' else graphite2(out)))
print('; '.join(parts))
)PY",
                     {source.string(), (dir / "saved.ttf").string()}),
              c.report)
        << c.edit;
  }
}

// Removing glyphs moves or cuts glyph indexes: the tables that refer to them go, and the
// question before the removal and the notice before the save name the same tables.
TEST(RemovedGlyphs, TablesThatIndexGlyphsGoAndAreNamed) {
  const struct {
    bool toEnd;
    const char* expected;
  } cases[] = {{false, "FFTM|GDEF|GPOS|GSUB|MATH|"}, {true, "FFTM|GDEF|GPOS|GSUB|MATH|"}};
  for (const auto& c : cases) {
    open(zelktest::fontPath("DejaVuSans.ttf"));
    const uint16_t first = c.toEnd ? uint16_t(TTHMOD::NUMGLYPHS - 5) : 100;
    const auto predicted = TTHMOD::DROPPEDBYREMOVAL(first, c.toEnd ? uint16_t(TTHMOD::NUMGLYPHS - 1) : 104, !c.toEnd);
    EXPECT_EQ(tags(predicted), c.expected) << c.toEnd;
    EXPECT_EQ(tags(TTHMOD::DROPPEDTABLES()), "") << "nothing removed yet";
    if (c.toEnd) {
      TTHMOD::DELETEGLYPHS(first);
    } else {
      TTHMOD::REMOVEGLYPHS(100, 104);
    }
    TTHMOD::REMOVETABLES(!c.toEnd);
    EXPECT_FALSE(TTHMOD::GLYPHINDEXESKEPT());
    EXPECT_EQ(tags(TTHMOD::DROPPEDTABLES()), c.expected) << c.toEnd;
    EXPECT_EQ(TTHMOD::DROPPEDTABLESNOTICE(), "\r\nNOTE: These tables will be lost: FFTM, GDEF, GPOS, GSUB, MATH\r\n");
    // glyphs appended after a removal do not bring the tables back
    addGlyph();
    addGlyph();
    addGlyph();
    addGlyph();
    addGlyph();
    EXPECT_EQ(TTHMOD::NUMGLYPHS, TTHMOD::ORIGINALGLYPHCOUNT());
    EXPECT_FALSE(TTHMOD::GLYPHINDEXESKEPT());
    zelktest::TempDir dir;
    saveAs(dir / "removed.ttf");
    const std::string out = python(R"PY(
import sys
from fontTools.ttLib import TTFont
print(sorted(t for t in ('GDEF', 'GPOS', 'GSUB', 'MATH', 'FFTM') if t in TTFont(sys.argv[1])))
)PY",
                                   {(dir / "removed.ttf").string()});
    EXPECT_EQ(out, "[]\n") << c.toEnd;
  }
}

// Glyphs appended and removed again, from the middle of the new ones or from the end, leave the
// font's own glyphs where they were: nothing goes.
TEST(RemovedGlyphs, AppendedGlyphsRemovedAgainKeepTheTables) {
  open(zelktest::fontPath("LiberationSans-Regular.ttf"));
  const uint16_t O = TTHMOD::NUMGLYPHS;
  for (int k = 0; k < 6; ++k) addGlyph();
  EXPECT_EQ(tags(TTHMOD::DROPPEDBYREMOVAL(uint16_t(O + 1), uint16_t(O + 2), false)), "");
  EXPECT_EQ(tags(TTHMOD::DROPPEDBYREMOVAL(uint16_t(O - 1), uint16_t(O + 2), false)), "FFTM|GDEF|GPOS|GSUB|");
  TTHMOD::REMOVEGLYPHS(uint16_t(O + 1), uint16_t(O + 2));
  TTHMOD::DELETEGLYPHS(uint16_t(O + 2));
  EXPECT_TRUE(TTHMOD::GLYPHINDEXESKEPT());
  EXPECT_EQ(tags(TTHMOD::DROPPEDTABLES()), "");
  TTHMOD::REMOVEGLYPHS(uint16_t(O - 1), uint16_t(O - 1));
  EXPECT_FALSE(TTHMOD::GLYPHINDEXESKEPT()) << "the font's last glyph went";
}

// The names of every language and platform the font has are saved, in the order of the name
// table; renaming the font without keeping its other languages drops them.
TEST(NameRecords, RecordsOutsideTheLanguageTableAreKept) {
  const fs::path source = zelktest::fontPath("fixtures/other-names.ttf");
  zelktest::TempDir dir;
  open(source);
  saveAs(dir / "kept.ttf");
  const char* script = R"PY(
import sys
from fontTools.ttLib import TTFont
def recs(p):
    return [(r.platformID, r.platEncID, r.langID, r.nameID, r.string) for r in TTFont(p)['name'].names]
s, o = recs(sys.argv[1]), recs(sys.argv[2])
print('missing', [r[:4] for r in s if r not in o])
keys = [r[:4] for r in o]
print('sorted', keys == sorted(keys), 'persian', sorted(r[3] for r in o if r[2] == 0x0429))
)PY";
  EXPECT_EQ(python(script, {source.string(), (dir / "kept.ttf").string()}),
            "missing []\nsorted True persian [1, 4]\n");
  TTHMOD::RENAMEFONT(u"Renamed", u"Regular", u"Renamed Regular", 0);
  saveAs(dir / "renamed.ttf");
  const std::string renamed = python(script, {source.string(), (dir / "renamed.ttf").string()});
  EXPECT_NE(renamed.find("persian []"), std::string::npos) << renamed;
}

// Glyph names with suffixes are read from CFF and post tables and written back.
TEST(GlyphNames, NamesWithSuffixesAreKept) {
  const struct {
    const char* font;
    const char* saved;
  } cases[] = {{"fixtures/variant-names.otf", "v.otf"}, {"LeagueSpartan-Regular.otf", "ls.otf"}};
  for (const auto& c : cases) {
    const fs::path source = zelktest::fontPath(c.font);
    zelktest::TempDir dir;
    open(source);
    saveAs(dir / c.saved);
    const std::string out = python(R"PY(
import sys
from fontTools.ttLib import TTFont
s, o = TTFont(sys.argv[1]).getGlyphOrder(), TTFont(sys.argv[2]).getGlyphOrder()
kept = [n for n in s if '.' in n[1:] or not n.startswith(('uni', 'glyph'))]
print([(i, n, o[i]) for i, n in enumerate(s) if n in kept and o[i] != n][:5])
)PY",
                                   {source.string(), (dir / c.saved).string()});
    EXPECT_EQ(out, "[]\n") << c.font;
  }
}

// A save over a symbolic link writes the file the link points to; the link stays.
TEST(SaveTarget, SymbolicLinkIsKept) {
  zelktest::TempDir dir;
  open(zelktest::fontPath("NotoSansLycian-Regular.ttf"));
  fs::create_directory(dir / "real");
  saveAs(dir / "real" / "font.ttf");
  const auto before = fs::file_size(dir / "real" / "font.ttf");
  fs::create_symlink("real/font.ttf", dir / "link.ttf");
  addGlyph();
  saveAs(dir / "link.ttf");
  EXPECT_TRUE(fs::is_symlink(dir / "link.ttf"));
  EXPECT_EQ(fs::read_symlink(dir / "link.ttf"), fs::path("real/font.ttf"));
  EXPECT_GT(fs::file_size(dir / "real" / "font.ttf"), before);
  // a dangling link names the file to create
  fs::create_symlink("real/new.ttf", dir / "dangling.ttf");
  saveAs(dir / "dangling.ttf");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.ttf"));
  EXPECT_TRUE(fs::is_regular_file(dir / "real" / "new.ttf"));
  // the same for the files written whole (glyph data, groups)
  const char text[] = "abc";
  fs::create_symlink("real/text.txt", dir / "text.txt");
  ASSERT_TRUE(zelk::writeFileAtomic(dir / "text.txt", text, 3));
  EXPECT_TRUE(fs::is_symlink(dir / "text.txt"));
  EXPECT_EQ(fs::file_size(dir / "real" / "text.txt"), 3u);
}

// A folder that takes no file fails before anything is written, at stage 0 (the command then
// says to try a different directory).
TEST(SaveTarget, FolderThatTakesNoFileFailsAtStageZero) {
  zelktest::TempDir dir;
  open(zelktest::fontPath("NotoSansLycian-Regular.ttf"));
  std::ofstream(dir / "plain") << "x";
  for (const fs::path& p : {dir / "missing" / "font.ttf", dir / "plain" / "font.ttf"}) {
    TTHMOD::OUTPUTTYPE = 0;
    EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, p.string(), false, false), TTHMOD::TSAVERESULT::FAILED) << p;
    EXPECT_EQ(TTHMOD::ETRACK, 0) << p;
  }
}

// A new file takes the usual mode less the umask (as every program's new files do); a file that
// is replaced keeps its mode. The same for the font and for the files written whole.
TEST(SaveTarget, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
  zelktest::TempDir dir;
  open(zelktest::fontPath("NotoSansLycian-Regular.ttf"));
  const mode_t umaskBefore = ::umask(027);
  struct TRestore {
    mode_t m;
    ~TRestore() { ::umask(m); }
  } restore{umaskBefore};
  auto mode = [](const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  };
  const struct {
    const char* name;
    std::function<void(const fs::path&)> write;
  } writers[] = {
      {"font", [](const fs::path& p) { saveAs(p); }},
      {"whole", [](const fs::path& p) { ASSERT_TRUE(zelk::writeFileAtomic(p, "abc", 3)); }},
  };
  for (const auto& w : writers) {
    const fs::path p = dir / (std::string(w.name) + ".ttf");
    w.write(p);
    EXPECT_EQ(mode(p), 0640u) << w.name;
    ::chmod(p.c_str(), 0604);
    w.write(p);
    EXPECT_EQ(mode(p), 0604u) << w.name;
  }
}

// A save killed while it wrote leaves its partial file beside the font; the next save in that
// folder removes it, whatever file it saves, and every other partial that a process no longer
// running left there (one killed and not yet collected by its parent included), and nothing
// else: not the partials of a process still running, not a file of the user's that only looks
// like one, not a link, a folder or a file with a second name.
TEST(SaveTarget, NextSaveInTheFolderRemovesThePartialsOfKilledSaves) {
  zelktest::TempDir dir;
  open(zelktest::fontPath("NotoSansLycian-Regular.ttf"));
  const fs::path font = dir / "font.ttf";
  saveAs(font);
  // a save in another process, killed while it writes
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    zelk::setWriteFault([](const fs::path&) -> int { ::_exit(0); });
    TTHMOD::SAVEFONT(0, 0, font.string(), false, false);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's save never wrote";
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename() != "font.ttf") left.push_back(e.path().filename().string());
  ASSERT_EQ(left.size(), 1u);
  const std::string partial = left[0];
  EXPECT_EQ(partial.rfind(".font.ttf.zelk-" + std::to_string(child) + "-", 0), 0u) << partial;
  // a process that has ended and waits to be collected (its parent has not asked for its status)
  const pid_t zombie = ::fork();
  ASSERT_GE(zombie, 0);
  if (zombie == 0) ::_exit(0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, id_t(zombie), &info, WEXITED | WNOWAIT), 0);  // ended, still listed
  struct TCollect {
    pid_t pid;
    ~TCollect() { ::waitpid(pid, nullptr, 0); }
  } collect{zombie};

  const std::string gone = std::to_string(child), ended = std::to_string(zombie);
  const std::string running = std::to_string(::getppid()), own = std::to_string(::getpid());
  const struct {
    std::string name;
    char kind;  // f file, h file with a second name, l link to a file, d folder
    bool removed;
  } cases[] = {
      {".other.ttf.zelk-" + gone + "-Ab12Cd", 'f', true},
      {".My Font.otf.zelk-" + ended + "-Ef34Gh", 'f', true},
      {".a.zelk-b.gfs.zelk-" + gone + "-Ij56Kl", 'f', true},
      {".font.ttf.backup", 'f', false},
      {".font.ttf.zelk-" + running + "-Ab12Cd", 'f', false},
      {".font.ttf.zelk-" + own + "-Ab12Cd", 'f', false},
      {".font.ttf.zelk-" + gone + "-Ab12Cde", 'f', false},
      {".font.ttf.zelk-x" + gone + "-Ab12Cd", 'f', false},
      {".font.ttf.zelk-" + gone + "-Ab12C_", 'f', false},
      {"font.ttf.zelk-" + gone + "-Ab12Cd", 'f', false},
      {".zelk-" + gone + "-Ab12Cd", 'f', false},
      {".linked.ttf.zelk-" + gone + "-Mn78Op", 'h', false},
      {".link.ttf.zelk-" + gone + "-Qr90St", 'l', false},
      {".folder.ttf.zelk-" + gone + "-Uv12Wx", 'd', false},
  };
  fs::create_directory(dir / "elsewhere");
  std::ofstream(dir / "elsewhere" / "keep.bin") << "x";
  for (const auto& c : cases) {
    if (c.kind == 'f') {
      std::ofstream(dir / c.name) << "mine";
    } else if (c.kind == 'h') {
      std::ofstream(dir / "elsewhere" / "named.bin") << "x";
      fs::create_hard_link(dir / "elsewhere" / "named.bin", dir / c.name);
    } else if (c.kind == 'l') {
      fs::create_symlink(dir / "elsewhere" / "keep.bin", dir / c.name);
    } else {
      fs::create_directory(dir / c.name);
    }
  }
  // a save of another file in the folder
  saveAs(dir / "another.ttf");
  EXPECT_FALSE(fs::exists(dir / partial));
  for (const auto& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(dir / "elsewhere" / "keep.bin"));
  EXPECT_TRUE(fs::exists(dir / "elsewhere" / "named.bin"));
  EXPECT_TRUE(fs::exists(dir / "another.ttf"));
}

// A save hands the glyph outlines to the file while it writes them, and the rest at the end: a
// write that fails at any of those points (the disk filling up) fails the save at the writing
// stage, leaves the old file as it was and no partial file beside it; a save without the fault
// then writes the font.
TEST(SaveTarget, WriteFailingPartWayKeepsTheOldFile) {
  zelktest::TempDir dir;
  open(zelktest::fontPath("DejaVuSans.ttf"));
  const fs::path font = dir / "font.ttf";
  std::ofstream(font) << "old";
  int calls = 0;
  struct TRestore {
    ~TRestore() { zelk::setWriteFault(nullptr); }
  } restore;
  zelk::setWriteFault([&calls](const fs::path&) { ++calls; return 0; });
  saveAs(dir / "counted.ttf");
  ASSERT_GE(calls, 4) << "glyf in runs, then what comes before and after it";
  const int writes = calls;
  for (int failing = 1; failing <= writes; ++failing) {
    calls = 0;
    zelk::setWriteFault([&calls, failing](const fs::path&) { return ++calls == failing ? ENOSPC : 0; });
    EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, font.string(), false, false), TTHMOD::TSAVERESULT::FAILED) << failing;
    EXPECT_EQ(TTHMOD::ETRACK, 9) << failing;
    EXPECT_EQ(zelk::lastWriteFault().err, ENOSPC) << failing;
    std::ifstream in(font);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << failing;
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_TRUE(e.path().filename() == "font.ttf" || e.path().filename() == "counted.ttf") << e.path();
  }
  zelk::setWriteFault(nullptr);
  saveAs(font);
  std::ifstream a(font, std::ios::binary), b(dir / "counted.ttf", std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(a), {}) == std::string(std::istreambuf_iterator<char>(b), {}));
}

// Without the private temporary folder, opening stops before any work file is made (none lands
// in the current folder). The folder is made once per process: CTest runs this test in a process
// of its own (tests/CMakeLists.txt).
TEST(PrivateTempFolder, OpeningStopsWithoutIt) {
  zelktest::TempDir dir;
  struct TRestore {
    std::string value;
    bool had;
    ~TRestore() { had ? ::setenv("TMPDIR", value.c_str(), 1) : ::unsetenv("TMPDIR"); }
  } restore{std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "", std::getenv("TMPDIR") != nullptr};
  ::setenv("TMPDIR", "/proc", 1);  // a folder in which no one can create anything
  if (!zelk::privateTempDir().empty()) GTEST_SKIP() << "the private folder was made earlier in this process";
  const fs::path here = fs::current_path();
  fs::current_path(dir.path());
  initProgram();
  EXPECT_FALSE(TTHMOD::LOADFONT(zelktest::fontPath("NotoSansLycian-Regular.ttf").string(), 0));
  EXPECT_EQ(TTHMOD::ETRACK, TTHMOD::STAGE_NOTEMPFOLDER);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  fs::current_path(here);
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
