// Reads ADI text as other loggers write it: an optional header ended by <EOH>, records of
// <NAME:length[:type]>value fields ended by <EOR>, names and markers in any case, anything between
// fields (line ends, blanks, comments) ignored. Structure only: no field's meaning is looked at.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "adif/adi_field.h"

namespace duv {

struct AdiRecord {
  long number = 0;         // counted from 1 after the header
  std::size_t offset = 0;  // where its first field (or its <EOR>) begins
  std::vector<AdiField> fields;

  // The first field of that (upper-case) name, or null.
  const AdiField* Find(std::string_view name) const;
};

// What is wrong with the file or one of its records; record 0 is the header.
struct AdiProblem {
  long record = 0;
  std::size_t offset = 0;
  std::string message;
};

struct AdiDocument {
  bool has_header = false;
  std::vector<AdiField> header;
  std::vector<AdiRecord> records;
  // A malformed tag or a length past the end stops the reading: nothing after it can be trusted.
  std::vector<AdiProblem> problems;
};

AdiDocument ParseAdi(std::string_view bytes);

// A value shown in a message: printable ASCII as it is, anything else as \xNN, long ones shortened.
std::string Shown(std::string_view value, std::size_t longest = 24);

}  // namespace duv
