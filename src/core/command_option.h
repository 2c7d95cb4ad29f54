// One option of a command line, given as "--name value" or as "--name=value".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace duv {

class CommandOption {
 public:
  // The option standing at args[at]; reading its value from the next argument moves `at` past it.
  CommandOption(const std::vector<std::string>& args, std::size_t& at)
      : args_(args), at_(at), name_(args[at]) {
    if (const std::size_t eq = name_.find('='); name_.starts_with("--") && eq != std::string::npos) {
      attached_ = name_.substr(eq + 1);
      name_.resize(eq);
    }
  }

  const std::string& name() const { return name_; }
  // Whether a value came with the name after "=", which an option without a value refuses.
  bool attached() const { return attached_.has_value(); }
  // The value after "=", else the next argument, used up; nothing when there is none.
  std::optional<std::string> Value() {
    if (attached_) return attached_;
    if (at_ + 1 < args_.size()) return args_[++at_];
    return std::nullopt;
  }

 private:
  const std::vector<std::string>& args_;
  std::size_t& at_;
  std::string name_;
  std::optional<std::string> attached_;
};

}  // namespace duv
