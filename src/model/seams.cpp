#include "model/seams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <system_error>

namespace zelk {

namespace {
ClockFn& clockFn() {
  static ClockFn fn;
  return fn;
}

// The number of the process that made a work folder or a partial file, from the end of its name
// "PID-XXXXXX" (six letters or digits, as mkdtemp makes them); 0 when the name is not one of ours.
pid_t ownerPid(const std::string& rest) {
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() != dash + 7) return 0;
  pid_t pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  for (size_t i = dash + 1; i < rest.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(rest[i]))) return 0;
  return pid;
}

// True when the process pid is a zombie: it ended (killed, say) and its parent has not yet
// collected it; it holds no file open and writes nothing more.
bool processZombie(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  char buf[512];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // "PID (name) STATE ...": the state follows the last parenthesis (a name may hold one)
  const char* close = std::strrchr(buf, ')');
  return close && close[1] == ' ' && close[2] == 'Z';
}

// True when the process pid, not this one, no longer exists or has ended and awaits collection.
bool processGone(pid_t pid) {
  if (pid <= 0 || pid == ::getpid()) return false;
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  return processZombie(pid);
}

// True for a file or folder `name` in dir whose name after `prefix` is ours and whose maker is
// gone, owned by this user and of the kind asked (no symbolic link; a file with no other name).
bool leftBehind(const std::filesystem::path& dir, const std::string& name, const std::string& prefix, bool folder) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  const pid_t pid = ownerPid(name.substr(prefix.size()));
  struct stat st {};
  if (pid == 0 || ::lstat((dir / name).c_str(), &st) != 0 || st.st_uid != ::geteuid()) return false;
  if (folder ? !S_ISDIR(st.st_mode) : (!S_ISREG(st.st_mode) || st.st_nlink != 1)) return false;
  return processGone(pid);
}

// The partial-file prefix of a name in a folder, ".NAME.zelk-", when the name has the form of a
// partial file (".NAME.zelk-PID-XXXXXX" for some NAME); empty otherwise.
std::string partialPrefixOf(const std::string& name) {
  const std::string mark = ".zelk-";
  const size_t at = name.rfind(mark);
  if (name.size() < 2 || name[0] != '.' || at == std::string::npos || at < 2) return {};
  return name.substr(0, at + mark.size());
}

std::string processPrefix() { return std::to_string(::getpid()) + "-"; }

std::filesystem::path tempBase() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : base;
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (tempBase() / ("zelk-" + processPrefix() + "XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) != nullptr) path = buf.data();
  }
  ~TempDir() {
    if (!path.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  }
};

TWriteFault makeFault(TWriteFault::TStep step, int err, const std::filesystem::path& file, const std::string& kind = {}) {
  return TWriteFault{step, err, file, kind};
}

TWriteFault& threadFault() {
  thread_local TWriteFault fault;
  return fault;
}

WriteFaultFn& writeFaultFn() {
  static WriteFaultFn fn;
  return fn;
}

// Six letters or digits that make a partial file's name unique (as mkstemp's would).
std::string randomSuffix() {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
  std::string s(6, 'A');
  for (char& c : s) c = letters[pick(gen)];
  return s;
}

// The start of the names of the partial files of target: ".NAME.zelk-".
std::string partialPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".zelk-"; }
}  // namespace

void setClock(ClockFn fn) { clockFn() = std::move(fn); }

std::time_t clockNow() {
  auto& fn = clockFn();
  return fn ? fn() : std::time(nullptr);
}

int64_t secondsSince1904(std::time_t t) { return static_cast<int64_t>(t) + 2082844800LL; }

const std::filesystem::path& privateTempDir() {
  static TempDir dir;
  return dir.path;
}

std::filesystem::path privateTempFile(const std::string& stem) {
  static std::atomic<unsigned> counter{0};
  return privateTempDir() / (stem + "-" + std::to_string(++counter) + ".tmp");
}

