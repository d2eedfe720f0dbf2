// Builds the constant tables of glyph names, byte encodings and name-table languages.
#include "model/zelk3h_stdtables.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace ZELK3H {

// Fills the global lookup tables that map glyph order, accents, Macintosh bytes and name-table
// languages to Unicode values or ids, by copying constant lists held below. SETPSNAMES drives the
// whole job: it loads the block and page lists, builds the languages, resets the bookmark, name
// and buffer state, then fills the accent and Adobe tables. It ends by loading a code page to
// derive the Macintosh byte map, so the shared page buffers hold that page when it returns.
// CHECKADOBE only reads what ADOBELIST has stored and finds nothing useful before that has run.
// APPLE is indexed from 0 by glyph position, while the other tables filled here start at slot 1.
std::array<uint16_t, 258> APPLE{};
// Indexed by byte value plus one, so 257 slots cover bytes 0 to 255 and slot 0 stays 0. A value of
// 0 at a higher slot means the byte has no character, except slot 1, where it is byte 0 itself.
std::array<uint16_t, 257> APPLEMAP{};
// UNI and SID inside it are parallel arrays: the same slot in both describes one character. Slots
// 1 to NUMADOBE are filled by ADOBELIST.
Tadb ADB;
uint16_t NUMADOBE = 0;
// Accents in slots 1 to NUMCMB, in the order of kAccents. The fill loop does not compare its count
// with MAXCMB, so MAXCMB must be raised before kAccents outgrows it.
std::array<Tcmb, MAXCMB + 1> CMB;
uint16_t NUMCMB = 0;

