// Small helpers shared by the log store's tests.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/fatal_error.h"
#include "logstore/log_store.h"
#include "support/failure_of.h"

namespace duv::testing {

// How a step ended, in words: the failure's text, or "(no fatal error)".
inline std::string Said(std::optional<Failure> failure) {
  return failure ? std::string(FailureText(*failure)) : "(no fatal error)";
}

inline std::string CurrentBytes(const LogStore& log) {
  return std::string(reinterpret_cast<const char*>(&log.CurrentRecord()), kRecordSize);
}

inline void SetCurrentBytes(LogStore& log, const std::string& bytes) {
  ContactRecord record{};
  bytes.copy(reinterpret_cast<char*>(&record), kRecordSize);
  log.SetCurrentRecord(record);
}

struct ChildOutcome {
  enum How { kRan, kUnavailable, kFailed } how;
  std::string text;  // what the steps returned, or why they did not run
};

// Runs `steps` in a child process and gives back the text they return. With `unprivileged`, the
// child first becomes user and group 65534 when it runs as root, and checks in `dir` that file
// modes hold for it; kUnavailable when that cannot be arranged.
ChildOutcome InChildProcess(const std::filesystem::path& dir, bool unprivileged,
                            const std::function<std::string()>& steps);

}  // namespace duv::testing
