/*
 * Builds what a failure carries to the report: its text, its cause and its place. The longer
 * constructors delegate to the first, which sets the place from the source file's name and the
 * line.
 */
#include "core/fatal_error.h"

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <utility>

#include "core/text.h"

namespace duv {
namespace {

// FNV-1a folded to 16 bits: a stable number for a source file name.
std::uint16_t FileHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<std::uint16_t>((h >> 16) ^ (h & 0xFFFF));
}

// "src/core/text.cpp" gives "text.cpp", so the hash does not change with the folder the build
// names.
std::string_view BaseName(std::string_view path) {
  auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

FatalError::FatalError(Failure failure, CallPlace where)
    : failure_(failure),
      message_(FailureText(failure)),
      segment_(FileHash(BaseName(where.file))),
      offset_(static_cast<std::uint16_t>(where.line)) {}

FatalError::FatalError(Failure failure, std::string cause, CallPlace where) : FatalError(failure, where) {
  cause_ = std::move(cause);
}

FatalError::FatalError(Failure failure, std::string_view file, std::string_view reason, CallPlace where)
    : FatalError(failure, std::string(reason), where) {
  const std::string words = FailureInWords(failure);
  message_.clear();
  // One pass over the words: text put in for $1 is not scanned again, so a file named "$2" stays
  // as it is.
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == '$' && i + 1 < words.size() && (words[i + 1] == '1' || words[i + 1] == '2')) {
      message_ += words[++i] == '1' ? Shown(file, FailureShownName(failure)) : Shown(reason, kShownWhole);
    } else {
      message_ += words[i];
    }
  }
}

// Nine characters and the terminator fill the buffer exactly; both numbers are 16 bits, so neither
// needs more than four digits.
std::string FatalError::place() const {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", segment_, offset_);
  return text;
}

}  // namespace duv
