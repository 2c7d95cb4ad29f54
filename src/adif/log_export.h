// The whole log as ADI text, record by record in record order, and what had to be left out.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "adif/adi_writer.h"
#include "adif/contact_export.h"

namespace duv {

struct LeftOutOfRecord {
  long long record = 0;
  LeftOutField field;
};

struct LogExport {
  std::string text;        // ExportLog's whole text; empty for a LogExporter
  long long contacts = 0;  // records written
  long long records_left_out = 0;
  std::vector<LeftOutOfRecord> left_out;  // the first kLeftOutLines of them
  long long left_out_count = 0;
  std::vector<LeftOutOfRecord> cut;  // written shorter than the log holds them; the first kLeftOutLines
  long long cut_count = 0;
};

inline constexpr std::size_t kLeftOutLines = 20;

// The export written as it goes: the header at once, then each record's text handed to `write` in
// blocks of about a MiB, so the log's size never weighs on memory.
class LogExporter {
 public:
  // With a country table, each record whose callsign it places gets its country fields.
  LogExporter(Zone zone, const AdiHeader& header, std::function<void(std::string_view)> write,
              const MarkLetters& letters = {}, const CountryTable* countries = nullptr);
  void Add(const ContactRecord& record);
  // The rest of the text handed on; what was written and left out.
  const LogExport& Finish();

 private:
  Zone zone_;
  MarkLetters letters_;
  std::function<void(std::string_view)> write_;
  const CountryTable* countries_;
  std::string block_;
  long long records_ = 0;
  LogExport result_;
};

LogExport ExportLog(const std::vector<ContactRecord>& records, Zone zone, const AdiHeader& header,
                    const MarkLetters& letters = {}, const CountryTable* countries = nullptr);

// One line per field left out: record 3, GRIDSQUARE: "FN3" is not a grid locator; after
// kLeftOutLines of them, how many more.
std::string LeftOutReport(const LogExport& exported);
// The same, and as capped, for the fields written shorter than the log holds them.
std::string CutReport(const LogExport& exported);

}  // namespace duv
