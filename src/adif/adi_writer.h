// ADI text: a header of program facts ended by <EOH>, then records of <NAME:length>value fields,
// each ended by <EOR>. Lengths are always counted from the value written.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "adif/adi_field.h"

namespace duv {

// The ADIF revision this writer follows.
inline constexpr std::string_view kAdifVersion = "3.1.7";
inline constexpr std::string_view kProgramId = "duvlog";

struct AdiHeader {
  std::string program_version;
  std::time_t created = 0;  // CREATED_TIMESTAMP, written in UTC
};

std::string DataSpecifier(std::string_view name, std::string_view value);

// Begins with a line of plain text: a file whose first byte is '<' has no header.
std::string HeaderText(const AdiHeader& header);

// The fields on one line, the line ended by <EOR> and a line end.
std::string RecordText(const std::vector<AdiField>& fields);

}  // namespace duv
