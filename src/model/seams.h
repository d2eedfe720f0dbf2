// The seams through which the core reaches the outside world: the clock, the process's private
// temporary folder and whole-file input and output. The user interface installs its own message
// box (WINDOWS2.MESSAGEBOX) and progress callback (TTHMOD.PROGRESSPROC); tests install scripted ones.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelk {

// ---- clock -------------------------------------------------------------------------------
// Seconds since 1970 (UTC). Tests install a fixed clock so written files are byte-identical.
using ClockFn = std::function<std::time_t()>;
void setClock(ClockFn fn);  // an empty function restores the system clock
std::time_t clockNow();
// Seconds since 1904-01-01 (the font 'head' date form) for a time in seconds since 1970.
int64_t secondsSince1904(std::time_t t);

// ---- private temporary folder --------------------------------------------------------------
// One folder per process, created on first use with mode 0700 and removed when the process ends.
const std::filesystem::path& privateTempDir();
// A fresh unique file name inside the private folder (the file is not created).
std::filesystem::path privateTempFile(const std::string& stem);

// ---- whole-file input and output -----------------------------------------------------------
// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& p);
// The file a save to p writes: p itself, or for a symbolic link the file it points to (followed
// through every link), so that the save keeps the link.
std::filesystem::path saveTarget(const std::filesystem::path& p);
// Writes a whole file safely: a temporary file beside the target, then a rename over it.
// The old file stays as it was when any step fails. A symbolic link is kept: the file it points
// to is written.
bool writeFileAtomic(const std::filesystem::path& p, const void* data, size_t size);

}  // namespace zelk
