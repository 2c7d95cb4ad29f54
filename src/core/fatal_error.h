// The one way a failure ends a program: thrown where it happens, reported once in each program's
// main or command.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "core/failure.h"

namespace duv {

// A place in the source: by default the caller's file and line (builtins both g++ and clang know,
// also as a default argument, where they name the line that made the call). A service that takes
// one as its last argument reports its refusals at the line that called it.
struct CallPlace {
  constexpr explicit CallPlace(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
      : file(file), line(line) {}
  const char* file;
  unsigned line;
};

class FatalError : public std::exception {
 public:
  // Reported at the throw site unless told another place.
  explicit FatalError(Failure failure, CallPlace where = CallPlace());
  // With the system's own words for what went wrong ("record.dat: Input/output error"), which the
  // line on standard error gives in place of the failure's usual words.
  FatalError(Failure failure, std::string cause, CallPlace where = CallPlace());
  // A command-line tool's failure: its words with $1 for `file` and $2 for `reason`. Both may come
  // from the files read or the command line, so neither is ever put in raw. The reason is its cause.
  FatalError(Failure failure, std::string_view file, std::string_view reason, CallPlace where = CallPlace());

  // The fatal report's text ("Disk full"), or a tool's whole message without the program's name.
  const char* what() const noexcept override { return message_.c_str(); }
  Failure failure() const { return failure_; }
  const std::string& message() const { return message_; }
  // The failing operation's place, "ssss:oooo" in hex: the same place gives the same text in
  // every run of a build.
  std::string place() const;
  const std::string& cause() const { return cause_; }

 private:
  Failure failure_;
  std::string message_;
  std::string cause_;
  std::uint16_t segment_;
  std::uint16_t offset_;
};

// Ctrl+C or Ctrl+Break while a line is typed: the program closes down as after a fatal error.
class BreakRequested : public std::exception {
 public:
  const char* what() const noexcept override { return "*Break*"; }
};

// SIGTERM, SIGHUP or SIGINT arrived: close the log and end at once.
class TerminationRequested : public std::exception {
 public:
  explicit TerminationRequested(int signal) : signal_(signal) {}
  const char* what() const noexcept override { return "terminated by signal"; }
  int signal() const { return signal_; }

 private:
  int signal_;
};

inline constexpr const char* kModuleName = "DUVLOG";

}  // namespace duv
