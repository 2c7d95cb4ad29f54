/*
 * Opens the path, refuses what is not a regular file, and unless any content will do, judges the
 * first 45 bytes by CouldBeARecord. An empty refusal means no objection was found.
 */
#include "logstore/log_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "core/regular_file.h"
#include "logstore/contact_record.h"

namespace duv {

// Needs 45 readable bytes; line ends are sought in all of them, '<' only in the first.
bool CouldBeARecord(const char* bytes) {
  const std::string_view record(bytes, kRecordSize);
  return record.find_first_of("\r\n") == std::string_view::npos && record.front() != '<';
}

LogCheck CheckLogFile(const std::string& path, Content content) {
  LogCheck check;
  const RegularFile file = RegularFile::Open(path, O_RDONLY);
  if (!file.IsOpen()) {
    // A file that cannot be opened is left to the opening that follows, which says why in its words.
    check.missing = file.error() == ENOENT;
    if (file.error() == 0) check.refusal = "it is " + file.why() + ", not a regular file";
    return check;
  }
  const auto size = static_cast<unsigned long long>(file.size());
  // A file under 45 bytes, an empty log included, has no whole record to judge and passes.
  if (size < kRecordSize || content == Content::Any) return check;
  char first[kRecordSize];
  std::size_t got = 0;
  while (got < kRecordSize) {
    const ssize_t n = ::pread(file.fd(), first + got, kRecordSize - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    // A read error or early end leaves got short, and nothing is refused.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == kRecordSize && !CouldBeARecord(first))
    check.refusal = "it does not begin with a record (an ADIF file, a picture or a document?)";
  return check;
}

}  // namespace duv
