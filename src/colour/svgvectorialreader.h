// SVGVECTORIALREADER: the SVG reader of the vector document (pugixml underneath): the page size
// from the root element, the walk over groups with their transforms, the basic shapes written as
// path texts, and the path data itself: the tokenizer (commands, numbers, arc flags and the
// implied repetitions of commands) and the interpreter that appends move-to, line and cubic
// segments, with quadratics raised to cubics and arcs cut into pieces of at most 45 degrees.
// Only geometry is read. Every failure is an FPVECTORIAL::EVectorialError with its message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "colour/fpvectorial.h"
#include "colour/svgextended.h"

namespace pugi {
class xml_node;
}

namespace SVGVECTORIALREADER {

enum TSVGTokenType : int32_t {
  sttMoveTo = 0, sttLineTo = 1, sttBezierTo = 2, sttFloatValue = 3, sttMoveToAbs = 4, sttLineToAbs = 5,
  sttBezierToAbs = 6, sttClosePath = 7, sttHorzLineToAbs = 8, sttHorzLineTo = 9, sttVertLineToAbs = 10,
  sttVertLineTo = 11, sttSmoothBezierToAbs = 12, sttSmoothBezierTo = 13, sttQuadraticToAbs = 14,
  sttQuadraticTo = 15, sttSmoothQuadraticToAbs = 16, sttSmoothQuadraticTo = 17, sttEllipticArcToAbs = 18,
  sttEllipticArcTo = 19,
};

struct TSVGToken {
  TSVGTokenType TokenKind = sttFloatValue;
  double Value = 0;
};

// Cuts path data into tokens: command letters, numbers (SVG's number grammar, separated by white
// space and at most one comma), arc flags written without separators, and the implied repetition
// of a command whose values run over.
class TSVGPathTokenizer {
 public:
  std::vector<TSVGToken> Tokens;
  void TokenizePathString(const std::string& text);

 private:
  TSVGTokenType RepeatToken = sttFloatValue;
  int32_t ValueCount = 0;
  int32_t ValueArity = 0;
  bool IsArc = false;
  void AddCommand(char c);
  void AddValue(double v);
};

// The values each command takes; -1 for a letter that is no command.
int32_t COMMANDARITY(char c);

class TvSVGVectorialReader : public FPVECTORIAL::TvCustomVectorialReader {
 public:
  // The deepest nesting of groups that is walked.
  static constexpr int32_t MAXDEPTH = 200;
  TSVGPathTokenizer Tokenizer;
  SVGEXTENDED::TTransform CurrentTransform = SVGEXTENDED::TUNITY();

  void ReadFromBytes(const std::string& data, FPVECTORIAL::TvVectorialDocument& doc) override;
  // Reads one path text into the document's path under construction; firstIsMove makes the first
  // command an absolute move (polylines and polygons).
  void ReadPathFromString(const std::string& text, FPVECTORIAL::TvVectorialDocument& doc, bool firstIsMove);
  // The page length of a root "width" or "height" attribute (unit dropped, "%" gives 0).
  static float StringWithUnitToFloat(const std::string& text);
  SVGEXTENDED::TDPoint ConvertSVGCoordinatesToFPVCoordinates(double x, double y) const;

 private:
  void ReadThisNode(const pugi::xml_node& node, int32_t depth, FPVECTORIAL::TvVectorialDocument& doc);
  void ReadShapeText(const std::string& text, FPVECTORIAL::TvVectorialDocument& doc, bool firstIsMove);
  void ReadPathFromNode(const pugi::xml_node& n, FPVECTORIAL::TvVectorialDocument& doc);
  void ReadRectangleFromNode(const pugi::xml_node& n, FPVECTORIAL::TvVectorialDocument& doc);
  void ReadCircleFromNode(const pugi::xml_node& n, FPVECTORIAL::TvVectorialDocument& doc);
  void ReadEllipseFromNode(const pugi::xml_node& n, FPVECTORIAL::TvVectorialDocument& doc);
  void ReadLineFromNode(const pugi::xml_node& n, FPVECTORIAL::TvVectorialDocument& doc);
  void ReadPolylineFromNode(const pugi::xml_node& n, FPVECTORIAL::TvVectorialDocument& doc);
  void ReadPolygonFromNode(const pugi::xml_node& n, FPVECTORIAL::TvVectorialDocument& doc);
};

// Appends the cubic pieces of an arc (centre form, in the path's own coordinates) through
// emit(c1, c2, end); the last piece ends exactly at end.
void ADDARCPIECES(const SVGEXTENDED::TArc& arc, SVGEXTENDED::TDPoint end,
                  const std::function<void(SVGEXTENDED::TDPoint, SVGEXTENDED::TDPoint, SVGEXTENDED::TDPoint)>& emit);

}  // namespace SVGVECTORIALREADER
