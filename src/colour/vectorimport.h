// VECTORIMPORT: glyph outlines to and from SVG files. Import reads a file into a vector document,
// fits its page to the em and appends every path as new cubic contours to the working outline
// NODESUNIT.NODES; export writes every contour of NODES as one path of an SVG file. The menu
// commands pass a chooser that runs the open or save dialog; the action commands ("loadsvg",
// "savesvg") pass a file name or folder and run without dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "colour/fpvectorial.h"

namespace VECTORIMPORT {

// Runs a file dialog and returns the chosen path, "" when cancelled. The argument is the file
// name the dialog proposes (export) or "" (import).
using TCHOOSER = std::function<std::string(const std::string& proposed)>;

// Imports filename (empty: asks through choose, and messages are shown) into NODES at the em
// size target. Returns the points added; 0 on failure or cancel; 1 for a named file without paths.
int32_t IMPORTVECTOR(const TCHOOSER& choose, uint16_t target, const std::string& filename);
// The import's steps after the file was read: page fitting and the paths appended to NODES;
// a drawing that does not fit the outline record leaves NODES as it was.
int32_t IMPORTDOCUMENT(const FPVECTORIAL::TvVectorialDocument& doc, uint16_t target, bool interactive);
// Exports NODES to folder + CONVERTSVGNAME(glyphname) + ".svg" (folder ends with "/"), or, with
// an empty folder, to the file chosen through choose. 1 written or cancelled, 0 failed.
int32_t EXPORTVECTOR(const TCHOOSER& choose, uint16_t size, const std::string& glyphname, const std::string& folder);
// Writes NODES to the SVG file `file` on a page of size units (the action command "savesvg").
// 1 written, 0 failed.
int32_t EXPORTVECTORFILE(uint16_t size, const std::string& file);
// The file-name stem of a glyph (the action interpreter's ACTION.FILEBASE: "^" after every
// capital; what could leave the folder is written as "%" and two hexadecimal digits).
std::string CONVERTSVGNAME(const std::string& glyphname);

// Import steps (exposed for the tests).
extern double ImportScale;
extern int16_t ImportOffsetX, ImportOffsetY;
void SETSCALE(double width, double height, uint16_t target);
int16_t SCALEX(double x);
int16_t SCALEY(double y);
void GETEXTENT(const FPVECTORIAL::TvVectorialDocument& doc, double& left, double& top, double& right, double& bottom);
// Fits the document's page to target (the page-size rule of the import).
void FITPAGE(const FPVECTORIAL::TvVectorialDocument& doc, uint16_t target);
int32_t ADDVECTORS(const FPVECTORIAL::TvVectorialDocument& doc);
int32_t ADDPATH(const FPVECTORIAL::TPath& path);
void CLEANLASTPATH();
int32_t EXPORTVECTORS(FPVECTORIAL::TvVectorialDocument& doc);

// Messages of the import when the drawing does not fit the outline record.
inline constexpr const char* TOOMANYMESSAGE = "The drawing contains too many nodes or contours for this glyph.";
inline constexpr const char* RANGEMESSAGE = "The drawing's coordinates are out of range for this glyph.";

}  // namespace VECTORIMPORT
