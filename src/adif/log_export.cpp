#include "adif/log_export.h"

namespace duv {

LogExport ExportLog(const std::vector<ContactRecord>& records, Zone zone, const AdiHeader& header) {
  LogExport out;
  out.text = HeaderText(header);
  for (const ContactRecord& record : records) {
    const long long number = ++out.contacts;
    ExportedContact contact = ExportContact(record, zone);
    out.text += RecordText(contact.fields);
    for (LeftOutField& field : contact.left_out) out.left_out.push_back({number, std::move(field)});
  }
  return out;
}

std::string LeftOutReport(const LogExport& exported) {
  std::string text;
  for (const LeftOutOfRecord& item : exported.left_out) {
    text +=
        "  record " + std::to_string(item.record) + ", " + item.field.field + ": " + item.field.why + "\n";
  }
  return text;
}

}  // namespace duv
