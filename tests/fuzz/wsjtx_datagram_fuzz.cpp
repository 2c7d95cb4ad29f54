// Any datagram at all through the listener's reading: the decoder never crashes or reads past the
// bytes, and a contact it would log is whole and valid (a callsign that fits, printable fields, a
// date and time as the log writes them, a frequency in a band, a mode).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "adif/announced_contact.h"
#include "core/text.h"
#include "logstore/record_fields.h"
#include "station/band_table.h"
#include "station/contact_time.h"
#include "station/frequency_text.h"
#include "wsjtx/wsjtx_message.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Printable(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const duv::wsjtx::Datagram d = duv::wsjtx::DecodeDatagram(bytes);
  if (const auto* qso = std::get_if<duv::wsjtx::QsoLogged>(&d)) {
    if (qso->time_on) duv::wsjtx::UtcOf(*qso->time_on);
    if (qso->dx_call) Check(qso->dx_call->size() <= duv::wsjtx::kLongestText);
  }
  const duv::Announcement a = duv::ReadAnnouncement(bytes, duv::Zone::Utc);
  if (a.kind != duv::Announcement::Kind::kContacts) return 0;
  for (const duv::ImportedContact& contact : a.contacts) {
    if (!duv::WhyNotLogged(contact).empty()) continue;
    const duv::ContactRecord& r = contact.record;
    const std::string_view call = duv::TrimBlanks(duv::FieldBytes(r, duv::kCallsignField));
    Check(!call.empty() && Printable(duv::BytesOf(r)));
    Check(duv::ParseLogDate(duv::FieldBytes(r, duv::kDateField)).has_value());
    Check(duv::ParseLogTime(duv::FieldBytes(r, duv::kTimeField)).has_value());
    const auto mhz = duv::FrequencyMhz(duv::TrimBlanks(duv::FieldBytes(r, duv::kMhzField)));
    Check(mhz && duv::BandFor(*mhz));
    Check(!duv::TrimBlanks(duv::FieldBytes(r, duv::kModeField)).empty());
  }
  return 0;
}
