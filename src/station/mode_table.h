// The ADIF mode and submode tables: every MODE value and the SUBMODE values filed under it. A
// retired MODE value (PSK31, JT65B, DSTAR, ...) is written today as its MODE and SUBMODE pair, so it
// appears here only as a submode.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace duv {

struct AdifMode {
  std::string_view mode;
  std::string_view submode;  // empty when there is none
};

// The pair for a mode as the log holds it, in any case. With `may_be_cut` (the text filled its field,
// so it may be the start of a longer name) a text that is no name of its own still finds its pair
// when everything it can begin lies under one mode: "PSK3" is PSK31 under PSK, "OLIV" is OLIVIA,
// "PSK6" is one of several submodes and gives PSK alone.
std::optional<AdifMode> ModeFor(std::string_view text, bool may_be_cut = false);

// ModeFor asked once for each distinct text: a log or a file names a few modes many times over.
class ModeLookup {
 public:
  std::optional<AdifMode> For(std::string_view text, bool may_be_cut = false);

 private:
  std::map<std::string, std::optional<AdifMode>, std::less<>> known_[2];  // [may_be_cut]
};

}  // namespace duv
