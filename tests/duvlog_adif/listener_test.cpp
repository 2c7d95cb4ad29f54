// The listener's work on datagrams, without a socket: each contact logged once however it is
// announced, the log's zone, refusals by name, a log held by another program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "adif/adif_test_kit.h"
#include "duvlog_adif/adif_command.h"
#include "duvlog_adif/contact_listener.h"
#include "logstore/log_locks.h"
#include "support/scoped_env.h"
#include "support/wsjtx_datagram.h"

namespace duv {
namespace {

using testing::QsoFields;
using testing::QsoLoggedBytes;
using testing::ReadFileBytes;
using testing::RecordBytes;
using testing::WriteFileBytes;
using testing::WsjtxDatagram;

// Feeds raw datagrams straight into a ContactListener and checks both the lines it prints and the
// bytes it leaves in the log. A Listening holds a scratch folder, the log, the output stream and
// the listener; a test builds one, perhaps with records already in the file, calls Take, or Queue
// and then Flush, and reads the answer with Lines. The file's size in records shows whether a
// contact was added or recognised. The last test goes through RunAdifCommand instead, to check
// where the zone comes from when the command line gives none.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Listening {
  // The bytes go to the file before the listener is made, because the listener indexes the log
  // when it starts and these records must be known by then. That is why it is an optional filled
  // by emplace.
  explicit Listening(Zone zone = Zone::Utc, const std::string& log_bytes = "") {
    if (!log_bytes.empty()) WriteFileBytes(path, log_bytes);
    listener.emplace(log, zone, out);
  }
  testing::TempDir dir;
  std::string path = (dir / "record.dat").string();
  ListenedLog log{path};
  std::ostringstream out;
  std::optional<ContactListener> listener;
  // Empties the stream as it reads, so each call gives just what was printed since the last one.
  std::string Lines() {
    std::string text = out.str();
    out.str("");
    return text;
  }
};

std::string LoggedAdifBytes(std::string_view adif, std::string_view id = "WSJT-X") {
  WsjtxDatagram d(12, id);
  d.Text(adif);
  return d.bytes();
}

// What WSJT-X writes to its own wsjtx_log.adi, and sends to an N1MM Logger+ broadcast.
constexpr const char* kAdifRecord =
    "<call:5>K1ABC <gridsquare:4>FN42 <mode:3>FT8 <rst_sent:3>-10 <rst_rcvd:3>-12 <qso_date:8>20270103 "
    "<time_on:6>183015 <qso_date_off:8>20270103 <time_off:6>183115 <band:3>20m <freq:9>14.075500 "
    "<station_callsign:5>W9XYZ <my_gridsquare:4>EN52 <tx_pwr:3>100 <comment:3>tnx <name:3>Joe <eor>";

TEST(Listener, OneContactAnnouncedEveryWayIsLoggedOnceAndALaterOneAgain) {
  // Logged by hand 15 s before WSJT-X's time on, on the dial frequency.
  Listening l(Zone::Utc, RecordBytes("W1AW", "FN31", "01-03-2027", "12:00:00", "14.070", "CW"));
  l.listener->Take(QsoLoggedBytes({}));
  EXPECT_EQ(
      l.Lines(),
      "Logged from WSJT-X: K1ABC 14.0755 MHz FT8 01-03-2027 18:30:15 as record 2; passed over: reports, "
      "power, comment, name, own call, own grid\n");
  QsoFields jtdx;
  jtdx.jtdx = true;
  const std::string copies[] = {
      LoggedAdifBytes(kAdifRecord),  // WSJT-X's Logged ADIF beside it
      kAdifRecord,                   // the N1MM broadcast
      QsoLoggedBytes({}),            // the copy of a second interface
      QsoLoggedBytes(jtdx),          // a program forwarding it as JTDX would
      std::string("<command:3>log <parameters:") + std::to_string(std::strlen(kAdifRecord)) + ">" +
          kAdifRecord,
  };
  for (const std::string& copy : copies) {
    l.listener->Take(copy);
    const std::string lines = l.Lines();
    // A part of the line is compared, as its opening words name the source and that differs
    // between the copies.
    EXPECT_TRUE(Has(lines, "K1ABC 14.0755 MHz FT8 01-03-2027 18:30:15 is record 2\n")) << lines;
  }
  EXPECT_EQ(ReadFileBytes(l.path).size(), 2 * kRecordSize);

  QsoFields later;
  later.on_ms += 3 * 60 * 1000;
  l.listener->Take(QsoLoggedBytes(later));
  EXPECT_TRUE(Has(l.Lines(), "K1ABC 14.0755 MHz FT8 01-03-2027 18:33:15 as record 3"));
  EXPECT_EQ(ReadFileBytes(l.path),
            RecordBytes("W1AW", "FN31", "01-03-2027", "12:00:00", "14.070", "CW") +
                RecordBytes("K1ABC", "FN42", "01-03-2027", "18:30:15", "14.0755", "FT8") +
                RecordBytes("K1ABC", "FN42", "01-03-2027", "18:33:15", "14.0755", "FT8"));
  // Counts what this listener wrote, records 2 and 3; the W1AW record and the recognised copies
  // are left out.
  EXPECT_EQ(l.listener->logged(), 2);

  // WSJT-X's own log imported afterwards adds nothing.
  const std::string adi = (l.dir / "wsjtx_log.adi").string();
  std::string own_log = std::string("WSJT-X ADIF Export<eoh>\n") + kAdifRecord + "\n" + kAdifRecord + "\n";
  // The two records start out equal, and rfind finds the last match, so just the second moves to
  // 18:33:15, the time of record 3. The replacement keeps six characters, as the field lengths
  // demand.
  own_log.replace(own_log.rfind("183015"), 6, "183315");
  own_log.replace(own_log.rfind("183115"), 6, "183415");
  WriteFileBytes(adi, own_log);
  std::ostringstream out, err;
  EXPECT_EQ(RunAdifCommand({"import", adi, "--log", l.path, "--zone", "utc"}, out, err), 0) << err.str();
  EXPECT_TRUE(Has(out.str(), "Added 0 contacts; the log now holds 3 records.")) << out.str();
}

TEST(Listener, AContactLoggedByHandMeanwhileIsNotLoggedAgain) {
  Listening l;
  // Another writer adds it after the listener has indexed the log.
  WriteFileBytes(l.path, RecordBytes("k1abc", "", "01-03-2027", "18:30:00", "14.074", "FT8"));
  // Record 1 differs from the announcement in letter case, grid, 15 seconds and 1.5 kHz (14.074
  // against 14.0755), and still counts as the same contact. The listener started on a log without
  // records, so it has to look at the file again before it writes.
  l.listener->Take(QsoLoggedBytes({}));
  EXPECT_EQ(l.Lines(), "Already logged from WSJT-X: K1ABC 14.0755 MHz FT8 01-03-2027 18:30:15 is record 1\n");
  // On another band it is another contact.
  QsoFields forty;
  forty.tx_hz = 7'075'500;
  l.listener->Take(QsoLoggedBytes(forty));
  EXPECT_TRUE(Has(l.Lines(), "as record 2"));
}

TEST(Listener, AContactLoggedByHandAsTheClocksWentBackIsKnown) {
  // New York, 7 November 2027: logged at 01:59:50 EDT; WSJT-X's time on is 20 s later, 01:00:10 EST.
  const testing::ZoneForTest zone(testing::kNewYork);
  Listening l(Zone::Local, RecordBytes("K1ABC", "", "11-07-2027", "01:59:50", "14.074", "FT8"));
  QsoFields f;
  f.year = 2027, f.month = 11, f.day = 7;
  // 06:00:10 UTC in milliseconds. The hand entry, 01:59:50 EDT, is 05:59:50 UTC, while the two
  // clock readings are almost an hour apart and in the wrong order: comparing the written local
  // times alone would miss the match.
  f.on_ms = (6 * 3600 + 10) * 1000;
  l.listener->Take(QsoLoggedBytes(f));
  EXPECT_EQ(l.Lines(), "Already logged from WSJT-X: K1ABC 14.0755 MHz FT8 11-07-2027 01:00:10 is record 1\n");
}

TEST(Listener, TheLogsZoneDecidesTheTimeWritten) {
  const testing::ZoneForTest zone(testing::kNewYork);
  Listening utc(Zone::Utc), local(Zone::Local);
  // The same datagram goes to both: 18:30:15 UTC is kept in the UTC log and becomes 13:30:15 in
  // the local one, New York being five hours behind in January.
  utc.listener->Take(QsoLoggedBytes({}));
  local.listener->Take(QsoLoggedBytes({}));
  EXPECT_EQ(ReadFileBytes(utc.path),
            RecordBytes("K1ABC", "FN42", "01-03-2027", "18:30:15", "14.0755", "FT8"));
  EXPECT_EQ(ReadFileBytes(local.path),
            RecordBytes("K1ABC", "FN42", "01-03-2027", "13:30:15", "14.0755", "FT8"));
}

TEST(Listener, WhatIsNotWholeAndValidIsRefusedByNameAndTheNextIsLogged) {
  struct Case {
    const char* what;
    std::string datagram;
    const char* line;
  };
  QsoFields non_ascii, old, no_band, long_call, named_zone, offset, six, msk;
  // The literal is in two pieces because a hex escape takes in all the hex digits that follow:
  // written together, \x84 would swallow the B and C. The bytes C3 84 are one non-ASCII letter in
  // UTF-8.
  non_ascii.call =
      "K1\xC3\x84"
      "BC";
  old.year = 1929;
  no_band.tx_hz = 13'000'000;
  long_call.call = "VP2V/W1ABCD";
  named_zone.time_spec = 3;
  std::string cut = QsoLoggedBytes({});
  // In the WSJT-X message layout the header with this id takes 22 bytes, the time off 13 and the
  // length of the DX call 4. Cutting at 40 leaves that length and one byte of the five in K1ABC.
  cut.resize(40);
  WsjtxDatagram no_call(5);
  no_call.DateTime(testing::JulianDay(2027, 1, 3), 0).Text(std::nullopt).Text("FN42");
  QsoFields long_comment;
  const Case cases[] = {
      {"a callsign outside ASCII", QsoLoggedBytes(non_ascii), "CALL holds a byte outside printable ASCII"},
      {"a date before 1930", QsoLoggedBytes(old),
       "QSO_DATE \"19290103\" is not a date YYYYMMDD from 1930 on"},
      {"no band", QsoLoggedBytes(no_band), "the frequency 13 MHz lies in no band"},
      {"a call that cut is another station", QsoLoggedBytes(long_call),
       "the callsign VP2V/W1ABCD is longer than the log's 10 characters, and cut it would be another "
       "station"},
      {"a named time zone", QsoLoggedBytes(named_zone), "timespec 3"},
      {"a cut datagram", cut, "the datagram is cut short inside the DX call"},
      {"no DX call", no_call.bytes(), "QSO Logged without a DX call"},
      {"neither protocol nor ADIF", "hello", "a datagram neither of WSJT-X's protocol nor of ADIF text"},
      {"ADIF that cannot be read", "<call:50>K1ABC<eor>", "ADIF text that cannot be read"},
      {"ADIF without a frequency", "<call:5>K1ABC<qso_date:8>20270103<time_on:4>1830<mode:3>FT8<eor>",
       "no frequency"},
      {"ADIF without a time", "<call:5>K1ABC<freq:6>14.074<mode:3>FT8<eor>", "no date and time"},
  };
  Listening l;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    l.listener->Take(c.datagram);
    const std::string lines = l.Lines();
    EXPECT_TRUE(lines.starts_with("Refused")) << lines;
    EXPECT_TRUE(Has(lines, c.line)) << lines;
    // Checked after each case, because one listener takes them all and a refusal must leave
    // nothing behind for the next.
    EXPECT_EQ(ReadFileBytes(l.path), "");
  }
  // Heartbeats and status reports log nothing and print nothing; the band never comes from them.
  WsjtxDatagram status(1);
  status.U64(0).Text("FT8");
  l.listener->Take(status.bytes());
  l.listener->Take(WsjtxDatagram(0).bytes());
  EXPECT_EQ(l.Lines(), "");
  QsoFields cut_mark;
  // Thirteen characters are too long for the log as well, but without /QRP the nine left still
  // name the same station, so this call is shortened and logged. It becomes record 1 since the
  // refusals wrote nothing.
  cut_mark.call = "W1ABCDEFG/QRP";
  l.listener->Take(QsoLoggedBytes(cut_mark));
  EXPECT_TRUE(Has(l.Lines(),
                  "W1ABCDEFG 14.0755 MHz FT8 01-03-2027 18:30:15 as record 1; the callsign "
                  "W1ABCDEFG/QRP without its mark"));
}

