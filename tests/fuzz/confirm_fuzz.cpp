// Any bytes read as a file of confirmations and matched against a small log: nothing crashes, every
// tag the parser reports stands where it says, and every confirmation is counted once, as a mark set,
// one already there, one upgraded, unmatched or ambiguous, each mark written to a record of the log.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "adif/import_plan.h"
#include "confirmations/confirm_plan.h"
#include "confirmations/confirmation_file.h"
#include "logstore/record_fields.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

duv::ContactRecord Contact(std::string_view call, std::string_view date, std::string_view time,
                           std::string_view mhz, std::string_view mode, std::string_view mark) {
  duv::ContactRecord record{};
  duv::StoreField(record, duv::kCallsignField, call);
  duv::StoreField(record, duv::kGridField, "");
  duv::StoreField(record, duv::kDateField, date);
  duv::StoreField(record, duv::kTimeField, time);
  duv::StoreField(record, duv::kMhzField, mhz);
  duv::StoreField(record, duv::kModeField, mode);
  duv::StoreField(record, duv::kConfirmedField, mark);
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  static const std::vector<duv::ContactRecord> log = {
      Contact("W1AW", "01-02-2023", "09:30:00", "14.074", "FT8", ""),
      Contact("W1AW", "01-02-2023", "09:40:00", "14.074", "FT8", "E"),
      Contact("K2XYZ", "01-02-2023", "10:00:00", "", "CW", "N"),
  };
  const duv::AdiDocument doc = duv::ParseAdi(bytes);
  for (const duv::AdiRecord& record : doc.records)
    for (const duv::AdiField& field : record.fields) Check(field.offset < size && bytes[field.offset] == '<');
  for (const duv::AdiMarker& marker : doc.markers) Check(marker.offset < size && bytes[marker.offset] == '<');

  const duv::ConfirmationFile file = duv::ReadConfirmations(doc);
  Check(static_cast<std::size_t>(file.not_confirming) + file.confirmations.size() + file.unreadable.size() ==
        doc.records.size());
  const duv::MarkLetters letters;
  const duv::ConfirmPlan plan = duv::PlanConfirmations(file, log, duv::Zone::Utc, letters);
  const std::size_t counted = static_cast<std::size_t>(plan.set + plan.already + plan.upgraded) +
                              plan.unmatched.size() + plan.ambiguous.size() + plan.no_band.size();
  Check(counted == file.confirmations.size());
  long long last = 0;
  for (const duv::MarkWrite& write : plan.writes) {
    Check(write.record > last && write.record <= static_cast<long long>(log.size()));
    Check(write.mark == letters.card || write.mark == letters.lotw || write.mark == letters.eqsl);
    last = write.record;
  }
  (void)duv::ConvertFile(doc, duv::Zone::Utc);
  (void)duv::MarkersPassedOver(doc.markers);
  return 0;
}
