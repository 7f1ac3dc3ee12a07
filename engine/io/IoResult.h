// The outcome of a file operation: success, or the reason it failed.
#pragma once

#include <string>
#include <utility>

namespace Engine {

struct IoResult {
  std::string error;  // empty on success

  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }

  static IoResult Ok() { return {}; }
  static IoResult Fail(std::string why) { return {why.empty() ? std::string("unknown error") : std::move(why)}; }
};

}  // namespace Engine