TEST(Listener, AContactWaitsWhileAnotherProgramHoldsTheLogsEndAndIsWrittenAfter) {
  Listening l(Zone::Utc, RecordBytes("W1AW"));
  l.log.set_wait(std::chrono::milliseconds(50));
  // An import of the earlier version holds the tail byte for its whole run.
  const int held = ::open(l.path.c_str(), O_RDWR);
  struct flock tail {};
  tail.l_type = F_WRLCK;
  tail.l_whence = SEEK_SET;
  tail.l_start = kTailByte;
  tail.l_len = 1;
  // This lock belongs to the open file description, not to the process. An ordinary F_SETLK lock
  // would not hold up the listener, which runs in the same process.
  ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &tail), 0);
  l.listener->Take(QsoLoggedBytes({}));
  EXPECT_TRUE(Has(l.Lines(),
                  "Waiting from WSJT-X: K1ABC 14.0755 MHz FT8 01-03-2027 18:30:15 is kept until it "
                  "can be written (the log's end is held by "));
  EXPECT_TRUE(l.listener->waiting());
  l.listener->Take(LoggedAdifBytes(kAdifRecord));  // its second copy waits with it
  EXPECT_EQ(l.Lines(), "") << "told once";
  ::close(held);
  // Closing the descriptor has released the lock. The two kept contacts are taken in the order
  // they came, so the first is written as record 2 and the second is found to be a copy of it.
  l.listener->Flush();
  EXPECT_EQ(
      l.Lines(),
      "Logged from WSJT-X: K1ABC 14.0755 MHz FT8 01-03-2027 18:30:15 as record 2; passed over: reports, "
      "power, comment, name, own call, own grid\n"
      "Already logged from WSJT-X: K1ABC 14.0755 MHz FT8 01-03-2027 18:30:15 is record 2\n");
  EXPECT_FALSE(l.listener->waiting());
  EXPECT_EQ(ReadFileBytes(l.path).size(), 2 * kRecordSize);
}

