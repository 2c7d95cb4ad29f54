// A program's entry point run in the test's own process: its exit status and what it wrote to
// standard output and standard error.
#pragma once

#include <functional>
#include <ostream>
#include <sstream>
#include <string>

namespace duv::testing {

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// `run(out, err)` runs the program on the two streams and gives its exit status.
inline Outcome RunCaught(const std::function<int(std::ostream& out, std::ostream& err)>& run) {
  std::ostringstream out, err;
  const int status = run(out, err);
  return {status, out.str(), err.str()};
}

}  // namespace duv::testing
