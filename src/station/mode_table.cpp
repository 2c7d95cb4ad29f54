/*
 * Turns the text of a mode into an ADIF mode and submode, using one table of names. ModeFor tries
 * whole names first, modes before submodes; for text that may be cut short it then falls back to
 * OnlyFamilyBegunBy, which accepts a beginning only if it leads to a single mode. ModeLookup puts
 * a bounded memory in front of ModeFor, so that a repeated name skips the scan of the table.
 */
#include "station/mode_table.h"

#include <string>
#include <vector>

#include "core/text.h"

namespace duv {
namespace {

struct ModeFamily {
  std::string_view mode;
  std::string_view submodes;  // separated by '|'
};

// Names must be in upper case, because ModeFor raises its text to upper case and then compares
// exactly. An empty list means a mode without submodes.
constexpr ModeFamily kFamilies[] = {
    {"AM", ""},
    {"ARDOP", ""},
    {"ATV", ""},
    {"CHIP", "CHIP64|CHIP128"},
    {"CLO", ""},
    {"CONTESTI", ""},
    {"CW", "PCW"},
    {"DIGITALVOICE", "C4FM|DMR|DSTAR|FREEDV|M17"},
    {"DOMINO", "DOM-M|DOM4|DOM5|DOM8|DOM11|DOM16|DOM22|DOM44|DOM88|DOMINOEX|DOMINOF"},
    {"DYNAMIC", "VARA HF|VARA SATELLITE|VARA FM 1200|VARA FM 9600"},
    {"FAX", ""},
    {"FM", ""},
    {"FSK", "SCAMP_FAST|SCAMP_SLOW|SCAMP_VSLOW"},
    {"FSK441", ""},
    {"FT8", ""},
    {"HELL", "FMHELL|FSKH105|FSKH245|FSKHELL|HELL80|HELLX5|HELLX9|HFSK|PSKHELL|SLOWHELL"},
    {"ISCAT", "ISCAT-A|ISCAT-B"},
    {"JT4", "JT4A|JT4B|JT4C|JT4D|JT4E|JT4F|JT4G"},
    {"JT44", ""},
    {"JT65", "JT65A|JT65B|JT65B2|JT65C|JT65C2"},
    {"JT6M", ""},
    {"JT9",
     "JT9-1|JT9-2|JT9-5|JT9-10|JT9-30|JT9A|JT9B|JT9C|JT9D|JT9E|JT9E FAST|JT9F|JT9F FAST|JT9G|"
     "JT9G FAST|JT9H|JT9H FAST"},
    {"MFSK",
     "FSQCALL|FST4|FST4W|FT4|JS8|JTMS|MFSK4|MFSK8|MFSK11|MFSK16|MFSK22|MFSK31|MFSK32|MFSK64|"
     "MFSK64L|MFSK128|MFSK128L|Q65"},
    {"MSK144", ""},
    {"MT63", ""},
    {"MTONE", "SCAMP_OO|SCAMP_OO_SLW"},
    {"OLIVIA",
     "OLIVIA 4/125|OLIVIA 4/250|OLIVIA 8/250|OLIVIA 8/500|OLIVIA 16/500|OLIVIA 16/1000|"
     "OLIVIA 32/1000"},
    {"OPERA", "OPERA-BEACON|OPERA-QSO"},
    {"PAC", "PAC2|PAC3|PAC4"},
    {"PAX", "PAX2"},
    {"PKT", ""},
    {"PSK",
     "8PSK125|8PSK125F|8PSK125FL|8PSK250|8PSK250F|8PSK250FL|8PSK500|8PSK500F|8PSK1000|8PSK1000F|"
     "8PSK1200F|FSK31|PSK10|PSK31|PSK63|PSK63F|PSK63RC4|PSK63RC5|PSK63RC10|PSK63RC20|PSK63RC32|"
     "PSK125|PSK125C12|PSK125R|PSK125RC10|PSK125RC12|PSK125RC16|PSK125RC4|PSK125RC5|PSK250|"
     "PSK250C6|PSK250R|PSK250RC2|PSK250RC3|PSK250RC5|PSK250RC6|PSK250RC7|PSK500|PSK500C2|"
     "PSK500C4|PSK500R|PSK500RC2|PSK500RC3|PSK500RC4|PSK800C2|PSK800RC2|PSK1000|PSK1000C2|"
     "PSK1000R|PSK1000RC2|PSKAM10|PSKAM31|PSKAM50|PSKFEC31|QPSK31|QPSK63|QPSK125|QPSK250|"
     "QPSK500|SIM31"},
    {"PSK2K", ""},
    {"Q15", ""},
    {"QRA64", "QRA64A|QRA64B|QRA64C|QRA64D|QRA64E"},
    {"ROS", "ROS-EME|ROS-HF|ROS-MF"},
    {"RTTY", "ASCI"},
    {"RTTYM", ""},
    {"SSB", "LSB|USB"},
    {"SSTV", ""},
    {"T10", ""},
    {"THOR", "THOR-M|THOR4|THOR5|THOR8|THOR11|THOR16|THOR22|THOR25X4|THOR50X1|THOR50X2|THOR100"},
    {"THRB", "THRBX|THRBX1|THRBX2|THRBX4|THROB1|THROB2|THROB4"},
    {"TOR", "AMTORFEC|GTOR|NAVTEX|SITORB"},
    {"V4", ""},
    {"VOI", ""},
    {"WINMOR", ""},
    {"WSPR", ""},
};

std::vector<std::string_view> Submodes(const ModeFamily& family) {
  std::vector<std::string_view> names;
  std::string_view rest = family.submodes;
  while (!rest.empty()) {
    const std::size_t bar = rest.find('|');
    // The names are views into the table's literals. When no bar is left, substr takes all that
    // remains as the last name, and the next line empties rest to end the loop.
    names.push_back(rest.substr(0, bar));
    rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
  }
  return names;
}

// The one family whose names the text begins, with the submode when exactly one of them matches.
std::optional<AdifMode> OnlyFamilyBegunBy(std::string_view start) {
  std::optional<AdifMode> found;
  for (const ModeFamily& family : kFamilies) {
    const bool mode_matches = family.mode.starts_with(start);
    std::vector<std::string_view> matching;
    for (std::string_view sub : Submodes(family)) {
      if (sub.starts_with(start)) matching.push_back(sub);
    }
    if (!mode_matches && matching.empty()) continue;
    // "JT6" begins both JT65 and JT6M, so it gets no answer.
    if (found) return std::nullopt;  // names under two modes begin so
    // "JT9E F" begins only JT9E FAST and gives JT9 with that submode. "PSK6" begins several
    // submodes of PSK, so the mode is given alone. So it is when the text begins the mode's own
    // name, as "OLIVI" does.
    found = AdifMode{family.mode, !mode_matches && matching.size() == 1 ? matching[0] : ""};
  }
  return found;
}

// The limit holds for each of the two memories in ModeLookup. A full one drops nothing: names
// already held are still found there, and new ones go to ModeFor each time.
constexpr std::size_t kMostRemembered = 1000;
constexpr std::size_t kLongestRemembered = 32;

}  // namespace

std::optional<AdifMode> ModeFor(std::string_view text, bool may_be_cut) {
  const std::string name = UpperCase(text);
  if (name.empty()) return std::nullopt;
  for (const ModeFamily& family : kFamilies) {
    // A whole name must win before beginnings are tried: "PSK" also begins PSK2K, so
    // OnlyFamilyBegunBy would refuse it.
    if (family.mode == name) return AdifMode{family.mode, ""};
  }
  for (const ModeFamily& family : kFamilies) {
    for (std::string_view sub : Submodes(family)) {
      // Likewise FST4 is found here as itself, although FST4W begins with it.
      if (sub == name) return AdifMode{family.mode, sub};
    }
  }
  if (!may_be_cut) return std::nullopt;
  return OnlyFamilyBegunBy(name);
}

std::optional<AdifMode> ModeLookup::For(std::string_view text, bool may_be_cut) {
  // One memory for each value of may_be_cut, since the answers differ: "JT9E F" is nothing as a
  // whole name but JT9E FAST as a cut one.
  auto& known = known_[may_be_cut ? 1 : 0];
  // Failures are remembered too, so a hit may return an empty optional. The key is the text as
  // given, so "ssb" and "SSB" are looked up separately.
  if (const auto at = known.find(text); at != known.end()) return at->second;
  const std::optional<AdifMode> mode = ModeFor(text, may_be_cut);
  // A file of a million made-up modes is looked up each time rather than held.
  if (known.size() < kMostRemembered && text.size() <= kLongestRemembered)
    known.emplace(std::string(text), mode);
  return mode;
}

}  // namespace duv
