// The whole log as ADI text, record by record in record order, and what had to be left out.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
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
  // Local times the clocks passed twice: the reading told by the contacts around them, or else the
  // earlier one, counted here.
  long long repeated_hour_decided = 0;
  long long repeated_hour_earlier = 0;
};

inline constexpr std::size_t kLeftOutLines = 20;

// The export written as it goes: the header at once, then each record's text handed to `write` in
// blocks of about a MiB, so the log's size never weighs on memory.
//
// A local time in the hour the clocks go back stands for two instants. The log holds its contacts in
// the order they were made, so the contact before and the one after decide where they can: the
// reading later than the one before and not later than the one after. Where both readings fit, the
// earlier is written and counted.
class LogExporter {
 public:
  // With a country table, each record whose callsign it places gets its country fields.
  LogExporter(Zone zone, const AdiHeader& header, std::function<void(std::string_view)> write,
              const MarkLetters& letters = {}, const CountryTable* countries = nullptr);
  // Each record of the log in turn; one not `written` (left out of a partial export) still counts
  // as a neighbour and in the records' numbers.
  void Add(const ContactRecord& record, bool written = true);
  // The rest of the text handed on; what was written and left out.
  const LogExport& Finish();

 private:
  Zone zone_;
  MarkLetters letters_;
  std::function<void(std::string_view)> write_;
  const CountryTable* countries_;
  void Write(const ContactRecord& record, long long number, std::optional<std::time_t> at);
  // The waiting record written, now that the instants of the one after it are known.
  void Decide(const std::vector<std::time_t>& next);

  struct Waiting {
    ContactRecord record;
    long long number;
    std::vector<std::time_t> instants;
    bool written;
  };
  std::string block_;
  long long records_ = 0;
  std::optional<Waiting> waiting_;       // a record in the repeated hour, until the next is read
  std::optional<std::time_t> previous_;  // the instant written for the last record that had one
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