namespace {

// Unicode values of the 258 glyphs of the Macintosh standard order, from the Adobe Glyph List,
// except .notdef (0), .null (8) and nonmarkingreturn (9); Omega is the Greek letter (U+03A9).
constexpr std::array<uint16_t, 258> kApple = {
    0x0000, 0x0008, 0x0009, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028,
    0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034,
    0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C,
    0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058,
    0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064,
    0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070,
    0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C,
    0x007D, 0x007E, 0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2,
    0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF,
    0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0,
    0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260,
    0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0,
    0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248,
    0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014,
    0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x00A4, 0x2039, 0x203A,
    0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8,
    0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131,
    0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, 0x0141, 0x0142,
    0x0160, 0x0161, 0x017D, 0x017E, 0x00A6, 0x00D0, 0x00F0, 0x00DD, 0x00FD, 0x00DE, 0x00FE, 0x2212,
    0x00D7, 0x00B9, 0x00B2, 0x00B3, 0x00BD, 0x00BC, 0x00BE, 0x20A3, 0x011E, 0x011F, 0x0130, 0x015E,
    0x015F, 0x0106, 0x0107, 0x010C, 0x010D, 0x0111
};

// Unicode value and CFF standard-string id of each character that has one (expert names
// included), in ascending Unicode order.
constexpr std::pair<uint16_t, uint16_t> kAdobe[] = {
    {0x00A1,  96}, {0x00A2,  97}, {0x00A3,  98}, {0x00A4, 103}, {0x00A5, 100}, {0x00A6, 160},
    {0x00A7, 102}, {0x00A8, 131}, {0x00A9, 170}, {0x00AA, 139}, {0x00AB, 106}, {0x00AC, 151},
    {0x00AE, 165}, {0x00AF, 128}, {0x00B0, 161}, {0x00B1, 156}, {0x00B2, 164}, {0x00B3, 169},
    {0x00B4, 125}, {0x00B5, 152}, {0x00B6, 115}, {0x00B7, 114}, {0x00B8, 133}, {0x00B9, 150},
    {0x00BA, 143}, {0x00BB, 120}, {0x00BC, 158}, {0x00BD, 155}, {0x00BE, 163}, {0x00BF, 123},
    {0x00C0, 174}, {0x00C1, 171}, {0x00C2, 172}, {0x00C3, 176}, {0x00C4, 173}, {0x00C5, 175},
    {0x00C6, 138}, {0x00C7, 177}, {0x00C8, 181}, {0x00C9, 178}, {0x00CA, 179}, {0x00CB, 180},
    {0x00CC, 185}, {0x00CD, 182}, {0x00CE, 183}, {0x00CF, 184}, {0x00D0, 154}, {0x00D1, 186},
    {0x00D2, 190}, {0x00D3, 187}, {0x00D4, 188}, {0x00D5, 191}, {0x00D6, 189}, {0x00D7, 168},
    {0x00D8, 141}, {0x00D9, 196}, {0x00DA, 193}, {0x00DB, 194}, {0x00DC, 195}, {0x00DD, 197},
    {0x00DE, 157}, {0x00DF, 149}, {0x00E0, 203}, {0x00E1, 200}, {0x00E2, 201}, {0x00E3, 205},
    {0x00E4, 202}, {0x00E5, 204}, {0x00E6, 144}, {0x00E7, 206}, {0x00E8, 210}, {0x00E9, 207},
    {0x00EA, 208}, {0x00EB, 209}, {0x00EC, 214}, {0x00ED, 211}, {0x00EE, 212}, {0x00EF, 213},
    {0x00F0, 167}, {0x00F1, 215}, {0x00F2, 219}, {0x00F3, 216}, {0x00F4, 217}, {0x00F5, 220},
    {0x00F6, 218}, {0x00F7, 159}, {0x00F8, 147}, {0x00F9, 225}, {0x00FA, 222}, {0x00FB, 223},
    {0x00FC, 224}, {0x00FD, 226}, {0x00FE, 162}, {0x00FF, 227}, {0x0131, 145}, {0x0141, 140},
    {0x0142, 146}, {0x0152, 142}, {0x0153, 148}, {0x0160, 192}, {0x0161, 221}, {0x0178, 198},
    {0x017D, 199}, {0x017E, 228}, {0x0192, 101}, {0x02C6, 126}, {0x02C7, 136}, {0x02D8, 129},
    {0x02D9, 130}, {0x02DA, 132}, {0x02DB, 135}, {0x02DC, 127}, {0x02DD, 134}, {0x2012, 314},
    {0x2013, 111}, {0x2014, 137}, {0x201A, 117}, {0x201C, 105}, {0x201D, 119}, {0x201E, 118},
    {0x2020, 112}, {0x2021, 113}, {0x2022, 116}, {0x2024, 238}, {0x2025, 237}, {0x2026, 121},
    {0x2030, 122}, {0x2039, 107}, {0x203A, 108}, {0x2044,  99}, {0x2070, 326}, {0x2074, 327},
    {0x2075, 328}, {0x2076, 329}, {0x2077, 330}, {0x2078, 331}, {0x2079, 332}, {0x207D, 235},
    {0x207E, 236}, {0x207F, 261}, {0x2080, 333}, {0x2081, 334}, {0x2082, 335}, {0x2083, 336},
    {0x2084, 337}, {0x2085, 338}, {0x2086, 339}, {0x2087, 340}, {0x2088, 341}, {0x2089, 342},
    {0x208D, 269}, {0x208E, 270}, {0x20A1, 300}, {0x2122, 153}, {0x2153, 324}, {0x2154, 325},
    {0x215B, 320}, {0x215C, 321}, {0x215D, 322}, {0x215E, 323}, {0x2212, 166}, {0xFB00, 266},
    {0xFB01, 109}, {0xFB02, 110}, {0xFB03, 267}, {0xFB04, 268}
};

// One row of the accent list, copied field by field into a Tcmb by setAccents.
struct Accent {
  const char* name;
  // The combining mark is present in each row. A spacing value of 0 means the accent has no
  // standalone character here, as for dblgrave, breveinverted, horn and commabelow.
  uint16_t combining, spacing;
  // 1 for marks at the top of the base, horn included, and 2 for marks at its bottom: commabelow,
  // cedilla and ogonek.
  uint8_t kind;
};
constexpr Accent kAccents[] = {
    {"grave", 0x0300, 0x0060, 1},       {"acute", 0x0301, 0x00B4, 1},
    {"circumflex", 0x0302, 0x02C6, 1},  {"tilde", 0x0303, 0x02DC, 1},
    {"macron", 0x0304, 0x02C9, 1},      {"breve", 0x0306, 0x02D8, 1},
    {"dotabove", 0x0307, 0x02D9, 1},    {"dieresis", 0x0308, 0x00A8, 1},
    {"ring", 0x030A, 0x02DA, 1},        {"dblacute", 0x030B, 0x02DD, 1},
    {"caron", 0x030C, 0x02C7, 1},       {"dblgrave", 0x030F, 0, 1},
    {"breveinverted", 0x0311, 0, 1},    {"horn", 0x031B, 0, 1},
    {"commabelow", 0x0326, 0, 2},       {"cedilla", 0x0327, 0x00B8, 2},
    {"ogonek", 0x0328, 0x02DB, 2},
};

// The position in kLanguages plus one becomes the language number, so reordering the rows
// renumbers the languages. Rows 2 and 3 are also addressed by number in setFixedLanguages and must
// stay Macintosh (Roman) and Apple Unicode.
struct Language {
  const char* name;
  uint16_t id;
};
// Languages 1..56, defined directly.
constexpr Language kLanguages[] = {
    {"English (US)", 0x0409},
    {"Macintosh (Roman)", 0x0000},
    {"Apple Unicode", 0x0000},
    {"English(British)", 0x0809},
    {"English(Australian)", 0x0C09},
    {"English(Canadian)", 0x1009},
    {"English(New Zealand)", 0x1409},
    {"English(Ireland)", 0x1809},
    {"Estonia", 0x0425},
    {"French(Finnish)", 0x040B},
    {"French(Standard)", 0x040C},
    {"French(Belgian)", 0x080C},
    {"French(Canadian)", 0x0C0C},
    {"French(Swiss)", 0x100C},
    {"French(Luxembourg)", 0x140C},
    {"German(Standard)", 0x0407},
    {"German(Swiss)", 0x0807},
    {"German(Austrian)", 0x0C07},
    {"German(Luxembourg)", 0x1007},
    {"German(Liechtenstein)", 0x1407},
    {"Albania", 0x041C},
    {"Basque", 0x042D},
    {"Belarusian", 0x0423},
    {"Bulgarian", 0x0402},
    {"Catalan", 0x0403},
    {"Croatian", 0x041A},
    {"Czech", 0x0405},
    {"Danish", 0x0406},
    {"Dutch(Standard)", 0x0413},
    {"Dutch(Belgium)", 0x0813},
    {"Greek", 0x0408},
    {"Hungarian", 0x040E},
    {"Icelandic", 0x040F},
    {"Italian(Standard)", 0x0410},
    {"Italian(Swiss)", 0x0810},
    {"Latvian", 0x0426},
    {"Lithuanian ", 0x0427},
    {"Norwegian(Bokmal)", 0x0414},
    {"Norwegian(Nynorsk)", 0x0814},
    {"Polish", 0x0415},
    {"Portuguese(Brazilian)", 0x0416},
    {"Portuguese(Standard)", 0x0816},
    {"Romanian", 0x0418},
    {"Russian", 0x0419},
    {"Slovak", 0x041B},
    {"Slovenian", 0x0424},
    {"Spanish(Traditional Sort)", 0x040A},
    {"Spanish(Mexico)", 0x080A},
    {"Spanish(Modern Sort)", 0x0C0A},
    {"Swedish", 0x041D},
    {"Turkish", 0x041F},
    {"Ukrainian", 0x0422},
    {"Japanese", 0x0411},
    {"Korean", 0x0412},
    {"Chinese(Simplified)", 0x0804},
    {"Chinese(Traditional)", 0x0404},
};

// A language that goes through ADDLANG instead of being written straight into NTABLE.
struct AddedLanguage {
  const char* name;
  // Hexadecimal text with a leading $, unlike the numeric id of Language, because it is handed to
  // ADDLANG as it stands.
  const char* id;
};
// Languages 57..135, added one by one into the display order.
constexpr AddedLanguage kMoreLanguages[] = {
    {"Afrikaans", "$0436"},
    {"Alsatian", "$0484"},
    {"Amharic", "$045E"},
    {"Arabic", "$0401"},
    {"Armenian", "$042B"},
    {"Assamese", "$044D"},
    {"Azeri", "$042C"},
    {"Bashkir", "$046D"},
    {"Bengali", "$0445"},
    {"Breton", "$047E"},
    {"Corsican", "$0483"},
    {"Dari", "$048C"},
    {"Divehi", "$0465"},
    {"Faroese", "$0438"},
    {"Filipino", "$0464"},
    {"Frisian", "$0462"},
    {"Galician", "$0456"},
    {"Georgian", "$0437"},
    {"Greenlandic", "$046F"},
    {"Gujarati", "$0447"},
    {"Hausa", "$0468"},
    {"Hebrew", "$040D"},
    {"Hindi", "$0439"},
    {"Igbo", "$0470"},
    {"Indonesian", "$0421"},
    {"Inuktitut", "$045D"},
    {"Irish", "$083C"},
    {"isiXhosa", "$0434"},
    {"isiZulu", "$0435"},
    {"Kannada", "$044B"},
    {"Kazakh", "$043F"},
    {"Khmer", "$0453"},
    {"K'iche", "$0486"},
    {"Kinyarwanda", "$0487"},
    {"Kiswahili", "$0441"},
    {"Konkani", "$0457"},
    {"Kyrgyz", "$0440"},
    {"Lao", "$0454"},
    {"Luxembourgish", "$046E"},
    {"Macedonian", "$042F"},
    {"Malay", "$043E"},
    {"Malayalam", "$044C"},
    {"Maltese", "$043A"},
    {"Maori", "$0481"},
    {"Mapudungun", "$047A"},
    {"Marathi", "$044E"},
    {"Mohawk", "$047C"},
    {"Mongolian", "$0450"},
    {"Nepali", "$0461"},
    {"Occitan", "$0482"},
    {"Oriya/Odia", "$0448"},
    {"Pashto", "$0463"},
    {"Punjabi", "$0446"},
    {"Quechua", "$046B"},
    {"Romansh", "$0417"},
    {"Sami", "$043B"},
    {"Sanskrit", "$044F"},
    {"Sesotho sa Leboa", "$046C"},
    {"Setswana", "$0432"},
    {"Sinhala", "$045B"},
    {"Swedish", "$041D"},
    {"Syriac", "$045A"},
    {"Tajik", "$0428"},
    {"Tamil", "$0449"},
    {"Tatar", "$0444"},
    {"Telugu", "$044A"},
    {"Thai", "$041E"},
    {"Tibetan", "$0451"},
    {"Turkmen", "$0442"},
    {"Uighur", "$0480"},
    {"Upper Sorbian", "$042E"},
    {"Urdu", "$0420"},
    {"Uzbek", "$0443"},
    {"Vietnamese", "$042A"},
    {"Welsh", "$0452"},
    {"Wolof", "$0488"},
    {"Yakut", "$0485"},
    {"Yi", "$0478"},
    {"Yoruba", "$046A"},
};

// The 56 fixed languages and their display order: Apple Unicode, Macintosh (Roman), then the
// others by ascending id (equal ids in the order of definition).
void setFixedLanguages() {
  // Taken from the list itself, so a row added to kLanguages is counted here without a further
  // edit. It also shifts the numbers of the languages added afterwards.
  constexpr int n = static_cast<int>(std::size(kLanguages));
  for (int k = 1; k <= n; ++k) {
    NTABLE.LANGNAME[k] = kLanguages[k - 1].name;
    NTABLE.LCID[k] = kLanguages[k - 1].id;
  }
  // Set to the fixed count outright, not added to, so a second run starts again from the fixed
  // languages.
  NUMLCID = n;
  // Holds language numbers, not ids. Languages 2 and 3 are left out because they get fixed places
  // below; both have id 0, so sorting could not put Apple Unicode ahead of Macintosh (Roman).
  std::vector<uint16_t> rest;
  for (int k = 1; k <= n; ++k)
    if (k != 2 && k != 3) rest.push_back(static_cast<uint16_t>(k));
  // The comparison reads NTABLE.LCID, so the ids must already be stored by the loop above. Sorting
  // the numbers leaves LANGNAME and LCID in definition order; only ORDER carries the display
  // order.
  std::stable_sort(rest.begin(), rest.end(),
                   [](uint16_t a, uint16_t b) { return NTABLE.LCID[a] < NTABLE.LCID[b]; });
  // Clears places beyond the fixed languages too, which would otherwise keep entries from an
  // earlier run.
  NTABLE.ORDER.fill(0);
  NTABLE.ORDER[1] = 3;
  NTABLE.ORDER[2] = 2;
  // Places 1 and 2 are taken, so index 0 goes to place 3. The lowest id left is 0x0402, Bulgarian,
  // which is language 24, so ORDER[3] becomes 24; ORDER[4] is 25 for Catalan (0x0403) and ORDER[5]
  // is 56 for Chinese(Traditional) (0x0404). The 54 sorted languages end at place 56.
  for (size_t i = 0; i < rest.size(); ++i) NTABLE.ORDER[i + 3] = rest[i];
}

void setAccents() {
  NUMCMB = 0;
  for (const Accent& a : kAccents) {
    // The count is raised before it is used as the index, so the first accent, grave, lands in
    // slot 1 and NUMCMB ends as the number of the last filled slot.
    Tcmb& r = CMB[++NUMCMB];
    r.NAME = a.name;
    r.COMBINING = a.combining;
    r.SPACING = a.spacing;
    r.KIND = a.kind;
  }
}

}  // namespace

