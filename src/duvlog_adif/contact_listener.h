// duvlog-adif listen's work on each datagram: the contact it announces checked against the log
// (the same contact is logged once, however many copies arrive and from whichever sender), and
// appended. The log's records are indexed once at the start; after that only the records others
// add are read, so a contact costs the same in a log of ten records or of millions.
#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <string_view>

#include "adif/announced_contact.h"
#include "adif/contact_index.h"
#include "logstore/file_api.h"
#include "station/contact_time.h"

namespace duv {

// Where the listener's contacts go: the log file, through the log store's append. Each contact is
// written and made durable on its own, under the log's lock, after the records others added
// meanwhile have been read.
class ListenedLog {
 public:
  ListenedLog(std::string path, FileApi& files = PosixFiles());

  // Reads the records added since the last look into `index`; the errno of a failed read, or 0.
  int CatchUp(ContactIndex& index);

  struct Written {
    long long number = 0;   // the record's number, when written
    long long already = 0;  // the same contact's record, found under the lock instead
    std::string error;      // why nothing was written (the log held, a full disk, ...)
  };
  // Under the lock: the records added meanwhile indexed, then `record` appended unless the same
  // contact is among them.
  Written Append(const ContactRecord& record, ContactIndex& index);

  const std::string& path() const { return path_; }
  long long known() const { return known_; }

 private:
  std::string path_;
  FileApi& files_;
  long long known_ = 0;  // records read into the index
};

class ContactListener {
 public:
  // Reads the whole log into the index; throws AdifError when it cannot be read.
  ContactListener(ListenedLog& log, Zone zone, std::ostream& out);

  // One datagram: a line on `out` for each contact logged, refused, or passed over as logged before.
  void Take(std::string_view datagram);
  // Contacts that could not be written yet (the log held by another program) are tried again.
  void RetryWaiting();
  bool waiting() const { return !waiting_.empty(); }

  long long logged() const { return logged_; }

 private:
  struct Pending {
    ImportedContact contact;
    std::string sender;
    bool told = false;  // its "Waiting" line is out
  };
  void Log(const ImportedContact& contact, const std::string& sender);
  bool Write(Pending& pending);

  ListenedLog& log_;
  Zone zone_;
  std::ostream& out_;
  ContactIndex index_;
  std::deque<Pending> waiting_;
  long long logged_ = 0;
};

// "K1ABC 14.0755 MHz FT8 01-03-2027 18:30:15": a contact as the listener's lines name it.
std::string ContactText(const ContactRecord& record);

}  // namespace duv
