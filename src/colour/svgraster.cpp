// The SVG rasteriser over librsvg and cairo, and the gzip decompressor over zlib.
#include "colour/svgraster.h"

#include "colour/svgplace.h"
#include "colour/zelkmedia.h"
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "model/seams.h"

namespace SVGRASTER {

namespace {

// The current document: its text (as loaded), its em and the element rendered ("" the whole
// document). librsvg reads it afresh for every rendering, placed for the area drawn (SVGPLACE).
bool loaded = false;
std::string document;
double em = 1000;
int32_t mode = 1;
std::string layer;

void drop() {
  loaded = false;
  document.clear();
  layer.clear();
}

// A handle of the current document placed for the area (in document units); null when it cannot
// be read.
RsvgHandle* placed(const SVGPLACE::TAREA& area) {
  const std::string text = SVGPLACE::PLACEINEM(document, em, area);
  if (text.empty()) return nullptr;
  return ZELKMEDIA::MEDIA().rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(),
                                                      nullptr);
}

}  // namespace

int32_t LoadSVG(const std::string& filename, int32_t unitsperem, TPATHBOUNDS& bounds) {
  const auto data = zelk::readWholeFile(filename);
  if (!data) {
    drop();
    return 1;
  }
  return LoadSVGData(*data, unitsperem, bounds);
}

// The document is laid out in a viewport of one em at the origin: without a viewBox its user
// units are the document coordinates, with one the viewBox fills the em. Nothing of it is
// clipped to the em.
int32_t LoadSVGData(const std::vector<uint8_t>& data, int32_t unitsperem, TPATHBOUNDS& bounds,
                    const std::string& element) {
  // Documents are read from memory: librsvg then resolves no references to other files.
  drop();
  document.assign(data.begin(), data.end());
  em = unitsperem > 0 ? unitsperem : 1000;
  RsvgHandle* h = placed({0, 0, em, em});
  if (!h) {
    drop();
    return 1;
  }
  const RsvgRectangle viewport{0, 0, em, em};
  RsvgRectangle ink{}, logical{};
  const char* id = element.empty() ? nullptr : element.c_str();
  const bool measured =
      ZELKMEDIA::MEDIA().rsvg_handle_get_geometry_for_layer(h, id, &viewport, &ink, &logical, nullptr);
  ZELKMEDIA::MEDIA().g_object_unref(h);
  if (id && !measured) {  // the document has no such element
    drop();
    return 1;
  }
  loaded = true;
  layer = element;
  if (measured && ink.width > 0 && ink.height > 0) {
    bounds.x1 = int32_t(std::floor(ink.x));
    bounds.y1 = int32_t(std::floor(ink.y));
    bounds.x2 = int32_t(std::ceil(ink.x + ink.width));
    bounds.y2 = int32_t(std::ceil(ink.y + ink.height));
  } else {
    bounds = TPATHBOUNDS{};
  }
  return 0;
}

void SetMode(int32_t m) { mode = m; }

void UnloadSVG() { drop(); }

namespace {

// Renders the current document into an upright area (its first row the top one).
bool renderUpright(uint8_t* target, int32_t width, int32_t height, int32_t dx, int32_t dy, int32_t scale) {
  const double s = scale / 10000.0;
  if (!(s > 0)) return false;
  // the viewport is the whole area, in document units
  const SVGPLACE::TAREA area{-dx / s, -dy / s, width / s, height / s};
  RsvgHandle* h = placed(area);
  if (!h) return false;
  cairo_surface_t* surface =
      ZELKMEDIA::MEDIA().cairo_image_surface_create_for_data(target, CAIRO_FORMAT_ARGB32, width, height, width * 4);
  if (ZELKMEDIA::MEDIA().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    ZELKMEDIA::MEDIA().cairo_surface_destroy(surface);
    ZELKMEDIA::MEDIA().g_object_unref(h);
    return false;
  }
  cairo_t* cr = ZELKMEDIA::MEDIA().cairo_create(surface);
  ZELKMEDIA::MEDIA().cairo_translate(cr, dx, dy);
  ZELKMEDIA::MEDIA().cairo_scale(cr, s, s);
  const RsvgRectangle viewport{area.x, area.y, area.width, area.height};
  const bool ok = layer.empty() ? ZELKMEDIA::MEDIA().rsvg_handle_render_document(h, cr, &viewport, nullptr)
                                : ZELKMEDIA::MEDIA().rsvg_handle_render_layer(h, cr, layer.c_str(), &viewport, nullptr);
  ZELKMEDIA::MEDIA().cairo_destroy(cr);
  ZELKMEDIA::MEDIA().cairo_surface_flush(surface);
  ZELKMEDIA::MEDIA().cairo_surface_destroy(surface);
  ZELKMEDIA::MEDIA().g_object_unref(h);
  return ok;
}

// The rows of an area in the other order.
void reverseRows(const uint8_t* from, uint8_t* to, int32_t height, size_t pitch) {
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(to + size_t(height - 1 - y) * pitch, from + size_t(y) * pitch, pitch);
}

}  // namespace

bool RenderSVG(uint8_t* target, int32_t width, int32_t height, int32_t dx, int32_t dy, int32_t scale, int32_t flag) {
  if (!loaded || !target || width <= 0 || height <= 0) return false;
  if (flag != 1) return renderUpright(target, width, height, dx, dy, scale);
  // A bitmap whose first row is the bottom one is drawn upright into a copy and turned back:
  // librsvg draws nothing at all through a mirrored context once a part of the document needs a
  // surface of its own (a shape or group with an opacity, a mask, a filter).
  const size_t pitch = size_t(width) * 4;
  std::vector<uint8_t> upright(pitch * size_t(height));
  reverseRows(target, upright.data(), height, pitch);
  const bool ok = renderUpright(upright.data(), width, height, dx, dy, scale);
  reverseRows(upright.data(), target, height, pitch);
  return ok;
}

bool GUNZIP(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t cap) {
  out.clear();
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(std::min<size_t>(size, 0xFFFFFFFFu));
  uint8_t buf[16384];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const size_t got = sizeof buf - z.avail_out;
    if (out.size() + got > cap) {
      rc = Z_MEM_ERROR;
      break;
    }
    out.insert(out.end(), buf, buf + got);
    if (rc == Z_OK && got == 0 && z.avail_in == 0) {
      rc = Z_BUF_ERROR;  // the stream ends before its end mark
      break;
    }
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) out.clear();
  return rc == Z_STREAM_END;
}

std::vector<uint8_t> GZIP(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
  out.resize(deflateBound(&z, uLong(size)) + 32);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(size);
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(rc == Z_STREAM_END ? z.total_out : 0);
  deflateEnd(&z);
  return out;
}

bool unzipGZIP(const std::string& source, const std::string& destination) {
  const auto data = zelk::readWholeFile(source);
  std::vector<uint8_t> out;
  if (!data || !GUNZIP(data->data(), data->size(), out, GUNZIPCAP)) return false;
  std::ofstream f(destination, std::ios::binary | std::ios::trunc);
  if (f) f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  if (f) return true;
  std::error_code ec;
  std::filesystem::remove(destination, ec);
  return false;
}

}  // namespace SVGRASTER
