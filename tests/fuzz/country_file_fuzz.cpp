// The country file's reader on any bytes: a file it cannot read is refused with the line named
// (FatalError), never a crash or a read past the text; a file it takes places every call
// in an entity of its own table.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/fatal_error.h"
#include "country/country_table.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input is cty.dat, a zero byte, cty.csv; each a heap copy of exactly its length.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = std::min(input.find('\0'), input.size());
  auto dat = std::make_unique<char[]>(zero);
  std::copy(data, data + zero, dat.get());
  const std::size_t csv_size = zero < size ? size - zero - 1 : 0;
  auto csv = std::make_unique<char[]>(csv_size);
  std::copy(data + size - csv_size, data + size, csv.get());
  try {
    const duv::CountryTable table =
        duv::CountryTable::Parse(std::string_view(dat.get(), zero), std::string_view(csv.get(), csv_size));
    Check(!table.entities().empty());
    // Every line of the input as a callsign, and a few forms with a slash.
    std::string_view rest(dat.get(), zero);
    while (!rest.empty()) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      const std::string call(rest.substr(0, std::min<std::size_t>(end, 40)));
      for (const std::string& form : {call, call + "/P", "W/" + call, call + "/MM", call + "/7"}) {
        if (const auto where = table.Lookup(form)) {
          Check(where->entity < table.entities().size());
          Check(table.entity(where->entity).counts_as < table.entities().size());
        }
      }
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  } catch (const duv::FatalError&) {
    // A file that is not a country file is refused.
  }
  return 0;
}
