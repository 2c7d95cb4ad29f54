// The failure a call ends with, for tests that compare failures rather than their texts.
#pragma once

#include <optional>
#include <utility>

#include "core/fatal_error.h"

namespace duv::testing {

// The failure of the fatal error the call ends with, or nothing when it returns.
template <typename Call>
std::optional<Failure> FailureOf(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const FatalError& e) {
    return e.failure();
  }
  return std::nullopt;
}

}  // namespace duv::testing
