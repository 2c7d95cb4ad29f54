// One contact as stored: 45 bytes, seven fixed-width fields, blank-filled, no terminators.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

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

// The record's 45 bytes in place.
inline std::string_view BytesOf(const ContactRecord& record) {
  return {reinterpret_cast<const char*>(&record), kRecordSize};
}

}  // namespace duv