void removeStaleWorkFolders(const std::filesystem::path& base) {
  const std::filesystem::path dir = base.empty() ? tempBase() : base;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (!leftBehind(dir, name, "zelk-", true)) continue;
    std::error_code gone;
    std::filesystem::remove_all(e.path(), gone);
  }
}

std::string fileKindWords(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return {};
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a named pipe (FIFO)";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    default: return "a special file";
  }
}

std::string notRegularFile(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return {};
  return fileKindWords(st.st_mode);
}

int openRegularFile(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  // without waiting: a FIFO that took the file's place since the check is not waited on
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = err;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

namespace {
template <typename Bytes>
std::optional<Bytes> readWhole(const std::filesystem::path& p, uint64_t limit) {
  const int fd = openRegularFile(p);
  if (fd < 0) return std::nullopt;
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) return std::nullopt;
  // a file larger than any the caller reads is refused before its memory is taken
  if (uint64_t(st.st_size) > limit) {
    errno = EFBIG;
    return std::nullopt;
  }
  Bytes data(static_cast<size_t>(st.st_size), 0);
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;  // an error, or the file became shorter
    done += static_cast<size_t>(got);
  }
  return data;
}
}  // namespace

std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& p, uint64_t limit) {
  return readWhole<std::vector<uint8_t>>(p, limit);
}

std::optional<std::string> readWholeText(const std::filesystem::path& p, uint64_t limit) {
  return readWhole<std::string>(p, limit);
}

bool readFileHead(const std::filesystem::path& p, size_t n, std::vector<uint8_t>& head, uint64_t& size) {
  head.clear();
  size = 0;
  const int fd = openRegularFile(p);
  if (fd < 0) return false;
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) return false;
  size = uint64_t(st.st_size);
  head.resize(size_t(std::min<uint64_t>(n, size)));
  size_t done = 0;
  while (done < head.size()) {
    const ssize_t got = ::pread(fd, head.data() + done, head.size() - done, off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the file became shorter: what was read is its head
    done += size_t(got);
  }
  head.resize(done);
  return true;
}

std::string sizeWords(uint64_t bytes) {
  char text[64];
  if (bytes >= (uint64_t(1) << 30))
    std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / double(uint64_t(1) << 30));
  else if (bytes >= (uint64_t(1) << 20))
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / double(uint64_t(1) << 20));
  else
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  return text;
}

std::string readFailureWords(const std::filesystem::path& p, uint64_t limit) {
  if (const std::string kind = notRegularFile(p); !kind.empty()) return "It is " + kind + ", not a file that can be read.";
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) {
    if (errno == ENOENT) return "The file does not exist (it may have been moved or deleted).";
    return std::string("The file cannot be reached: ") + std::strerror(errno) + ".";
  }
  if (uint64_t(st.st_size) > limit)
    return "It is " + sizeWords(uint64_t(st.st_size)) + " long, larger than any file of its kind can be (at most " +
           sizeWords(limit) + ").";
  if (::access(p.c_str(), R_OK) != 0) return "You do not have permission to read it.";
  return "It could not be read from the disk.";
}

std::filesystem::path saveTarget(const std::filesystem::path& p) {
  // Each link is followed in turn (a relative one from its own folder); a dangling link names the
  // file to create. A loop of links gives up and leaves p, which replaceRefusal then refuses.
  std::filesystem::path at = p;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(at, ec)) return at;
    const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) return p;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return p;
}

const TWriteFault& lastWriteFault() { return threadFault(); }
void clearWriteFault() { threadFault() = TWriteFault{}; }
void setWriteFault(WriteFaultFn fn) { writeFaultFn() = std::move(fn); }

