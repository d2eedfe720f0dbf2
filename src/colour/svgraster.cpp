// The SVG rasteriser over librsvg and cairo, and the gzip decompressor over zlib.
#include "colour/svgraster.h"

#include "colour/zelkmedia.h"
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "model/seams.h"

namespace SVGRASTER {

namespace {

RsvgHandle* current = nullptr;
RsvgRectangle viewport{0, 0, 1000, 1000};
int32_t mode = 1;
std::string layer;  // the element rendered ("" the whole document)

void drop() {
  if (current) ZELKMEDIA::MEDIA().g_object_unref(current);
  current = nullptr;
  layer.clear();
}

// The document is laid out in a viewport of one em at the origin: without a viewBox its user
// units are the document coordinates, with one the viewBox fills the em.
int32_t take(RsvgHandle* h, int32_t unitsperem, TPATHBOUNDS& bounds, const std::string& element) {
  drop();
  if (!h) return 1;
  const double em = unitsperem > 0 ? unitsperem : 1000;
  viewport = {0, 0, em, em};
  RsvgRectangle ink{}, logical{};
  const char* id = element.empty() ? nullptr : element.c_str();
  const bool measured =
      ZELKMEDIA::MEDIA().rsvg_handle_get_geometry_for_layer(h, id, &viewport, &ink, &logical, nullptr);
  if (id && !measured) {
    ZELKMEDIA::MEDIA().g_object_unref(h);  // the document has no such element
    return 1;
  }
  current = h;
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

}  // namespace

int32_t LoadSVG(const std::string& filename, int32_t unitsperem, TPATHBOUNDS& bounds) {
  const auto data = zelk::readWholeFile(filename);
  if (!data) {
    drop();
    return 1;
  }
  return LoadSVGData(*data, unitsperem, bounds);
}

int32_t LoadSVGData(const std::vector<uint8_t>& data, int32_t unitsperem, TPATHBOUNDS& bounds,
                    const std::string& element) {
  // Documents are read from memory: librsvg then resolves no references to other files.
  RsvgHandle* h = ZELKMEDIA::MEDIA().rsvg_handle_new_from_data(data.data(), data.size(), nullptr);
  return take(h, unitsperem, bounds, element);
}

void SetMode(int32_t m) { mode = m; }

void UnloadSVG() { drop(); }

bool RenderSVG(uint8_t* target, int32_t width, int32_t height, int32_t dx, int32_t dy, int32_t scale, int32_t flag) {
  if (!current || !target || width <= 0 || height <= 0) return false;
  cairo_surface_t* surface =
      ZELKMEDIA::MEDIA().cairo_image_surface_create_for_data(target, CAIRO_FORMAT_ARGB32, width, height, width * 4);
  if (ZELKMEDIA::MEDIA().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    ZELKMEDIA::MEDIA().cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = ZELKMEDIA::MEDIA().cairo_create(surface);
  if (flag == 1) {
    ZELKMEDIA::MEDIA().cairo_translate(cr, 0, height);
    ZELKMEDIA::MEDIA().cairo_scale(cr, 1, -1);
  }
  const double s = scale / 10000.0;
  ZELKMEDIA::MEDIA().cairo_translate(cr, dx, dy);
  ZELKMEDIA::MEDIA().cairo_scale(cr, s, s);
  const bool ok = layer.empty()
                      ? ZELKMEDIA::MEDIA().rsvg_handle_render_document(current, cr, &viewport, nullptr)
                      : ZELKMEDIA::MEDIA().rsvg_handle_render_layer(current, cr, layer.c_str(), &viewport, nullptr);
  ZELKMEDIA::MEDIA().cairo_destroy(cr);
  ZELKMEDIA::MEDIA().cairo_surface_flush(surface);
  ZELKMEDIA::MEDIA().cairo_surface_destroy(surface);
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
