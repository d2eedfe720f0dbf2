// Loads the picture module libzelk_media.so on first use (dlopen, one dlsym for its table).
#include "colour/zelkmedia.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "model/windows2.h"

#ifndef ZELK_MEDIA_BUILD_DIR
#define ZELK_MEDIA_BUILD_DIR ""
#endif
#ifndef ZELK_MEDIA_INSTALL_DIR
#define ZELK_MEDIA_INSTALL_DIR ""
#endif

namespace ZELKMEDIA {

namespace {

namespace fs = std::filesystem;

// A stand-in for a library function: returns the zero of its result type (null, 0, FALSE).
template <class F>
struct TSTANDIN;
template <class R, class... A>
struct TSTANDIN<R (*)(A...)> {
  static R call(A...) { return R(); }
};


TMEDIA standIns() {
  TMEDIA m;
#define ZELKMEDIA_STANDIN(f) m.f = &TSTANDIN<decltype(&::f)>::call;
  ZELKMEDIA_FUNCTIONS(ZELKMEDIA_STANDIN)
#undef ZELKMEDIA_STANDIN
  // results whose zero means success or a real format
  m.FreeImage_GetFileType = [](const char*, int) { return FIF_UNKNOWN; };
  m.FreeImage_GetFIFFromFilename = [](const char*) { return FIF_UNKNOWN; };
  m.FreeImage_GetFileTypeFromMemory = [](FIMEMORY*, int) { return FIF_UNKNOWN; };
  m.cairo_surface_status = [](cairo_surface_t*) { return CAIRO_STATUS_NULL_POINTER; };
  return m;
}

struct TSTATE {
  std::mutex lock;
  // Atomic so that MEDIA can read it without the lock; the other fields are only touched while
  // lock is held.
  std::atomic<const TMEDIA*> table{nullptr};  // the module's, or the stand-ins after a failure
  bool loaded = false;
  bool failed = false;
  std::string error;
  std::string only;  // SETMODULEPATH
};

TSTATE& state() {
  static TSTATE s;
  return s;
}

const TMEDIA& failing() {
  // Built at the first failure and kept to the end of the process, so the pointer stored in
  // TSTATE::table stays valid.
  static const TMEDIA m = standIns();
  return m;
}

fs::path executableDir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

std::vector<fs::path> places() {
  std::vector<fs::path> p;
  const fs::path exe = executableDir();
  if (!exe.empty()) {
    // Order matters, as load takes the first usable file: for /opt/zelk/bin/zelk it tries
    // /opt/zelk/bin and then /opt/zelk/lib/zelk.
    p.push_back(exe / MODULENAME);
    p.push_back(exe / ".." / "lib" / "zelk" / MODULENAME);
  }
  if (*ZELK_MEDIA_BUILD_DIR) p.push_back(fs::path(ZELK_MEDIA_BUILD_DIR) / MODULENAME);
  if (*ZELK_MEDIA_INSTALL_DIR) p.push_back(fs::path(ZELK_MEDIA_INSTALL_DIR) / MODULENAME);
  return p;
}

// The module's table, or nullptr with the reason in error.
const TMEDIA* load(const std::string& only, std::string& error) {
  std::vector<fs::path> tried = only.empty() ? places() : std::vector<fs::path>{fs::path(only)};
  std::string reasons;
  for (const fs::path& p : tried) {
    std::error_code ec;
    if (!fs::exists(p, ec)) {
      reasons += "\n" + p.string() + ": no such file";
      continue;
    }
    // RTLD_NOW resolves the module's functions here, so a missing picture library is a reported
    // failure and not a crash at a later call.
    void* h = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* e = dlerror();
      reasons += "\n" + std::string(e ? e : p.string() + ": cannot be loaded");
      continue;
    }
    using TTABLEFN = const TMEDIA* (*)();
    auto fn = reinterpret_cast<TTABLEFN>(dlsym(h, TABLESYMBOL));
    const TMEDIA* t = fn ? fn() : nullptr;
    // A module built with another list of functions has its pointers at other offsets; the size
    // shows a longer or shorter list before any pointer is called.
    if (!t || t->size != sizeof(TMEDIA)) {
      reasons += "\n" + p.string() + ": not a picture module of this program";
      dlclose(h);
      continue;
    }
    return t;  // the module stays loaded to the end of the process
  }
  error = "The picture module " + std::string(MODULENAME) + " could not be loaded, so pictures (sbix and SVG "
          "glyphs, template and traced pictures) cannot be read, shown or written." + reasons;
  return nullptr;
}

const TMEDIA& get(bool& ok) {
  TSTATE& s = state();
  std::string message;
  const TMEDIA* t = nullptr;
  {
    std::lock_guard<std::mutex> g(s.lock);
    // Checked again under the lock, since another thread may have filled the table after MEDIA
    // found it null.
    if (!s.table) {
      std::string error;
      if (const TMEDIA* m = load(s.only, error)) {
        t = m;
        // Must come before the table is published, because other threads then call through it
        // without taking the lock.
        t->FreeImage_Initialise(FALSE);
        s.loaded = true;
        s.table = t;
      } else {
        s.table = &failing();
        s.failed = true;
        s.error = error;
        message = error;
      }
    }
    ok = s.loaded;
    t = s.table;
  }
  // Shown after the lock is released: std::mutex is not recursive, so a message window that led
  // back to MEDIA would otherwise block for ever.
  if (!message.empty()) WINDOWS2::MESSAGEBOX(message, "Zelk", WINDOWS2::MB_WARNING);
  return *t;
}

}  // namespace

const TMEDIA& MEDIA() {
  if (const TMEDIA* t = state().table.load(std::memory_order_acquire)) return *t;
  bool ok = false;
  return get(ok);
}

bool AVAILABLE() {
  bool ok = false;
  get(ok);
  return ok;
}

bool LOADED() {
  std::lock_guard<std::mutex> g(state().lock);
  return state().loaded;
}

std::string LOADERROR() {
  std::lock_guard<std::mutex> g(state().lock);
  return state().error;
}

void SETMODULEPATH(const std::string& path) {
  TSTATE& s = state();
  std::lock_guard<std::mutex> g(s.lock);
  s.only = path;
  s.error.clear();
  s.failed = false;
  if (!s.loaded || !path.empty()) {
    // The old module is not closed, so references that MEDIA gave out before stay valid.
    s.table = nullptr;
    s.loaded = false;
  }
}

void FINISH() {
  // LOADED is asked first so that ending the program never loads the module just to close it.
  if (LOADED()) MEDIA().FreeImage_DeInitialise();
}

}  // namespace ZELKMEDIA