TEST(Listener, DatagramsThatCameTogetherAreWrittenTogetherEachOnce) {
  Listening l;
  QsoFields other;
  other.call = "DL2NWK";
  // K1ABC comes three times and DL2NWK once. The second and fourth datagrams have to be matched
  // against a contact of the same batch, not one that was in the file before. The std::string
  // around kAdifRecord gives all items of the braced list one type, which the loop needs.
  for (const std::string& d :
       {QsoLoggedBytes({}), std::string(kAdifRecord), QsoLoggedBytes(other), QsoLoggedBytes({})})
    l.listener->Queue(d);
  EXPECT_EQ(ReadFileBytes(l.path), "") << "nothing before the flush";
  l.listener->Flush();
  const std::string lines = l.Lines();
  EXPECT_TRUE(Has(lines, "Logged from WSJT-X: K1ABC 14.0755 MHz FT8 01-03-2027 18:30:15 as record 1"))
      << lines;
  EXPECT_TRUE(Has(lines, "Already logged from ADIF: K1ABC 14.0755 MHz FT8 01-03-2027 18:30:15 is record 1\n"))
      << lines;
  EXPECT_TRUE(Has(lines, "Logged from WSJT-X: DL2NWK 14.0755 MHz FT8 01-03-2027 18:30:15 as record 2"))
      << lines;
  EXPECT_TRUE(
      Has(lines, "Already logged from WSJT-X: K1ABC 14.0755 MHz FT8 01-03-2027 18:30:15 is record 1\n"))
      << lines;
  EXPECT_EQ(ReadFileBytes(l.path).size(), 2 * kRecordSize);
}

}  // namespace
}  // namespace duv

