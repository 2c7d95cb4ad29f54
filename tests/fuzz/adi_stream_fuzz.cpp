// The ADI reader on any bytes: it never crashes, and it reads the same records, offsets, values and
// stop whether the file comes in one read or a few bytes at a time (the first byte of the input
// picks how many); every record it gives is converted as an import converts it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "adif/adi_parser.h"
#include "adif/contact_import.h"
#include "support/trickle_source.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

using duv::testing::Trickle;

bool SameField(const duv::AdiField& a, const duv::AdiField& b) {
  return a.name == b.name && a.value == b.value && a.offset == b.offset && a.whole == b.whole;
}

bool SameFields(const std::vector<duv::AdiField>& a, const std::vector<duv::AdiField>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameField);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 16;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  duv::TextSource whole(text);
  Trickle trickle(text, step);
  duv::AdiStream at_once(whole), in_steps(trickle);
  Check(at_once.has_header() == in_steps.has_header());
  Check(SameFields(at_once.header(), in_steps.header()));
  duv::AdiRecord a, b;
  for (;;) {
    const bool got = at_once.Next(a);
    Check(got == in_steps.Next(b));
    if (!got) break;
    Check(a.number == b.number && a.offset == b.offset && SameFields(a.fields, b.fields));
    for (const duv::AdiField& field : a.fields) Check(field.offset < text.size());
    duv::ImportContact(a, duv::Zone::Utc);
  }
  Check(at_once.stop().has_value() == in_steps.stop().has_value());
  if (at_once.stop()) {
    Check(at_once.stop()->record == in_steps.stop()->record &&
          at_once.stop()->offset == in_steps.stop()->offset &&
          at_once.stop()->message == in_steps.stop()->message);
  }
  return 0;
}
