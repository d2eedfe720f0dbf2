// Group-text files ("@name = [ ... ];" blocks, as the Glyph Groups dialog loads them and as
// feature files carry them), read with and without overwriting. Seeds: fuzz/corpus/fuzz_grouptext.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fontio/groups_files.h"
#include "model/groups.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";  // the glyph-name list turns names into strings
  ZELK3H::SETPSNAMES();
  WINDOWS2::SETMESSAGEBOXHOOK([](const std::string&, const std::string&, uint32_t) { return WINDOWS2::IDOK; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  GROUPS::CLEARGROUPS();
  std::istringstream first(text);
  GROUPS::READGROUPSTEXT(first, true);
  std::istringstream again(text);
  GROUPS::READGROUPSTEXT(again, false);
  // The dialog's add path: the text's first line as typed members of a group.
  const int32_t g = GROUPS::GROUP_ADD("typed") == 1 ? GROUPS::NUMGROUPS : 0;
  if (g != 0) GROUPS::GROUP_ADDINPUTSTRING(g, text.substr(0, text.find('\n')));
  return 0;
}
