/*
 * Turns announced contacts into log records, each told on the output stream. Queue parses a
 * datagram and holds its loggable contacts; Flush hands them to ListenedLog::Append in one batch,
 * then walks the queue again to print each outcome. The listener owns the index while ListenedLog
 * owns known_, the count of records already put in it, so the same index must be passed to every
 * CatchUp and Append. After a failed append the queue is kept whole for the next Flush.
 */
#include "duvlog_adif/contact_listener.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "adif/import_plan.h"
#include "core/fatal_error.h"
#include "core/text.h"
#include "logstore/record_fields.h"
#include "logstore/shared_log.h"

namespace duv {
namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimBlanks(text)); }

}  // namespace

std::string ContactText(const ContactRecord& r) {
  std::string text = Trimmed(FieldBytes(r, kCallsignField));
  // A blank field is skipped together with its unit: without a frequency the text reads "K1ABC FT8
  // 01-03-2027 18:30:15", with no stray "MHz".
  for (const auto& [field, after] : {std::pair{kMhzField, " MHz"}, std::pair{kModeField, ""}}) {
    const std::string value = Trimmed(FieldBytes(r, field));
    if (!value.empty()) text.append(" ").append(value).append(after);
  }
  text.append(" ").append(TrimBlanks(FieldBytes(r, kDateField)));
  text.append(" ").append(TrimBlanks(FieldBytes(r, kTimeField)));
  return text;
}

ListenedLog::ListenedLog(std::string path, FileApi& files, bool fuse_allowed)
    : path_(std::move(path)), files_(files), fuse_allowed_(fuse_allowed) {}

void ListenedLog::Open() {
  fd_ = OwnedFd::Open(files_, path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (!fd_.IsOpen()) throw FatalError(Failure::LogUnopenable, path_, std::strerror(errno));
  const Joined joined = JoinSharing(files_, fd_.get(), fuse_allowed_);
  switch (joined.how) {
    case Joined::How::kJoined:
      return;
    case Joined::How::kHeld:
      throw FatalError(Failure::ListenFailed, path_,
                       "it is held by " + std::string(HolderName(joined.holder)) +
                           ", which shares it with no other program");
    case Joined::How::kNotShared:
      throw FatalError(Failure::AdifLogNotShareable, path_, "");
    // Leaves the switch for the throw below, which tells the errno in joined.error.
    case Joined::How::kFailed:
      break;
  }
  throw FatalError(Failure::LogUnopenable, path_, std::strerror(joined.error));
}

int ListenedLog::CatchUp(ContactIndex& index) {
  const long long count = WholeRecordsNow(files_, fd_.get(), LogWriter::kListener);
  if (count < 0) return errno;
  // A log cut shorter (a backup restored) is read again from its start.
  if (count < known_) {
    // The index and known_ are reset together, since the old entries carry record numbers of the
    // longer log.
    index = ContactIndex();
    known_ = 0;
  }
  std::vector<ContactRecord> block(4096);
  while (known_ < count) {
    // Reads at most one block a turn: with 10000 new records the turns ask for 4096, 4096 and
    // 1808.
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(count - known_, 4096));
    const Transfer read = fd_.ReadFullyAt(block.data(), want * kRecordSize,
                                          static_cast<off_t>(known_) * static_cast<off_t>(kRecordSize));
    if (read.error != 0) return read.error;
    const std::size_t whole = read.bytes / kRecordSize;
    // Record numbers count from 1 while known_ is also the zero-based place of the next record:
    // with known_ at 4096, the block starts at byte 4096 * kRecordSize and its first record is
    // number 4097.
    for (std::size_t i = 0; i < whole; ++i) index.Add(block[i], known_ + 1 + static_cast<long long>(i));
    known_ += static_cast<long long>(whole);
    // The file ended before the count taken above. known_ covers only the whole records read, so
    // the next look starts at the first one missing.
    if (whole < want) break;
  }
  return 0;
}

// The choice of what to write is made inside the keep callback, against the index and against the
// batch itself; the outcomes are filled in afterwards, because record numbers are known only once
// the append returns.
ListenedLog::Written ListenedLog::Append(const std::vector<const ImportedContact*>& contacts,
                                         ContactIndex& index) {
  std::vector<ContactRecord> records;
  records.reserve(contacts.size());
  for (const ImportedContact* contact : contacts) records.push_back(contact->record);
  Written written;
  written.each.resize(records.size());
  // Which of `records` are written, in order; one the same as an earlier of them points at it.
  std::vector<std::size_t> kept;
  std::vector<long long> same_as(records.size(), -1);
  // keep is given a record but not its place, so this counts the calls. It relies on keep being
  // asked once for each record, in order.
  std::size_t asked = 0;
  ContactIndex among;  // those kept so far, by their place in `records`
  AppendOptions options;
  options.wait.deadline = wait_;
  options.known = known_;
  options.meanwhile = [&](const ContactRecord& record, long long number) { index.Add(record, number); };
  options.keep = [&](const ContactRecord& record) {
    const std::size_t i = asked++;
    if (const auto at = FindSame(index, *contacts[i])) {
      written.each[i].already = *at;
      return false;
    }
    // Catches copies within one batch, which the log's index cannot know yet. For contacts A, B,
    // A, kept becomes {0, 1} and same_as[2] becomes 0.
    if (const auto earlier = among.FindOrAdd(record, static_cast<long long>(i))) {
      same_as[i] = *earlier;
      return false;
    }
    kept.push_back(i);
    return true;
  };
  const Appended a = AppendRecords(files_, fd_.get(), LogWriter::kListener, records, options);
  // A timeout is told by the holder's name, which helps the user more than the errno text would.
  if (a.error == ETIMEDOUT) {
    written.error = "the log's end is held by " + std::string(HolderName(a.holder));
    return written;
  }
  if (a.error != 0) {
    written.error = std::strerror(a.error);
    return written;
  }
  // Every record up to the end the lock found has been read: those written follow them.
  if (a.records < known_) {
    index = ContactIndex();
    known_ = 0;
  } else {
    for (std::size_t n = 0; n < kept.size(); ++n) {
      // The kept records lie one after another from a.first: with a.first at 501 and kept {0, 2},
      // contact 0 is record 501 and contact 2 is record 502.
      written.each[kept[n]].number = a.first + static_cast<long long>(n);
      index.Add(records[kept[n]], written.each[kept[n]].number);
    }
    known_ = a.records;
  }
  // Copies within the batch take the number their first copy was given, so this must follow the
  // loop that assigns the numbers.
  for (std::size_t i = 0; i < records.size(); ++i)
    if (same_as[i] >= 0) written.each[i].already = written.each[static_cast<std::size_t>(same_as[i])].number;
  return written;
}