// Rebuilds the table from empty, so it can be called again without doubling entries. Slot 1
// receives U+00A1 with id 96, slot 2 U+00A2 with id 97, and so on in list order. The number of
// rows in kAdobe must not exceed MAXADOBE, as the loop does not check it.
void ADOBELIST() {
  ADB = Tadb{};
  NUMADOBE = 0;
  for (const auto& [uni, sid] : kAdobe) {
    ++NUMADOBE;
    ADB.UNI[NUMADOBE] = uni;
    ADB.SID[NUMADOBE] = sid;
  }
}

// Returns the standard-string id stored for a character, searching slots first to last inclusive,
// one after another. With the full range, code 0x00A3 matches slot 3 and gives 98; with first set
// to 4 the same code gives 0. A result of 0 means no match in that range, and so does a range
// whose first lies above its last.
uint16_t CHECKADOBE(uint16_t code, uint16_t first, uint16_t last) {
  // Slot 0 is unused, so a first of 0 is raised to 1. The bounds are held as int, which keeps the
  // loop counter from wrapping at the top of the 16-bit range.
  int from = std::max<int>(first, 1);
  int to = std::min<int>(last, MAXADOBE);
  for (int k = from; k <= to; ++k)
    if (ADB.UNI[k] == code) return ADB.SID[k];
  return 0;
}

