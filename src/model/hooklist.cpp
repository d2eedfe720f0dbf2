/*
 * Keeps one registry keyed by hook address: NOTE adds or updates an entry, and PLACEHOLDERSLEFT
 * runs each stored test when called.
 */
#include "model/hooklist.h"

#include <algorithm>

namespace HOOKLIST {

namespace {

struct TENTRY {
  const void* hook;
  std::string name;
  std::function<bool()> stillDefault;
};

// A function-local static is built on first use, so NOTE works even while another unit's globals
// are still being initialised.
std::vector<TENTRY>& entries() {
  static std::vector<TENTRY> list;
  return list;
}

}  // namespace

void NOTE(const void* hook, const std::string& name, std::function<bool()> stillDefault) {
  auto& list = entries();
  const auto it = std::find_if(list.begin(), list.end(), [hook](const TENTRY& e) { return e.hook == hook; });
  if (it != list.end()) {
    it->name = name;
    it->stillDefault = std::move(stillDefault);
  } else {
    list.push_back({hook, name, std::move(stillDefault)});
  }
}

std::vector<std::string> PLACEHOLDERSLEFT() {
  std::vector<std::string> left;
  for (const TENTRY& e : entries())
    if (e.stillDefault()) left.push_back(e.name);
  return left;
}

}  // namespace HOOKLIST
