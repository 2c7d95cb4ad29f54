// One option of a command line, given as "--name value" or as "--name=value", and the refusals every
// program gives alike: a value missing or empty, a value given to a switch, a value not among the
// choices, each naming the option.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/log_zone.h"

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
  // The value after "=", else the next argument, used up; nothing when there is none or it is empty.
  std::optional<std::string> Value() {
    std::optional<std::string> value = attached_;
    if (!value && at_ + 1 < args_.size()) value = args_[++at_];
    if (value && value->empty()) return std::nullopt;
    return value;
  }

  // The value into `out`; else the refusal "NAME needs WHAT" ("--log needs a file name").
  std::optional<std::string> Read(std::string& out, std::string_view what) {
    const auto value = Value();
    if (!value) return name_ + " needs " + std::string(what);
    out = *value;
    return std::nullopt;
  }

  // One of `choices` into `out`; else the refusal "NAME takes a or b" (", not 'c'" when c was given).
  std::optional<std::string> Choose(std::initializer_list<std::string_view> choices, std::string& out) {
    const auto value = Value();
    std::string listed;
    std::size_t i = 0;
    for (std::string_view choice : choices) {
      if (value && *value == choice) {
        out = *value;
        return std::nullopt;
      }
      if (i > 0) listed += i + 1 == choices.size() ? " or " : ", ";
      listed += choice;
      ++i;
    }
    return name_ + " takes " + listed + (value ? ", not '" + *value + "'" : std::string());
  }

  // A switch set; the refusal "NAME takes no value" when one came after "=".
  std::optional<std::string> Set(bool& flag) const {
    if (attached_) return name_ + " takes no value";
    flag = true;
    return std::nullopt;
  }

 private:
  const std::vector<std::string>& args_;
  std::size_t& at_;
  std::string name_;
  std::optional<std::string> attached_;
};

// The options every program on the log takes alike: --log FILE, and --zone local|utc (noted as
// given, since it overrides the settings file's zone). True when `option` is one of them, with its
// refusal, if any, in `error`.
inline bool ReadLogOptions(CommandOption& option, std::string& log, Zone& zone, bool& zone_given,
                           std::optional<std::string>& error) {
  if (option.name() == "--log") {
    error = option.Read(log, "a file name");
    return true;
  }
  if (option.name() != "--zone") return false;
  zone_given = true;
  std::string named;
  error = option.Choose({"local", "utc"}, named);
  if (!error) zone = named == "utc" ? Zone::Utc : Zone::Local;
  return true;
}

}  // namespace duv
