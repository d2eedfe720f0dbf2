// SVGVECTORIALWRITER: writes a vector document as an SVG file: the header, the root element
// with the page size and the SVG namespace, one group, and one element per entity (a "path" with
// relative path data per path, a "text" per text item). FPVUTILS: colours as hexadecimal text.
#pragma once

#include <string>
#include <vector>

#include "colour/fpvectorial.h"

namespace FPVUTILS {
// Six upper-case hexadecimal digits of the high bytes of red, green and blue.
std::string FPCOLORTORGBHEXSTRING(const FPVECTORIAL::TvColor& c);
}  // namespace FPVUTILS

namespace SVGVECTORIALWRITER {

class TvSVGVectorialWriter : public FPVECTORIAL::TvCustomVectorialWriter {
 public:
  void WriteToStrings(std::vector<std::string>& lines, const FPVECTORIAL::TvVectorialDocument& doc) override;

 private:
  void WritePath(int32_t index, const FPVECTORIAL::TPath& path, std::vector<std::string>& lines,
                 const FPVECTORIAL::TvVectorialDocument& doc);
  void WriteText(std::vector<std::string>& lines, const FPVECTORIAL::TvText& text,
                 const FPVECTORIAL::TvVectorialDocument& doc);
};

}  // namespace SVGVECTORIALWRITER
