// FPVECTORIAL: the vector drawing between SVG files and glyph outlines: a document of entities
// (paths of move-to, line and cubic segments, and text items), the path under construction that
// the reader and the export fill segment by segment, and the table that binds file formats to
// their reader and writer. Document coordinates are doubles with y growing upwards.
// Failures are raised as EVectorialError carrying their message.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace FPVECTORIAL {

struct EVectorialError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum TSegmentType : uint8_t { st2DLine = 0, st2DBezier = 2, stMoveTo = 5 };

// One segment: its end point (X, Y); a Bezier also carries its first control (X2, Y2) and its
// second control (X3, Y3).
struct TPathSegment {
  TSegmentType SegmentType = st2DLine;
  double X = 0, Y = 0;
  double X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;
};

struct TvColor {
  uint16_t Red = 0, Green = 0, Blue = 0, Alpha = 0xFFFF;
};
struct TvPen {
  TvColor Color{0, 0, 0, 0xFFFF};
  int32_t Style = 0;  // 0 solid, 7 clear
  int32_t Width = 0;
};
struct TvBrush {
  TvColor Color{0, 0, 0xFFFF, 0xFFFF};
  int32_t Style = 1;  // 0 solid, 1 clear
};

struct TvEntity {
  double X = 0, Y = 0;
  TvPen Pen;
  TvBrush Brush;
  virtual ~TvEntity() = default;
  virtual void CalculateBoundingBox(double& left, double& top, double& right, double& bottom) const;
  void ExpandBoundingBox(double& left, double& top, double& right, double& bottom) const;
  virtual int32_t TryToSelect(int32_t x, int32_t y) const;
  void Translate(int32_t dx, int32_t dy);
};

struct TPath : TvEntity {
  std::vector<TPathSegment> Segments;
  size_t CurPoint = 0;  // cursor of sequential reading (0 = before the first)
  int32_t Len() const { return static_cast<int32_t>(Segments.size()); }
  void AppendSegment(const TPathSegment& s) { Segments.push_back(s); }
  void PrepareForSequentialReading() { CurPoint = 0; }
  const TPathSegment* Next();
  void CalculateBoundingBox(double& left, double& top, double& right, double& bottom) const override;
};

struct TvText : TvEntity {
  std::vector<std::string> Value;
  double FontSize = 0;
  int32_t TryToSelect(int32_t x, int32_t y) const override;
};

enum TvVectorialFormat : uint8_t { vfPDF = 0, vfSVG = 1, vfCorelDraw = 2, vfWindowsMetafile = 3, vfDXF = 4,
                                   vfPostScript = 5, vfEncapsulatedPostScript = 6 };

// Limits that keep a hostile file from growing a document without bound.
constexpr size_t MAXSEGMENTS = 1000000;

class TvVectorialDocument {
 public:
  std::vector<std::unique_ptr<TvEntity>> Entities;
  TPath TmpPath;
  double Width = 0, Height = 0;

  TvVectorialDocument() { ClearTmpPath(); }
  void Clear() { Entities.clear(); }
  void StartPath(double x, double y);
  void StartPath() { ClearTmpPath(); }
  void AddMoveToPath(double x, double y);
  void AddLineToPath(double x, double y);
  void AddBezierToPath(double x2, double y2, double x3, double y3, double x, double y);
  void SetPenWidth(int32_t w) { TmpPath.Pen.Width = w; }
  void EndPath();
  void AddPathCopyMem(const TPath& path);
  int32_t AddEntity(std::unique_ptr<TvEntity> e);
  void ClearTmpPath();
  void AppendSegmentToTmpPath(const TPathSegment& s);
  int32_t GetEntitiesCount() const { return static_cast<int32_t>(Entities.size()); }
  TvEntity* GetEntity(int32_t n) const;
  int32_t GetPathCount() const;
  const TPath* GetPath(int32_t n) const;
  static TvVectorialFormat GetFormatFromExtension(const std::string& filename);
  void ReadFromFile(const std::string& filename);
  void ReadFromFile(const std::string& filename, TvVectorialFormat format);
  void WriteToFile(const std::string& filename, TvVectorialFormat format);
  size_t SegmentTotal() const { return segmentTotal_; }

 private:
  size_t segmentTotal_ = 0;
};

// Readers and writers of the formats.
class TvCustomVectorialReader {
 public:
  virtual ~TvCustomVectorialReader() = default;
  virtual void ReadFromFile(const std::string& filename, TvVectorialDocument& doc);
  virtual void ReadFromBytes(const std::string& data, TvVectorialDocument& doc) = 0;
};
class TvCustomVectorialWriter {
 public:
  virtual ~TvCustomVectorialWriter() = default;
  virtual void WriteToFile(const std::string& filename, const TvVectorialDocument& doc);
  virtual void WriteToStrings(std::vector<std::string>& lines, const TvVectorialDocument& doc) = 0;
};

using TReaderFactory = std::unique_ptr<TvCustomVectorialReader> (*)();
using TWriterFactory = std::unique_ptr<TvCustomVectorialWriter> (*)();
struct TvVectorialFormatData {
  TReaderFactory ReaderClass = nullptr;
  TWriterFactory WriterClass = nullptr;
  bool ReaderRegistered = false;
  bool WriterRegistered = false;
  TvVectorialFormat Format = vfPDF;
};
std::vector<TvVectorialFormatData>& GVVECTORIALFORMATS();
void REGISTERVECTORIALREADER(TReaderFactory reader, TvVectorialFormat format);
void REGISTERVECTORIALWRITER(TWriterFactory writer, TvVectorialFormat format);
// Registers the SVG reader and writer once (idempotent).
void REGISTERSVG();

}  // namespace FPVECTORIAL
