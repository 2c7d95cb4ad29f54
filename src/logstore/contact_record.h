// One contact as stored: 45 bytes, seven fixed-width fields, blank-filled, no terminators.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/text.h"

namespace duv {

struct ContactRecord {
  char callsign[10];
  char grid[5];
  char date[10];
  char time[8];
  char mhz[7];
  char mode[4];
  char confirmed[1];
};
static_assert(sizeof(ContactRecord) == 45);
static_assert(std::is_standard_layout_v<ContactRecord> && std::is_trivially_copyable_v<ContactRecord>);

inline constexpr std::size_t kRecordSize = sizeof(ContactRecord);

// A field read as a text: always its full width, blanks included.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, N);
}

template <std::size_t N>
void StoreField(char (&field)[N], std::string_view text) {
  std::string fitted = FitText(text, N);
  fitted.copy(field, N);
}

}  // namespace duv
