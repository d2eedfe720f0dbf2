// libzelk_media.so: the one place linked against FreeImage, librsvg, cairo and potrace. The
// program loads it on the first use of a picture (colour/zelkmedia.cpp) and calls the libraries
// through the table it hands back.
#include "colour/zelkmedia.h"

extern "C" __attribute__((visibility("default"))) const ZELKMEDIA::TMEDIA* zelk_media_table() {
  static const ZELKMEDIA::TMEDIA table = [] {
    ZELKMEDIA::TMEDIA m;
#define ZELKMEDIA_SET(f) m.f = &::f;
    ZELKMEDIA_FUNCTIONS(ZELKMEDIA_SET)
#undef ZELKMEDIA_SET
    m.rsvg_major = rsvg_major_version;
    m.rsvg_minor = rsvg_minor_version;
    m.rsvg_micro = rsvg_micro_version;
    return m;
  }();
  return &table;
}
