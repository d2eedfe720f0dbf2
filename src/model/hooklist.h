// HOOKLIST: the hooks (std::function links between the units) whose default only stands in for
// a routine the program installs at start-up: a placeholder that does nothing or answers
// "nothing", or a hook left empty until its owner fills it. Every such default is made here, so
// that the start-up check (PLACEHOLDERSLEFT, run by the tests after the program's own
// installation) names each hook that the program failed to install.
//
//   std::function<void()> X = HOOKLIST::PLACEHOLDER(X, "UNIT::X", [] {});  // a default that stands in
//   std::function<void()> Y = HOOKLIST::AWAITED(Y, "UNIT::Y");              // empty until filled
//
// A hook whose default is the real routine (the program's own, which tests may replace) is not
// listed.
#pragma once

#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace HOOKLIST {

// The placeholder's callable, of a type of its own so that it can be told from an installed one.
template <class F>
struct TPLACEHOLDER {
  F f;
  template <class... A>
  decltype(auto) operator()(A&&... a) const {
    return f(std::forward<A>(a)...);
  }
};

// Notes the hook at address hook under name, with the test that it still holds its default
// (a later note of the same hook replaces the earlier one).
void NOTE(const void* hook, const std::string& name, std::function<bool()> stillDefault);

// The placeholder f for hook (to be assigned to it): the hook counts as not installed while it
// holds this placeholder or nothing.
template <class Sig, class F>
std::function<Sig> PLACEHOLDER(std::function<Sig>& hook, const std::string& name, F f) {
  NOTE(&hook, name, [&hook] { return !hook || hook.target_type() == typeid(TPLACEHOLDER<F>); });
  return TPLACEHOLDER<F>{std::move(f)};
}

// A hook that is empty until its owner installs it (the empty default is returned).
template <class Sig>
std::function<Sig> AWAITED(std::function<Sig>& hook, const std::string& name) {
  NOTE(&hook, name, [&hook] { return !hook; });
  return {};
}

// The names of the listed hooks that still hold their default, in the order they were noted.
std::vector<std::string> PLACEHOLDERSLEFT();

}  // namespace HOOKLIST
