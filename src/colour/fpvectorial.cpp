/*
 * Builds a vector drawing as an ordered list of owned entities and moves it to and from files.
 * Segments gather in a temporary path; ending that path appends a copy to the list and empties the
 * temporary one for the next. File input and output look the format up in one shared table of
 * factories and hand the document to the reader or writer made there, after making sure SVG is
 * registered.
 */
#include "colour/fpvectorial.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "colour/svgvectorialreader.h"
#include "colour/svgvectorialwriter.h"
#include "model/seams.h"

namespace FPVECTORIAL {

void TvEntity::CalculateBoundingBox(double& left, double& top, double& right, double& bottom) const {
  left = top = right = bottom = 0;
}

// The four values are input as well as output, so the caller sets them before the first call: left
// 0 and right 10 joined with a box from 5 to 20 give 0 and 20.
void TvEntity::ExpandBoundingBox(double& left, double& top, double& right, double& bottom) const {
  double l, t, r, b;
  CalculateBoundingBox(l, t, r, b);
  left = std::min(left, l);
  top = std::min(top, t);
  right = std::max(right, r);
  bottom = std::max(bottom, b);
}

int32_t TvEntity::TryToSelect(int32_t, int32_t) const { return 0; }

void TvEntity::Translate(int32_t dx, int32_t dy) {
  X += dx;
  Y += dy;
}

// Both distances must be below 5: with X at 10, x = 14 can hit and x = 15 cannot. Only the
// entity's position counts, not the extent of its text.
int32_t TvText::TryToSelect(int32_t x, int32_t y) const {
  return (std::abs(x - X) < 5 && std::abs(y - Y) < 5) ? 1 : 0;
}

// At the end the cursor stays put, so null is returned until PrepareForSequentialReading resets
// it.
const TPathSegment* TPath::Next() {
  if (CurPoint >= Segments.size()) return nullptr;
  return &Segments[CurPoint++];
}

void TPath::CalculateBoundingBox(double& left, double& top, double& right, double& bottom) const {
  left = top = right = bottom = 0;
  bool first = true;
  for (const auto& s : Segments) {
    // The first end point seeds the box, which keeps the origin out of it: (10, 5) and (20, 8)
    // give left 10, top 5, right 20, bottom 8. Here top is the smallest y.
    if (first) {
      left = right = s.X;
      top = bottom = s.Y;
      first = false;
      continue;
    }
    left = std::min(left, s.X);
    right = std::max(right, s.X);
    top = std::min(top, s.Y);
    bottom = std::max(bottom, s.Y);
  }
}

void TvVectorialDocument::ClearTmpPath() {
  TmpPath.Segments.clear();
  TmpPath.CurPoint = 0;
  TmpPath.Brush = TvBrush{};
  TmpPath.Pen = TvPen{};
  // A fresh TvPen has width 0, hence the explicit 3. A width set before StartPath is lost, because
  // StartPath comes through here.
  TmpPath.Pen.Width = 3;
}

void TvVectorialDocument::AppendSegmentToTmpPath(const TPathSegment& s) {
  // The total runs across paths, as ClearTmpPath does not lower it. It is raised before the test:
  // segment 1,000,000 is stored, the next one throws and is not.
  if (++segmentTotal_ > MAXSEGMENTS) throw EVectorialError("The drawing has too many path segments.");
  TmpPath.AppendSegment(s);
}

// Segments not yet handed over by EndPath are dropped; another contour of the same path is begun
// with AddMoveToPath instead.
void TvVectorialDocument::StartPath(double x, double y) {
  ClearTmpPath();
  AddMoveToPath(x, y);
}

void TvVectorialDocument::AddMoveToPath(double x, double y) {
  TPathSegment s;
  s.SegmentType = stMoveTo;
  s.X = x;
  s.Y = y;
  AppendSegmentToTmpPath(s);
}

void TvVectorialDocument::AddLineToPath(double x, double y) {
  TPathSegment s;
  s.SegmentType = st2DLine;
  s.X = x;
  s.Y = y;
  AppendSegmentToTmpPath(s);
}

void TvVectorialDocument::AddBezierToPath(double x2, double y2, double x3, double y3, double x, double y) {
  TPathSegment s;
  s.SegmentType = st2DBezier;
  s.X2 = x2;
  s.Y2 = y2;
  s.X3 = x3;
  s.Y3 = y3;
  s.X = x;
  s.Y = y;
  AppendSegmentToTmpPath(s);
}

void TvVectorialDocument::EndPath() {
  // Calling this twice in a row therefore adds one entity, not an empty second one.
  if (TmpPath.Segments.empty()) return;
  AddPathCopyMem(TmpPath);
  ClearTmpPath();
}

void TvVectorialDocument::AddPathCopyMem(const TPath& path) {
  auto p = std::make_unique<TPath>(path);
  p->CurPoint = 0;
  AddEntity(std::move(p));
}

int32_t TvVectorialDocument::AddEntity(std::unique_ptr<TvEntity> e) {
  Entities.push_back(std::move(e));
  return static_cast<int32_t>(Entities.size() - 1);
}

TvEntity* TvVectorialDocument::GetEntity(int32_t n) const {
  if (n < 0 || n >= GetEntitiesCount()) throw EVectorialError("TvVectorialDocument.GetEntity: Entity number out of bounds");
  if (!Entities[n]) throw EVectorialError("TvVectorialDocument.GetEntity: Invalid Entity number");
  return Entities[n].get();
}

int32_t TvVectorialDocument::GetPathCount() const {
  int32_t n = 0;
  for (const auto& e : Entities)
    if (dynamic_cast<const TPath*>(e.get())) ++n;
  return n;
}

// n counts paths only but is checked against the number of entities: with one text and one path,
// GetPath(0) is the path, GetPath(1) is null and GetPath(2) throws.
const TPath* TvVectorialDocument::GetPath(int32_t n) const {
  if (n < 0 || n >= GetEntitiesCount()) throw EVectorialError("TvVectorialDocument.GetPath: Path number out of bounds");
  int32_t k = 0;
  for (const auto& e : Entities)
    if (const auto* p = dynamic_cast<const TPath*>(e.get())) {
      if (k == n) return p;
      ++k;
    }
  return nullptr;
}

TvVectorialFormat TvVectorialDocument::GetFormatFromExtension(const std::string& filename) {
  std::string ext = std::filesystem::path(filename).extension().string();
  std::string low = ext;
  // The lower-case copy serves the match, so "A.SVG" is found as .svg, while the message keeps the
  // original spelling. tolower is undefined for negative char values, hence the unsigned
  // parameter.
  std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::pair<const char*, TvVectorialFormat> table[] = {
      {".pdf", vfPDF}, {".svg", vfSVG}, {".cdr", vfCorelDraw}, {".wmf", vfWindowsMetafile},
      {".dxf", vfDXF}, {".ps", vfPostScript}, {".eps", vfEncapsulatedPostScript}};
  for (const auto& [e, f] : table)
    if (low == e) return f;
  throw EVectorialError("TvVectorialDocument.GetFormatFromExtension: The extension (" + ext +
                        ") doesn't match any supported formats.");
}

void TvVectorialDocument::ReadFromFile(const std::string& filename) {
  ReadFromFile(filename, GetFormatFromExtension(filename));
}

void TvVectorialDocument::ReadFromFile(const std::string& filename, TvVectorialFormat format) {
  REGISTERSVG();
  // Clearing precedes the lookup, so a format without a reader throws with the old entities
  // already gone.
  Clear();
  for (const auto& f : GVVECTORIALFORMATS())
    if (f.Format == format && f.ReaderRegistered) {
      auto reader = f.ReaderClass();
      reader->ReadFromFile(filename, *this);
      return;
    }
  throw EVectorialError("Unsupported vector graphics format.");
}

void TvVectorialDocument::WriteToFile(const std::string& filename, TvVectorialFormat format) {
  REGISTERSVG();
  for (const auto& f : GVVECTORIALFORMATS())
    if (f.Format == format && f.WriterRegistered) {
      auto writer = f.WriterClass();
      writer->WriteToFile(filename, *this);
      return;
    }
  throw EVectorialError("Unsupported vector graphics format.");
}

// The largest file a reader takes: far beyond any drawing a glyph is made from.
constexpr size_t MAXFILESIZE = size_t(16) << 20;

void TvCustomVectorialReader::ReadFromFile(const std::string& filename, TvVectorialDocument& doc) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(filename, ec);
  // A failed size query passes on to the read below, which then decides whether the file can be
  // opened.
  if (!ec && size > MAXFILESIZE) throw EVectorialError("The file is too large.");
  auto data = zelk::readWholeFile(filename);
  if (!data) throw EVectorialError("Unable to open file.");
  ReadFromBytes(std::string(data->begin(), data->end()), doc);
}

