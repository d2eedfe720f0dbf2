// The Font menu's commands that open the font-information dialogs (names, description, metrics,
// gasp hinting, renaming, font options) and run the composite glyph wizard.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace ZELKMAIN {

void hmNames_2000Click();
void hmDescription_2001Click();
void hmMetrics_2002Click();
void hmGasp_2003Click();
void hmComposite_2005Click();
void hmRename_2009Click();
void hmOptions_2007Click();

// Adds the handlers above to the main window's command table.
void REGISTERFONTCOMMANDS(std::map<std::string, std::function<void()>>& handlers);

}  // namespace ZELKMAIN