TWriteFault replaceRefusal(const std::filesystem::path& p) {
  const std::filesystem::path t = saveTarget(p);
  struct stat st {};
  // a link still, after every link was followed: a loop
  if (::lstat(t.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return makeFault(TWriteFault::TARGET, ELOOP, p);
  if (::stat(t.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return makeFault(TWriteFault::TARGET, EISDIR, t);
    // a device, FIFO or socket is never replaced by a regular file (nor written into)
    if (!S_ISREG(st.st_mode)) return makeFault(TWriteFault::TARGET, ENODEV, t, fileKindWords(st.st_mode));
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        (::faccessat(AT_FDCWD, t.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES))
      return makeFault(TWriteFault::TARGET, EACCES, t);
  } else if (errno == ELOOP) {
    // a loop among the folders of its path
    return makeFault(TWriteFault::TARGET, ELOOP, p);
  }
  // the file is made beside the target (and renamed over it): its folder must take a new file
  std::filesystem::path dir = t.parent_path();
  if (dir.empty()) dir = ".";
  if (::stat(dir.c_str(), &st) != 0) return makeFault(TWriteFault::FOLDER, errno, dir);
  if (!S_ISDIR(st.st_mode)) return makeFault(TWriteFault::FOLDER, ENOTDIR, dir);
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return makeFault(TWriteFault::FOLDER, errno, dir);
  return {};
}

TReplaceFile::TReplaceFile(const std::filesystem::path& target) : target_(saveTarget(target)) {
  const TWriteFault refused = replaceRefusal(target);
  if (refused.step != TWriteFault::NONE) {
    fail(refused.step, refused.err, refused.file);
    fault_.kind = threadFault().kind = refused.kind;
    return;
  }
  // the partial takes the mode of the file it replaces, or the usual one less the umask
  struct stat st {};
  const bool replacing = ::stat(target_.c_str(), &st) == 0;
  std::filesystem::path dir = target_.parent_path();
  if (dir.empty()) dir = ".";
  const std::string stem = partialPrefix(target_) + processPrefix();
  for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
    partial_ = dir / (stem + randomSuffix());
    fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? (st.st_mode & 0666) : 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int err = errno;
    partial_.clear();
    fail(TWriteFault::FOLDER, err, dir);
    return;
  }
  if (replacing) ::fchmod(fd_, st.st_mode & 07777);
  removeLeftPartials(dir);
}

void removeLeftPartials(const std::filesystem::path& folder) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    const std::string prefix = partialPrefixOf(name);
    if (!prefix.empty() && leftBehind(dir, name, prefix, false)) ::unlink(e.path().c_str());
  }
}

TReplaceFile::~TReplaceFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !partial_.empty()) ::unlink(partial_.c_str());
}

bool TReplaceFile::fail(TWriteFault::TStep step, int err, const std::filesystem::path& file) {
  fault_ = makeFault(step, err, file);
  threadFault() = fault_;
  return false;
}

bool TReplaceFile::write(const void* data, size_t size) { return put(data, size, -1); }

bool TReplaceFile::writeAt(uint64_t offset, const void* data, size_t size) {
  return put(data, size, int64_t(offset));
}

bool TReplaceFile::put(const void* data, size_t size, int64_t at) {
  if (!ok()) return false;
  if (writeFaultFn())
    if (const int err = writeFaultFn()(target_)) return fail(TWriteFault::WRITING, err, target_);
  // In runs of at most 1 MB: one call handing the kernel tens of megabytes at once makes it
  // stall for hundreds of milliseconds now and then, where runs of 1 MB cost the same every time.
  constexpr size_t RUN = size_t(1) << 20;
  const auto* b = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const size_t run = std::min(size - done, RUN);
    const ssize_t n = at < 0 ? ::write(fd_, b + done, run) : ::pwrite(fd_, b + done, run, at + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(TWriteFault::WRITING, n < 0 ? errno : EIO, target_);
    done += static_cast<size_t>(n);
  }
  return true;
}

bool TReplaceFile::commit() {
  if (!ok()) return false;
  if (::fsync(fd_) != 0) return fail(TWriteFault::WRITING, errno, target_);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) return fail(TWriteFault::WRITING, errno, target_);
  if (::rename(partial_.c_str(), target_.c_str()) != 0) return fail(TWriteFault::REPLACING, errno, target_);
  committed_ = true;
  return true;
}

bool writeFileAtomic(const std::filesystem::path& target, const void* data, size_t size) {
  TReplaceFile out(target);
  return out.write(data, size) && out.commit();
}

}  // namespace zelk