namespace duv {
namespace {

// The settings file's zone key decides for import and export alike, and --zone overrides it.
TEST(Listener, TheZoneKeyIsTheDefaultOfEveryCommand) {
  const testing::ZoneForTest zone(testing::kNewYork);
  testing::TempDir dir;
  const testing::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
  std::filesystem::create_directories(dir / "config" / "duvlog");
  const std::string adi = (dir / "in.adi").string(), log = (dir / "record.dat").string();
  WriteFileBytes(adi, "<call:5>K1ABC<qso_date:8>20270103<time_on:6>183015<eor>");
  // Removes the log before each run, otherwise the contact would be known from the run before and
  // not be added. Returns the log's bytes on success and the error text on failure, so one
  // comparison covers both.
  auto import = [&](std::vector<std::string> extra) {
    std::filesystem::remove(log);
    std::vector<std::string> args{"import", adi, "--log", log};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    const int status = RunAdifCommand(args, out, err);
    return status == 0 ? ReadFileBytes(log) : err.str();
  };
  const std::string in_utc = RecordBytes("K1ABC", "", "01-03-2027", "18:30:15");
  const std::string in_local = RecordBytes("K1ABC", "", "01-03-2027", "13:30:15");
  // No settings file exists yet, so the zone is local: 18:30:15 UTC becomes 13:30:15.
  EXPECT_EQ(import({}), in_local);
  WriteFileBytes(dir / "config" / "duvlog" / "duvlog.conf", "zone = utc\n");
  EXPECT_EQ(import({}), in_utc);
  EXPECT_EQ(import({"--zone", "local"}), in_local);
  WriteFileBytes(dir / "config" / "duvlog" / "duvlog.conf", "zone = gmt\n");
  EXPECT_TRUE(Has(import({}), "duvlog.conf, line 1: zone \"gmt\" is neither local nor utc"));
  EXPECT_EQ(import({"--zone", "utc"}), in_utc) << "not read when --zone gives the zone";
}

}  // namespace
}  // namespace duv
