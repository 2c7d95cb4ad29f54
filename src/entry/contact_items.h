// The seven items of a contact as the editor's screens list them, in record order.
#pragma once

#include <array>
#include <span>

#include "logstore/contact_record.h"

namespace duv {

struct ContactItem {
  const char* label;  // "CALLSIGN: "; the item editor puts "(1) " before it
  std::span<char> (*field)(ContactRecord&);
};

extern const std::array<ContactItem, 7> kContactItems;

}  // namespace duv