// Can be run again to return the tables to their starting state. The order matters: the fixed
// languages come before the added ones because setFixedLanguages resets NUMLCID and clears ORDER,
// and the page list is read before GETPAGE asks for a page from it.
void SETPSNAMES() {
  APPLE = kApple;
  READSCRIPTS();
  READPAGES();
  setFixedLanguages();
  for (const AddedLanguage& l : kMoreLanguages) ADDLANG(l.name, l.id);
  for (Tbookmark& b : BOOKMARKS) b = Tbookmark{};
  NUMBOOKMARKS = 0;
  ZERONAMES();
  // Only the count is reset; the entries keep their old contents until the map window fills them
  // again.
  SCRIPTS.NUMGLYPHLISTS = 0;
  setAccents();
  ADOBELIST();
  UNIVALUES[0] = 1;
  for (std::string& s : RANGEBUFFER) s.clear();
  // Marks the buffers as holding no table, matching the names just cleared. This has to precede
  // GETPAGE, which makes code page 4 the current table; resetting later would hide what the
  // buffers really hold.
  BUFFERTABLE = {};
  APPLEMAP.fill(0);
  // The Macintosh byte encoding: ASCII bytes stand for themselves, the others take the value
  // code page 4 (Macintosh Roman) gives them.
  GETPAGE(4, 0);
  // Slot b + 1 takes byte b: byte 65 gives APPLEMAP[66] = 0x0041. Control bytes 0 to 31 also map
  // to themselves, while byte 127 already goes through the code page.
  for (int b = 0; b <= 255; ++b) {
    if (b <= 126) {
      APPLEMAP[b + 1] = static_cast<uint16_t>(b);
    } else {
      // PAGEPOINTER yields a 1-based entry number, not a character, and 0 where the page has no
      // entry for the byte. The range test turns that 0 into an empty mapping and keeps the index
      // inside UCODEBUFFER.
      uint16_t k = PAGEPOINTER[b];
      APPLEMAP[b + 1] = k >= 1 && k <= MAXPAGEBUFFER ? UCODEBUFFER[k] : 0;
    }
  }
}

}  // namespace ZELK3H
