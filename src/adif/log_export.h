// The whole log as ADI text, record by record in record order, and what had to be left out.
#pragma once

#include <string>
#include <vector>

#include "adif/adi_writer.h"
#include "adif/contact_export.h"

namespace duv {

struct LeftOutOfRecord {
  long long record = 0;
  LeftOutField field;
};

struct LogExport {
  std::string text;
  long long contacts = 0;
  std::vector<LeftOutOfRecord> left_out;
};

LogExport ExportLog(const std::vector<ContactRecord>& records, Zone zone, const AdiHeader& header);

// One line per field left out: record 3, GRIDSQUARE: "FN3" is not a grid locator.
std::string LeftOutReport(const LogExport& exported);

}  // namespace duv
