// What one datagram sent to a logger says, read by the import's own rules: the contacts WSJT-X and
// JTDX announce (their QSO Logged message), the same contact once more as ADIF text (their Logged
// ADIF message, only ever to be recognised), the records of a plain ADIF datagram (WSJT-X's and
// others' broadcast of logged contacts), or a message to pass over, or why it cannot be read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "adif/contact_import.h"
#include "station/contact_time.h"

namespace duv {

struct Announcement {
  enum class Kind {
    kContacts,     // `contacts` are to be logged, unless already in the log
    kRecognition,  // `contacts` repeat a contact announced otherwise: never logged from this
    kPassedOver,   // a message that logs nothing; `what` names it
    kRefused,      // `what` says why it cannot be read
  };
  Kind kind = Kind::kPassedOver;
  std::string sender;  // the program's id ("WSJT-X", "JTDX"), or "ADIF" for a plain datagram
  std::string what;
  std::vector<ImportedContact> contacts;
};

// `zone` is the log's, as for an import.
Announcement ReadAnnouncement(std::string_view datagram, Zone zone);

// Why the listener may not log this contact, each part by name; empty when the contact is whole
// and valid: a callsign, a date and time from 1930, a frequency in a band and a mode, every value
// readable, the callsign fitting the log.
std::string WhyNotLogged(const ImportedContact& contact);

// What of a logged contact the log has no place for, in words, once: "reports, power, name,
// comment, own call". Empty when nothing was passed over.
std::string PassedOverText(const ImportedContact& contact);

}  // namespace duv
