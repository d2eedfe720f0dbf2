// ZELKMEDIA: the picture libraries (FreeImage, librsvg with cairo, potrace) reached through one
// table of function pointers. They live in the module libzelk_media.so, loaded on the first use,
// so that a program that never touches a picture (the headless round trip) starts without them.
// Only the libraries' headers are needed here: their types and the functions' forms.
#pragma once

#include <FreeImage.h>
#include <cairo.h>
// gio names a field "signals", which Qt's headers make a keyword in the windows' sources.
#pragma push_macro("signals")
#undef signals
#include <librsvg/rsvg.h>
#pragma pop_macro("signals")
#include <potracelib.h>
// glib's MIN and MAX macros would hide the program's own functions of those names.
#undef MIN
#undef MAX

#include <cstdint>
#include <string>

// Every library function the program calls, once.
#define ZELKMEDIA_FUNCTIONS(X)                                                                         \
  X(FreeImage_AcquireMemory) X(FreeImage_Allocate) X(FreeImage_CloseMemory)                           \
  X(FreeImage_ConvertFromRawBits) X(FreeImage_ConvertTo32Bits) X(FreeImage_ConvertToRawBits)         \
  X(FreeImage_ConvertTo8Bits) X(FreeImage_ConvertToStandardType) X(FreeImage_GetImageType)           \
  X(FreeImage_DeInitialise) X(FreeImage_FIFSupportsNoPixels) X(FreeImage_FIFSupportsReading)         \
  X(FreeImage_GetBPP) X(FreeImage_GetBits) X(FreeImage_GetFIFFromFilename) X(FreeImage_GetFileType)  \
  X(FreeImage_GetFileTypeFromMemory) X(FreeImage_GetHeight) X(FreeImage_GetPitch)                    \
  X(FreeImage_GetVersion) X(FreeImage_GetWidth) X(FreeImage_HasPixels) X(FreeImage_Initialise)       \
  X(FreeImage_Load) X(FreeImage_LoadFromMemory) X(FreeImage_OpenMemory)                              \
  X(FreeImage_PreMultiplyWithAlpha) X(FreeImage_Rescale) X(FreeImage_Save) X(FreeImage_SaveToMemory) \
  X(FreeImage_Unload)                                                                                \
  X(cairo_create) X(cairo_destroy) X(cairo_image_surface_create_for_data) X(cairo_scale)             \
  X(cairo_surface_destroy) X(cairo_surface_flush) X(cairo_surface_status) X(cairo_translate)         \
  X(rsvg_handle_get_geometry_for_layer) X(rsvg_handle_new_from_data) X(rsvg_handle_render_document)  \
  X(rsvg_handle_render_layer)                                                                        \
  X(g_object_unref)                                                                                  \
  X(potrace_trace) X(potrace_state_free) X(potrace_param_default) X(potrace_param_free)              \
  X(potrace_version)

namespace ZELKMEDIA {

// The module's name; it is looked for beside the executable, in the build tree's library folder
// and in the install tree's lib/zelk folder.
constexpr const char* MODULENAME = "libzelk_media.so";
// The module's one exported symbol: extern "C" const TMEDIA* zelk_media_table().
constexpr const char* TABLESYMBOL = "zelk_media_table";

struct TMEDIA {
  uint32_t size = sizeof(TMEDIA);  // the module's table must be of the program's form
#define ZELKMEDIA_FIELD(f) decltype(&::f) f = nullptr;
  ZELKMEDIA_FUNCTIONS(ZELKMEDIA_FIELD)
#undef ZELKMEDIA_FIELD
  unsigned rsvg_major = 0, rsvg_minor = 0, rsvg_micro = 0;  // librsvg's version
};

// The table, the module loaded on the first call. When the module cannot be loaded, a message
// says so (once) and a table of stand-ins is returned instead: every loader, reader and
// renderer in it fails (null, zero, false, unknown format), so the operation fails the way it
// fails for a picture it cannot read and leaves the font as it was.
const TMEDIA& MEDIA();
// True when the module is loaded; tries to load it (with the message when it cannot).
bool AVAILABLE();
// True when the module was loaded already (never loads it).
bool LOADED();
// Why the module could not be loaded ("" when it was, or was not tried yet).
std::string LOADERROR();
// Looks for the module only at path ("" restores the usual places) and forgets an earlier
// failure, so that the next use tries again. A module loaded already stays loaded and in use
// unless path is given: then the next use loads from path.
void SETMODULEPATH(const std::string& path);
// The end of the program: FreeImage's plug-ins are released when the module was loaded.
void FINISH();

}  // namespace ZELKMEDIA
