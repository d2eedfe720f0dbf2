// IMPORTTRACE (window side): the "Trace graphic" wizard (TForm_Tracer) and its launcher, the
// main window's Trace graphic, Import vectors, Export vectors and Insert image commands, and the
// template picture's drawing behind the glyph.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QDialog;

namespace IMPORTTRACE {

// Points the last trace added to the glyph.
extern int32_t POINTS_TRACED;
// The trace settings' start values; 2 (tracing available).
int32_t INIT_TRACE();
// Shows the wizard for a font with these heights; the traced contours are appended to NODES.
int32_t IMPORT_TRACE(int32_t xheight, int32_t capheight, int32_t unitsperem);
std::string GET_FREEIMAGE_VERSION();
std::string GET_POTRACE_VERSION();
// The open wizard while it shows (tests), else nullptr.
QDialog* CURRENTTRACER();

}  // namespace IMPORTTRACE

namespace TRACEGUI {

// Trace graphic, Import and Export vectors, Insert image.
void TRACE_GRAPHIC();
void IMPORTVECTORS();
void EXPORTVECTORS();
void INSERT_IMAGE();
// View > Background image: the outline clipboard as the background outline; the background
// shown or hidden (the outline wins over the picture); the background selected for moving.
void INSERT_CLIPBOARD();
void SHOW_BACKGROUND();
void REPOSITION_BACKGROUND();
void REGISTERTRACECOMMANDS(std::map<std::string, std::function<void()>>& handlers);
// Links the edit window to the template picture (drawing, sizing, presence).
void INSTALLPICTURESEAMS();

}  // namespace TRACEGUI
