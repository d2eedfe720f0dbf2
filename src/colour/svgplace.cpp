// An SVG glyph document laid into its em inside an outer document covering an area.
#include "colour/svgplace.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace SVGPLACE {

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end (one past '>') of the markup starting at p, quotes and a doctype's internal subset
// passed over; npos when it does not end.
size_t markupEnd(std::string_view t, size_t p) {
  // Declarations inside a doctype's square brackets have closing angle brackets of their own, so
  // those met at a depth above 0 do not end the markup.
  int depth = 0;
  for (size_t k = p + 1; k < t.size(); ++k) {
    const char c = t[k];
    if (c == '"' || c == '\'') {
      // A quoted value may hold a closing angle bracket, so it is skipped whole.
      k = t.find(c, k + 1);
      if (k == std::string_view::npos) return k;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '>' && depth <= 0) {
      return k + 1;
    }
  }
  return std::string_view::npos;
}

// Where the root element's start tag begins, past the prolog; npos without one.
size_t rootStart(std::string_view t) {
  size_t p = t.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (p < t.size()) {
    if (space(t[p])) {
      // Comments are tested before other declarations because their text may hold unpaired quotes,
      // which markupEnd would follow.
      ++p;
    } else if (t.substr(p, 4) == "<!--") {
      const size_t e = t.find("-->", p + 4);
      if (e == std::string_view::npos) return e;
      p = e + 3;
    } else if (t.substr(p, 2) == "<?") {
      const size_t e = t.find("?>", p + 2);
      if (e == std::string_view::npos) return e;
      p = e + 2;
    } else if (t.substr(p, 2) == "<!") {
      p = markupEnd(t, p);
    } else if (t[p] == '<') {
      return p;
    } else {
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

std::string number(double v) {
  // The shortest text that reads back as v, the same in any locale; it fits well within 32
  // characters.
  std::array<char, 32> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return std::string(buf.data(), r.ptr);
}

// The root's start tag without the attributes that place it.
std::string rootTag(std::string_view tag, bool& empty) {
  // Cuts the brackets off the tag, with the slash of a self-closed one, and tells the caller which
  // ending to write.
  empty = tag.size() >= 2 && tag[tag.size() - 2] == '/';
  std::string_view inner = tag.substr(1, tag.size() - (empty ? 3 : 2));
  size_t p = 0;
  while (p < inner.size() && !space(inner[p])) ++p;
  std::string out = "<" + std::string(inner.substr(0, p));
  while (p < inner.size()) {
    // A piece runs from the white space before an attribute to the end of its value, so a dropped
    // attribute leaves no gap and a kept one stays separated.
    const size_t from = p;
    while (p < inner.size() && space(inner[p])) ++p;
    const size_t name = p;
    while (p < inner.size() && inner[p] != '=' && !space(inner[p])) ++p;
    const std::string_view key = inner.substr(name, p - name);
    while (p < inner.size() && space(inner[p])) ++p;
    if (p < inner.size() && inner[p] == '=') {
      ++p;
      while (p < inner.size() && space(inner[p])) ++p;
      if (p < inner.size() && (inner[p] == '"' || inner[p] == '\'')) {
        const size_t close = inner.find(inner[p], p + 1);
        p = close == std::string_view::npos ? inner.size() : close + 1;
      }
    }
    if (key.empty() && p == from) break;
    // Names are compared exactly, so viewBox, namespaces and prefixed attributes stay.
    if (key != "x" && key != "y" && key != "width" && key != "height" && key != "overflow")
      out.append(inner.substr(from, p - from));
  }
  return out;
}

}  // namespace

std::string PLACEINEM(const std::string& document, double em, const TAREA& area) {
  const std::string_view t = document;
  const size_t start = rootStart(t);
  if (start == std::string_view::npos) return {};
  const size_t end = markupEnd(t, start);
  if (end == std::string_view::npos) return {};
  bool empty = false;
  const std::string size = number(em);
  // The prolog stays first because an XML declaration is valid only at the very start of a
  // document.
  std::string out(t.substr(0, start));
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + number(area.x) + " " + number(area.y) + " " +
         number(area.width) + " " + number(area.height) + "\">";
  out += rootTag(t.substr(start, end - start), empty);
  // rootTag has removed these attributes from the tag, since XML forbids the same one twice.
  out += " x=\"0\" y=\"0\" width=\"" + size + "\" height=\"" + size + "\" overflow=\"visible\"";
  out += empty ? "/>" : ">";
  // What follows the start tag is copied as it is, so the root's end tag comes before the outer
  // one.
  out.append(t.substr(end));
  out += "</svg>";
  return out;
}

}  // namespace SVGPLACE
