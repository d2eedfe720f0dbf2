// The commands of kerning mode (View > Kerning mode) and of the Glyph Groups dialog
// (Global > Glyph Groups...).
#pragma once

#include <functional>
#include <map>
#include <string>

namespace ZELKMAIN {

void hmKern_1501Click();
void hmGroups_4305Click();

// Adds the handlers above to the main window's command table.
void REGISTERKERNCOMMANDS(std::map<std::string, std::function<void()>>& handlers);

}  // namespace ZELKMAIN
