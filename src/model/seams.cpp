#include "model/seams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace zelk {

namespace {
ClockFn& clockFn() {
  static ClockFn fn;
  return fn;
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "zelk-XXXXXX").string();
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

std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;  // an error, or the file became shorter
    done += static_cast<size_t>(got);
  }
  return data;
}

std::filesystem::path saveTarget(const std::filesystem::path& p) {
  // Each link is followed in turn (a relative one from its own folder); a dangling link names the
  // file to create. A loop of links gives up and leaves p, whose save then fails.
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

bool writeFileAtomic(const std::filesystem::path& target, const void* data, size_t size) {
  const std::filesystem::path p = saveTarget(target);
  std::filesystem::path dir = p.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmpl = (dir / ("." + p.filename().string() + ".XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return false;
  const auto* b = static_cast<const uint8_t*>(data);
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    ssize_t n = ::write(fd, b + done, size - done);
    if (n <= 0) { ok = false; break; }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok) {
    // Keep the permissions of the file being replaced, or the usual ones for a new file.
    struct stat st {};
    mode_t mode = 0644;
    if (::stat(p.c_str(), &st) == 0) mode = st.st_mode & 07777;
    ::chmod(buf.data(), mode);
    ok = ::rename(buf.data(), p.c_str()) == 0;
  }
  if (!ok) ::unlink(buf.data());
  return ok;
}

}  // namespace zelk
