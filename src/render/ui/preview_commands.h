// The main window's commands of the glyph preview strip: the View menu's "Glyph preview" and the
// items of the strip's pop-up menu.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace PREVIEW {

void REGISTERPREVIEWCOMMANDS(std::map<std::string, std::function<void()>>& handlers);

void hmGlyphPreview_1510Click();
void hpvWaterfallClick();
void hpvStringClick();
void hpvSelectClick();
void hpvKernClick();
void hpvMetricsClick();
void hpvVariationClick();
void hmUndockClick();

}  // namespace PREVIEW