void TvCustomVectorialWriter::WriteToFile(const std::string& filename, const TvVectorialDocument& doc) {
  std::vector<std::string> lines;
  WriteToStrings(lines, doc);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  if (!zelk::writeFileAtomic(filename, text.data(), text.size())) throw EVectorialError("Unable to write file.");
}

std::vector<TvVectorialFormatData>& GVVECTORIALFORMATS() {
  // Built on the first call, so registration works even during static initialisation of another
  // source file.
  static std::vector<TvVectorialFormatData> formats;
  return formats;
}

// Reader and writer of a format share one entry: whichever registers second fills in its half, and
// a second reader for the same format throws.
void REGISTERVECTORIALREADER(TReaderFactory reader, TvVectorialFormat format) {
  for (auto& f : GVVECTORIALFORMATS())
    if (f.Format == format) {
      if (f.ReaderRegistered)
        throw EVectorialError("RegisterVectorialReader: Reader class for format  already registered.");
      f.ReaderClass = reader;
      f.ReaderRegistered = true;
      return;
    }
  GVVECTORIALFORMATS().push_back({reader, nullptr, true, false, format});
}

void REGISTERVECTORIALWRITER(TWriterFactory writer, TvVectorialFormat format) {
  for (auto& f : GVVECTORIALFORMATS())
    if (f.Format == format) {
      if (f.WriterRegistered)
        throw EVectorialError("RegisterVectorialWriter: Writer class for format  already registered.");
      f.WriterClass = writer;
      f.WriterRegistered = true;
      return;
    }
  GVVECTORIALFORMATS().push_back({nullptr, writer, false, true, format});
}

void REGISTERSVG() {
  // The initialiser of a local static runs once, even with several threads calling; a repeat would
  // hit the duplicate check and throw.
  static const bool done = [] {
    REGISTERVECTORIALREADER([]() -> std::unique_ptr<TvCustomVectorialReader> {
      return std::make_unique<SVGVECTORIALREADER::TvSVGVectorialReader>();
    }, vfSVG);
    REGISTERVECTORIALWRITER([]() -> std::unique_ptr<TvCustomVectorialWriter> {
      return std::make_unique<SVGVECTORIALWRITER::TvSVGVectorialWriter>();
    }, vfSVG);
    return true;
  }();
  (void)done;
}

}  // namespace FPVECTORIAL