ContactListener::ContactListener(ListenedLog& log, Zone zone, std::ostream& out)
    : log_(log), zone_(zone), out_(out) {
  // Must come before CatchUp, which reads through the descriptor opened here.
  log_.Open();
  if (const int error = log_.CatchUp(index_))
    throw FatalError(Failure::LogUnreadable, log_.path(), std::strerror(error));
}

void ContactListener::Queue(std::string_view datagram) {
  const Announcement a = ReadAnnouncement(datagram, zone_);
  const std::string from = a.sender.empty() ? std::string() : " from " + Shown(a.sender, 40);
  switch (a.kind) {
    case Announcement::Kind::kPassedOver:
      return;
    case Announcement::Kind::kRefused:
      out_ << "Refused" << from << ": " << a.what << "\n";
      return;
    case Announcement::Kind::kRecognition:
    case Announcement::Kind::kContacts:
      break;
  }
  const bool recognition = a.kind == Announcement::Kind::kRecognition;
  for (const ImportedContact& contact : a.contacts) {
    const std::string why = WhyNotLogged(contact);
    if (why.empty()) {
      // The sender text is stored with its leading " from ", or empty, so that Flush can print it
      // straight after the first word of a line.
      waiting_.push_back({contact, from, recognition});
    } else if (!recognition) {
      // A recognition that cannot be logged is dropped without a line; only a contact announced
      // for logging is told as refused.
      const std::string call = Trimmed(FieldBytes(contact.record, kCallsignField));
      out_ << "Refused" << from << ": " << (call.empty() ? std::string() : call + ": ") << why << "\n";
    }
  }
}

void ContactListener::Flush() {
  if (waiting_.empty()) return;
  std::vector<const ImportedContact*> records;
  for (const Pending& p : waiting_) {
    // Recognitions are never appended, so the result holds one outcome for each of the other
    // contacts only.
    if (!p.recognition) records.push_back(&p.contact);
  }
  ListenedLog::Written result;
  if (!records.empty()) {
    result = log_.Append(records, index_);
  } else {
    // With nothing to append, no append brings in the records others added, so they are read here
    // before the recognitions are looked up.
    log_.CatchUp(index_);
  }
  if (!result.error.empty()) {
    for (Pending& p : waiting_) {
      // The exchange sets told and returns its old value, so a contact that waits through many
      // flushes gets its "Waiting" line once.
      if (p.recognition || std::exchange(p.told, true)) continue;
      out_ << "Waiting" << p.sender << ": " << ContactText(p.contact.record)
           << " is kept until it can be written (" << result.error << ")\n";
    }
    out_ << std::flush;
    return;
  }
  // Steps through result.each, moving only for contacts that were appended: with contact,
  // recognition, contact waiting, the third entry reads each[1].
  std::size_t next = 0;
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    const Pending& p = waiting_[i];
    if (p.recognition) {
      // Looked up after the append, so a recognition also finds a contact logged in this same
      // flush. One that matches nothing prints nothing.
      if (const auto at = FindSame(index_, p.contact))
        out_ << "Already logged" << p.sender << ": " << ContactText(p.contact.record) << " is record " << *at
             << "\n";
      continue;
    }
    const ListenedLog::Outcome& o = result.each[next++];
    // Written records are numbered from 1, so 0 marks a contact that keep turned down.
    if (o.number == 0) {
      out_ << "Already logged" << p.sender << ": " << ContactText(p.contact.record) << " is record "
           << o.already << "\n";
      continue;
    }
    ++logged_;
    out_ << "Logged" << p.sender << ": " << ContactText(p.contact.record) << " as record " << o.number;
    if (!p.contact.call_as_given.empty())
      out_ << "; the callsign " << p.contact.call_as_given << " without its mark";
    if (const std::string passed = PassedOverText(p.contact); !passed.empty())
      out_ << "; passed over: " << passed;
    out_ << "\n";
  }
  // Reached only when the append reported no error; until then the entries, and the pointers in
  // records to them, must stay in place.
  waiting_.clear();
  out_ << std::flush;
}

}  // namespace duv
