#include "duvlog_adif/contact_listener.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "core/text.h"
#include "duvlog_adif/adif_failure.h"
#include "logstore/log_append.h"
#include "logstore/owned_fd.h"
#include "logstore/record_fields.h"

namespace duv {
namespace {

// Every record of the log after the first `known`, into the index; the new count, or the errno.
int ReadAfter(FileApi& files, const std::string& path, long long& known, ContactIndex& index) {
  const OwnedFd fd = OwnedFd::Open(files, path.c_str(), O_RDONLY | O_CLOEXEC);
  if (!fd.IsOpen()) return errno == ENOENT ? 0 : errno;
  const off_t size = files.Size(fd.get());
  if (size < 0) return errno;
  const long long count = static_cast<long long>(size / static_cast<off_t>(kRecordSize));
  // A log cut shorter (a backup restored) is read again from its start.
  if (count < known) {
    index = ContactIndex();
    known = 0;
  }
  std::vector<ContactRecord> block(4096);
  while (known < count) {
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(count - known, 4096));
    const Transfer read = fd.ReadFullyAt(block.data(), want * kRecordSize,
                                         static_cast<off_t>(known) * static_cast<off_t>(kRecordSize));
    if (read.error != 0) return read.error;
    const std::size_t whole = read.bytes / kRecordSize;
    for (std::size_t i = 0; i < whole; ++i) index.Add(block[i], known + 1 + static_cast<long long>(i));
    known += static_cast<long long>(whole);
    if (whole < want) break;
  }
  return 0;
}

std::string Trimmed(std::string_view text) { return std::string(TrimBlanks(text)); }

}  // namespace

std::string ContactText(const ContactRecord& r) {
  std::string text = Trimmed(FieldBytes(r, kCallsignField));
  const std::string mhz = Trimmed(FieldBytes(r, kMhzField));
  if (!mhz.empty()) text += " " + mhz + " MHz";
  const std::string mode = Trimmed(FieldBytes(r, kModeField));
  if (!mode.empty()) text += " " + mode;
  text += " " + Trimmed(FieldBytes(r, kDateField)) + " " + Trimmed(FieldBytes(r, kTimeField));
  return text;
}

ListenedLog::ListenedLog(std::string path, FileApi& files) : path_(std::move(path)), files_(files) {}

int ListenedLog::CatchUp(ContactIndex& index) { return ReadAfter(files_, path_, known_, index); }

ListenedLog::Written ListenedLog::Append(const ContactRecord& record, ContactIndex& index) {
  Written written;
  LogAppend log(files_);
  switch (log.Open(path_)) {
    case LogAppend::Opened::kOpen:
      break;
    case LogAppend::Opened::kHeldByLogbook:
      written.error = "the log is in use by a running logbook";
      return written;
    case LogAppend::Opened::kHeldByImport:
      written.error = "an import is adding contacts to the log";
      return written;
    case LogAppend::Opened::kFailed:
      written.error = std::strerror(log.error());
      return written;
  }
  if (const int error = ReadAfter(files_, path_, known_, index)) {
    written.error = std::strerror(error);
    return written;
  }
  if (const auto at = index.Find(record)) {
    written.already = *at;
    return written;
  }
  if (log.Add(record) != 0 || log.Commit() != 0) {
    written.error = std::strerror(log.error());
    return written;
  }
  written.number = log.records_before() + 1;
  // The records before this one were all read under the lock: this one follows them.
  if (known_ == log.records_before()) {
    index.Add(record, written.number);
    known_ = written.number;
  }
  return written;
}

ContactListener::ContactListener(ListenedLog& log, Zone zone, std::ostream& out)
    : log_(log), zone_(zone), out_(out) {
  if (const int error = log_.CatchUp(index_))
    throw AdifError(AdifFailure::LogUnreadable, log_.path(), std::strerror(error));
}

void ContactListener::Take(std::string_view datagram) {
  const Announcement a = ReadAnnouncement(datagram, zone_);
  const std::string from = a.sender.empty() ? std::string() : " from " + Shown(a.sender, 40);
  switch (a.kind) {
    case Announcement::Kind::kPassedOver:
      return;
    case Announcement::Kind::kRefused:
      out_ << "Refused" << from << ": " << a.what << "\n" << std::flush;
      return;
    case Announcement::Kind::kRecognition:
      for (const ImportedContact& contact : a.contacts) {
        if (!WhyNotLogged(contact).empty()) continue;  // only ever a second copy
        log_.CatchUp(index_);
        if (const auto at = index_.Find(contact.record))
          out_ << "Already logged" << from << ": " << ContactText(contact.record) << " is record " << *at
               << "\n";
      }
      out_ << std::flush;
      return;
    case Announcement::Kind::kContacts:
      for (const ImportedContact& contact : a.contacts) Log(contact, from);
      out_ << std::flush;
      return;
  }
}

void ContactListener::Log(const ImportedContact& contact, const std::string& from) {
  if (const std::string why = WhyNotLogged(contact); !why.empty()) {
    const std::string call = Trimmed(FieldBytes(contact.record, kCallsignField));
    out_ << "Refused" << from << ": " << (call.empty() ? std::string() : call + ": ") << why << "\n";
    return;
  }
  Pending pending{contact, from};
  if (!waiting_.empty() || !Write(pending)) waiting_.push_back(std::move(pending));
}

bool ContactListener::Write(Pending& p) {
  if (log_.CatchUp(index_) == 0) {
    if (const auto at = index_.Find(p.contact.record)) {
      out_ << "Already logged" << p.sender << ": " << ContactText(p.contact.record) << " is record " << *at
           << "\n";
      return true;
    }
  }
  const ListenedLog::Written written = log_.Append(p.contact.record, index_);
  if (written.already > 0) {
    out_ << "Already logged" << p.sender << ": " << ContactText(p.contact.record) << " is record "
         << written.already << "\n";
    return true;
  }
  if (!written.error.empty()) {
    if (std::exchange(p.told, true)) return false;
    out_ << "Waiting" << p.sender << ": " << ContactText(p.contact.record)
         << " is kept until it can be written (" << written.error << ")\n";
    return false;
  }
  ++logged_;
  out_ << "Logged" << p.sender << ": " << ContactText(p.contact.record) << " as record " << written.number;
  if (!p.contact.call_as_given.empty())
    out_ << "; the callsign " << p.contact.call_as_given << " without its mark";
  if (const std::string passed = PassedOverText(p.contact); !passed.empty())
    out_ << "; passed over: " << passed;
  out_ << "\n";
  return true;
}

void ContactListener::RetryWaiting() {
  while (!waiting_.empty()) {
    if (!Write(waiting_.front())) break;
    waiting_.pop_front();
  }
  out_ << std::flush;
}

}  // namespace duv
