// Capacities: the lookup and entry limits with their messages, thousands of links, and class
// kerning over a full kerning store.
#include "layout_fixture.h"

namespace {

using namespace layouttest;
using OTDRES::TYPELOOKUP;

class Limits : public LayoutTest {};

TEST_F(Limits, ThreeHundredLookupsStopAtTheLimit) {
  std::string text = "languagesystem DFLT dflt;\nfeature test {\n";
  for (int k = 0; k < 300; ++k) text += "sub a by b;\n}\n";
  text += "sub x a' by c;\n";  // no room left for a contextual rule either
  EXPECT_EQ(compileOne(text), "Too many GSUB features (255 max)\r\n");
  EXPECT_EQ(TYPELOOKUP[1].count(), 255);
  EXPECT_EQ(OTMOD::OTTABLE[1].count(OTMOD::LEVEL_LINK), 255);

  // Contextual rules fill the remaining slots with their chaining lookups, never past them.
  SetUp();
  text = "feature test {\n";
  for (int k = 0; k < 254; ++k) text += "sub a by b;\n}\n";
  for (int k = 0; k < 5; ++k) text += "sub x a' by c;\n";
  EXPECT_EQ(compileOne(text), "Too many GSUB features (255 max)\r\n");
  EXPECT_EQ(TYPELOOKUP[1].count(), OTDRES::MAXLOOKUPS);
  EXPECT_EQ(TYPELOOKUP[1][OTDRES::MAXLOOKUPS].type, 6);
  EXPECT_EQ(TYPELOOKUP[1][OTDRES::MAXLOOKUPS].count(), 2);
}

TEST_F(Limits, ThreeThousandLinks) {
  std::string text;
  const char* scripts[] = {"latn", "cyrl", "grek"};
  const char* langs[] = {"dflt", "TRK ", "DEU ", "ROM "};
  for (const char* s : scripts)
    for (const char* l : langs) text += std::string("languagesystem ") + s + " " + l + ";\n";
  text += "feature test {\n";
  for (int k = 0; k < 250; ++k) text += "sub a by b;\n}\n";
  EXPECT_EQ(compileOne(text), "");
  EXPECT_EQ(OTMOD::OTTABLE[1].count(OTMOD::LEVEL_SCRIPT), 3);
  EXPECT_EQ(OTMOD::OTTABLE[1].count(OTMOD::LEVEL_FEATURE), 12);
  EXPECT_EQ(OTMOD::OTTABLE[1].count(OTMOD::LEVEL_LINK), 3000);
}

TEST_F(Limits, EntriesPerLookup) {
  std::string text = "feature kern {\n";
  for (int k = 0; k < 5000; ++k) text += "pos a b -" + std::to_string(k % 100) + ";\n";
  text += "} kern;\n";
  EXPECT_EQ(compileOne(text), "Feature block has too many entries (4094 max)\r\n");
  EXPECT_EQ(TYPELOOKUP[2][1].count(), OTDRES::RULEENTRYLIMIT);
}

TEST_F(Limits, SeventyThousandKerningPairs) {
  // The store takes 65,535 pairs; the rest are refused.
  const uint16_t A = glyphOf("A"), V = glyphOf("V");
  uint32_t n = 0;
  for (uint32_t r = 0; r < 65535; ++r) KERNST::KERNDATAW()[++n].set({A, uint16_t(r), int16_t(-(int(r) % 50))});
  KERNST::NUMKERNS = uint16_t(n);
  for (int k = 0; k < 70000 - 65535; ++k) {
    KERNST::TKERN extra{V, uint16_t(k), -5};
    EXPECT_EQ(TTHMOD::KERNINSERT(extra), 0);
  }
  writeFeature("ck", "@cA = [\n# KERN_CLASS\nA B\n];\nlanguagesystem DFLT dflt;\nfeature kern {\n"
                     "include (features.kerning);\ninclude (features.classkerning);\n} kern;\n");
  select({"ck"});
  EXPECT_EQ(compileAll(), 0) << OTMOD::OTERROR;
  // Every pair on the leader but the one with the other member of its class.
  EXPECT_EQ(KERNST::NUMCLASSKERNS, 65534);
  EXPECT_EQ(KERNST::KERNCLASSDATA[65534].flags, 1);
  EXPECT_EQ(KERNST::KERNCLASSFLAG[glyphOf("B") + 1], 0);
  EXPECT_EQ(KERNST::KERNCLASSFLAG[65535], 1);
}

}  // namespace
