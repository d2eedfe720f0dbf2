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
// One folder per process, "zelk-PID-XXXXXX" in the temporary folder, created on first use with
// mode 0700 and removed when the process ends.
const std::filesystem::path& privateTempDir();
// A fresh unique file name inside the private folder (the file is not created).
std::filesystem::path privateTempFile(const std::string& stem);
// Removes the private folders in `base` (the temporary folder when empty) that processes which
// no longer exist left behind (killed before they could remove them): only folders named as
// privateTempDir names them, owned by this user, whose process number is gone.
void removeStaleWorkFolders(const std::filesystem::path& base = {});

// ---- whole-file input and output -----------------------------------------------------------
// What a path names when it is something other than a regular file (or a link to one), in words
// that follow "it is ": "a folder", "a named pipe (FIFO)", "a character device", "a block
// device", "a socket"; "" for a regular file and for a path that names nothing (whose opening
// fails on its own). Every file the user chooses is checked with it before it is opened: a
// FIFO would keep the program waiting for a writer, a device would be read or replaced.
std::string notRegularFile(const std::filesystem::path& p);
// The same words for a file mode (st_mode); "" for a regular file.
std::string fileKindWords(unsigned mode);
// Opens p for reading when it is a regular file: checked before it is opened, opened without
// waiting (a FIFO put in its place meanwhile does not block) and checked again once open. A file
// descriptor, or -1 (errno EISDIR for a folder, EINVAL for another kind of file).
int openRegularFile(const std::filesystem::path& p);
// The largest file read whole: no file the program reads (a font, a glyph data file: their
// offsets are 32-bit) can be larger; a larger one is refused before anything is read.
constexpr uint64_t MAXREADSIZE = 0xFFFFFFFFull;
// The largest text file read whole (kerning lists, group and feature files, text samples): a
// size no such file of a font reaches by far.
constexpr uint64_t MAXTEXTSIZE = uint64_t(256) << 20;
// Reads a whole regular file (through openRegularFile); nullopt when it cannot be opened or read,
// or (errno EFBIG) when it is larger than limit.
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& p, uint64_t limit = MAXREADSIZE);
// The same as text.
std::optional<std::string> readWholeText(const std::filesystem::path& p, uint64_t limit = MAXTEXTSIZE);
// The first n bytes of a regular file (fewer when it is shorter) and its size, without reading on;
// false when it cannot be opened.
bool readFileHead(const std::filesystem::path& p, size_t n, std::vector<uint8_t>& head, uint64_t& size);
// A size as a person reads it: "812 bytes", "3.4 MB", "5.0 GB".
std::string sizeWords(uint64_t bytes);
// Why the file at p could not be read whole, in words that follow the file's path: it is no
// file, does not exist, is larger than limit, may not be read, or the disk failed.
std::string readFailureWords(const std::filesystem::path& p, uint64_t limit = MAXREADSIZE);
// The file a save to p writes: p itself, or for a symbolic link the file it points to (followed
// through every link), so that the save keeps the link. A loop of links leaves p.
std::filesystem::path saveTarget(const std::filesystem::path& p);

// Why a file could not be written: the step that failed, its errno and the file (or, for a
// folder that takes no file, the folder) it concerns.
struct TWriteFault {
  enum TStep : uint8_t {
    NONE,
    TARGET,     // the file may not be replaced: read-only (EACCES), a loop of links (ELOOP), a folder
                // (EISDIR), a file of another kind than a regular file (ENODEV; `kind` says which)
    FOLDER,     // no file can be made in the target's folder (missing, a file, not writable)
    WRITING,    // writing the data (ENOSPC: the disk is full)
    REPLACING,  // putting the complete file in place of the target
  };
  TStep step = NONE;
  int err = 0;
  std::filesystem::path file;
  std::string kind;  // TARGET, ENODEV: what the file is (notRegularFile's words)
};
// The fault of the last write that failed in this thread (NONE after clearWriteFault).
const TWriteFault& lastWriteFault();
void clearWriteFault();
// Why p may not be written at all, before anything is written or asked: the file may not be
// replaced (step TARGET: a loop of links, a folder, a device, FIFO or socket, a read-only file)
// or no file can be made in its folder (step FOLDER: the folder is missing, a part of the path
// is a file, the folder may not be written); step NONE when it may. A read-only file is refused
// even where the user could write it anyway (root).
TWriteFault replaceRefusal(const std::filesystem::path& p);

// Tests inject a write failure: called before the data go to a file, with the target; a nonzero
// errno makes the write fail with it. An empty function writes normally.
using WriteFaultFn = std::function<int(const std::filesystem::path& target)>;
void setWriteFault(WriteFaultFn fn);

// A file replaced safely. The data go into a partial file beside the target, named
// ".NAME.zelk-PID-XXXXXX" (created with mode 0666 less the umask, or the mode of the file it
// replaces), which is renamed over the target only when it is complete (commit); the old file
// stays as it was when any step fails, and a partial not committed is removed. Making the
// partial file also removes the partials that killed processes left in the same folder, whatever
// file they were to replace (removeLeftPartials). A symbolic link is kept: the file it points to
// is replaced. Every failure is kept in lastWriteFault.
class TReplaceFile {
 public:
  explicit TReplaceFile(const std::filesystem::path& target);
  ~TReplaceFile();
  TReplaceFile(const TReplaceFile&) = delete;
  TReplaceFile& operator=(const TReplaceFile&) = delete;

  bool ok() const { return fault_.step == TWriteFault::NONE; }
  const TWriteFault& fault() const { return fault_; }
  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& partial() const { return partial_; }
  // Appends to the partial file; false (and nothing more written) after any failure.
  bool write(const void* data, size_t size);
  // Writes at `offset` of the partial file (a file written out of order), likewise.
  bool writeAt(uint64_t offset, const void* data, size_t size);
  // Flushes the partial file to the disk and renames it over the target.
  bool commit();

 private:
  bool fail(TWriteFault::TStep step, int err, const std::filesystem::path& file);
  // write (at < 0) or writeAt
  bool put(const void* data, size_t size, int64_t at);
  std::filesystem::path target_;
  std::filesystem::path partial_;
  int fd_ = -1;
  bool committed_ = false;
  TWriteFault fault_;
};

// Removes the partial files (".NAME.zelk-PID-XXXXXX", as TReplaceFile names them) in folder
// ("." when empty) that processes which no longer run left behind, a save killed half way, say:
// only regular files of this user with no other name, whose process is gone or has ended
// unreaped. Anything else, a partial of a save still running included, stays.
void removeLeftPartials(const std::filesystem::path& folder);

// Writes a whole file through TReplaceFile.
bool writeFileAtomic(const std::filesystem::path& p, const void* data, size_t size);

}  // namespace zelk
