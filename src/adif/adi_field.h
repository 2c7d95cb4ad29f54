// One ADIF field as it travels between the log and an .adi file: its name and its value.
#pragma once

#include <cstddef>
#include <string>

namespace duv {

struct AdiField {
  std::string name;        // upper case once read from a file
  std::string value;       // the bytes exactly as they stand in the file
  std::size_t offset = 0;  // where its '<' stands in the file it was read from
  // False when the file's value is longer than a reader holds and more than blanks and line ends
  // follow the part in `value`.
  bool whole = true;
};

}  // namespace duv
