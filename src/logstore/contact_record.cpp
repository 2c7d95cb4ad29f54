/*
 * Fits text to a fixed width: longer text is cut, shorter is blank-padded.
 */
#include "logstore/contact_record.h"

#include <algorithm>

namespace duv {

std::string FitText(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, std::min(text.size(), width)));
  field.resize(width, ' ');
  return field;
}

}  // namespace duv
