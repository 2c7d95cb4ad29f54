// The one-item line parser on any bytes: it never crashes and never reads past the line (the line
// is a heap copy of exactly its length, so AddressSanitizer sees any read beyond it), and what it
// gives is an item of the line or a refusal, as the line's shape decides.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "screen/item_parser.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_unique<char[]>(size);
  std::copy(data, data + size, bytes.get());
  const std::string_view line(bytes.get(), size);

  const std::optional<std::string> item = duv::ParseItem(line);

  std::size_t first = 0;
  while (first < size && IsSeparator(line[first])) ++first;
  const bool quoted = first < size && line[first] == '"';
  if (!quoted) {
    // An unquoted item runs to the first comma: with none it is always taken, with one refused.
    const bool has_comma = line.find(',', first) != std::string_view::npos;
    Check(item.has_value() == !has_comma);
    if (item) {
      std::string_view expected = line.substr(first);
      while (!expected.empty() && expected.back() == ' ') expected.remove_suffix(1);
      Check(*item == expected);
    }
  } else {
    // A quoted item is what stands between the quotes; only separators may follow the closing one.
    const std::size_t close = line.find('"', first + 1);
    const std::string_view inside =
        line.substr(first + 1, close == std::string_view::npos ? std::string_view::npos : close - first - 1);
    bool only_separators_after = true;
    if (close != std::string_view::npos)
      for (std::size_t i = close + 1; i < size; ++i) only_separators_after &= IsSeparator(line[i]);
    Check(item.has_value() == only_separators_after);
    if (item) Check(*item == inside);
  }
  if (item) {
    Check(item->size() <= size);
    // What was taken, quoted again, reads back as itself.
    if (item->find('"') == std::string::npos) Check(duv::ParseItem("\"" + *item + "\"") == *item);
  }
  return 0;
}
