/*
 * Turns log records into ADI text one at a time, holding a record back while its local time has
 * two readings. Add numbers the record and first settles the one held before it, Decide picks that
 * one's reading, and Write renders text into a block that goes to the sink once it is large
 * enough. Finish must follow the last Add: it settles a record still held and hands on the rest.
 * ExportLog takes the same path with a string as the sink.
 */
#include "adif/log_export.h"

namespace duv {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{1024} * 1024;

// The first kLeftOutLines of a list kept, and the whole counted.
void Keep(std::vector<LeftOutOfRecord>& list, long long& count, long long record, LeftOutField field) {
  if (list.size() < kLeftOutLines) list.push_back({record, std::move(field)});
  ++count;
}

std::string FieldReport(const std::vector<LeftOutOfRecord>& fields, long long count) {
  std::string text;
  for (const LeftOutOfRecord& item : fields) {
    text +=
        "  record " + std::to_string(item.record) + ", " + item.field.field + ": " + item.field.why + "\n";
  }
  // With 25 counted and 20 kept, the last line says "and 5 more".
  if (const long long more = count - static_cast<long long>(fields.size()); more > 0)
    text += "  and " + std::to_string(more) + " more\n";
  return text;
}

}  // namespace

LogExporter::LogExporter(Zone zone, const AdiHeader& header, std::function<void(std::string_view)> write,
                         const MarkLetters& letters, const CountryTable* countries)
    : zone_(zone),
      letters_(letters),
      write_(std::move(write)),
      countries_(countries),
      block_(HeaderText(header)) {}

void LogExporter::Add(const ContactRecord& record, bool written) {
  const long long number = ++records_;
  std::vector<std::time_t> instants;
  if (zone_ == Zone::Local) instants = LocalInstantsOf(record);
  // The held record is settled before this one is held or written, so text leaves in log order and
  // at most one record waits.
  if (waiting_) Decide(instants);
  if (instants.size() == 2) {
    waiting_ = Waiting{record, number, std::move(instants), written};
    return;
  }
  if (!instants.empty()) previous_ = instants.front();
  if (written) Write(record, number, std::nullopt);
}

void LogExporter::Decide(const std::vector<std::time_t>& next) {
  const std::vector<std::time_t>& readings = waiting_->instants;
  // Take readings 1000 and 4600. With 2000 before and 5000 after, only 4600 fits and is taken;
  // with 500 before and 3000 after, only 1000 fits. If both or neither fit, the earlier is taken.
  // The next record may itself have two readings, so its latest is the bound.
  auto fits = [&](std::time_t at) {
    return (!previous_ || at > *previous_) && (next.empty() || at <= next.back());
  };
  const bool decided = fits(readings.front()) != fits(readings.back());
  const std::time_t at = decided && !fits(readings.front()) ? readings.back() : readings.front();
  const Waiting waiting = *waiting_;
  waiting_.reset();
  previous_ = at;
  if (!waiting.written) return;
  ++(decided ? result_.repeated_hour_decided : result_.repeated_hour_earlier);
  Write(waiting.record, waiting.number, at);
}

void LogExporter::Write(const ContactRecord& record, long long number, std::optional<std::time_t> at) {
  ExportedContact contact = ExportContact(record, zone_, letters_, countries_, at);
  if (contact.record_left_out) {
    ++result_.records_left_out;
  } else {
    ++result_.contacts;
    block_ += RecordText(contact.fields);
  }
  for (LeftOutField& field : contact.left_out)
    Keep(result_.left_out, result_.left_out_count, number, std::move(field));
  for (LeftOutField& field : contact.cut) Keep(result_.cut, result_.cut_count, number, std::move(field));
  if (block_.size() >= kBlockBytes) {
    write_(block_);
    block_.clear();
  }
}

const LogExport& LogExporter::Finish() {
  if (waiting_) Decide({});
  // The constructor put the header in the block, so a log without records still hands it on here.
  if (!block_.empty()) write_(block_);
  block_.clear();
  return result_;
}

LogExport ExportLog(const std::vector<ContactRecord>& records, Zone zone, const AdiHeader& header,
                    const MarkLetters& letters, const CountryTable* countries) {
  std::string text;
  LogExporter exporter(
      zone, header, [&](std::string_view part) { text += part; }, letters, countries);
  for (const ContactRecord& record : records) exporter.Add(record);
  LogExport out = exporter.Finish();
  out.text = std::move(text);
  return out;
}

std::string LeftOutReport(const LogExport& exported) {
  return FieldReport(exported.left_out, exported.left_out_count);
}

std::string CutReport(const LogExport& exported) { return FieldReport(exported.cut, exported.cut_count); }

}  // namespace duv
