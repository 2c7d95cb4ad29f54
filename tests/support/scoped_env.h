// An environment variable set (or, given null, removed) for as long as the object lives, and put
// back as it was when it goes, however the test ends. TZ is read again (tzset) both times.
#pragma once

#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

namespace duv::testing {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) saved_ = old;
    Put(value);
  }
  ~ScopedEnv() { Put(saved_ ? saved_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Put(const char* value) const {
    if (value != nullptr)
      ::setenv(name_.c_str(), value, 1);
    else
      ::unsetenv(name_.c_str());
    if (name_ == "TZ") tzset();
  }

  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace duv::testing
