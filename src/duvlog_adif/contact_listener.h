// duvlog-adif listen's work on the datagrams: the contacts they announce checked against the log
// (the same contact is logged once, however many copies arrive and from whichever sender), and
// appended at the log's true end through the log's shared append. The log's records are indexed
// once at the start; after that only the records others add are read, under the append's lock, so
// a contact costs the same in a log of ten records or of millions. Datagrams that arrive together
// are written together, in one write made durable once.
#pragma once

#include <chrono>
#include <deque>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adif/announced_contact.h"
#include "adif/contact_index.h"
#include "logstore/file_api.h"
#include "logstore/owned_fd.h"
#include "station/contact_time.h"

namespace duv {

// The log the listener adds to, open and joined to the log's sharing for the whole run.
class ListenedLog {
 public:
  // `fuse_allowed`: the settings file's log-on-fuse = allow.
  explicit ListenedLog(std::string path, FileApi& files = PosixFiles(), bool fuse_allowed = false);

  // Opens the log (creating it when missing) and joins its sharing; throws FatalError when it cannot.
  void Open();

  // Reads the records added since the last look into `index`; the errno of a failed read, or 0.
  int CatchUp(ContactIndex& index);

  struct Outcome {
    long long number = 0;   // the record it was written as
    long long already = 0;  // or the record of the same contact, found under the lock
  };
  struct Written {
    std::vector<Outcome> each;  // one for each record, in order, when `error` is empty
    std::string error;          // why nothing was written (the log's end held, a full disk, ...)
  };
  // Under the append's lock: the records others added meanwhile indexed, then each contact's record
  // appended unless the same contact is in the log or earlier among them.
  Written Append(const std::vector<const ImportedContact*>& contacts, ContactIndex& index);

  const std::string& path() const { return path_; }
  long long known() const { return known_; }
  // How long an append waits for the log's end before its contacts wait for the next try.
  void set_wait(std::chrono::milliseconds wait) { wait_ = wait; }

 private:
  std::string path_;
  FileApi& files_;
  bool fuse_allowed_;
  OwnedFd fd_;
  long long known_ = 0;  // records read into the index
  std::chrono::milliseconds wait_{2000};
};

class ContactListener {
 public:
  // Reads the whole log into the index; throws FatalError when it cannot be read.
  ContactListener(ListenedLog& log, Zone zone, std::ostream& out);

  // One datagram: its contacts wait for the next Flush; what it cannot log is told at once.
  void Queue(std::string_view datagram);
  // Writes what waits, a line on `out` for each contact logged or passed over as logged before;
  // contacts the log cannot take yet (its end held by another program) wait for the next Flush.
  void Flush();
  void Take(std::string_view datagram) {
    Queue(datagram);
    Flush();
  }
  bool waiting() const { return !waiting_.empty(); }

  long long logged() const { return logged_; }

 private:
  struct Pending {
    ImportedContact contact;
    std::string sender;
    bool recognition = false;  // a second copy: only told when already logged
    bool told = false;         // its "Waiting" line is out
  };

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
