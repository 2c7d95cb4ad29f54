// The award counts on a log with known answers, and the tables as the operator reads them.
#include "awards/award_tally.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "awards/award_tables.h"
#include "awards_fixture.h"
#include "core/cores.h"
#include "core/fatal_error.h"
#include "station/band_table.h"
#include "station/frequency_text.h"
#include "station/mode_group.h"
#include "station/mode_table.h"
#include "support/scoped_env.h"

namespace duv {
namespace {

using testing::Contact;
using testing::FixtureCountries;
using testing::FixtureLog;

// Flattens each row to one string such as "CW 2/1", worked before confirmed, so that a single
// comparison covers the labels, both counts and the order of the rows, and a failure prints the
// whole table.
std::vector<std::string> Rows(const std::vector<CountRow>& rows) {
  std::vector<std::string> out;
  for (const CountRow& row : rows)
    out.push_back(row.label + " " + std::to_string(row.worked) + "/" + std::to_string(row.confirmed));
  return out;
}

TEST(AwardTally, CountsEntitiesAndSquaresWorkedAndConfirmedByCardOrLotwOnly) {
  const CountryTable countries = FixtureCountries();
  const std::vector<ContactRecord> log = FixtureLog();
  const AwardTally tally = TallyAwards(log, countries, MarkLetters{});
  EXPECT_EQ(tally.contacts, 10);
  // Gammaland's one contact is marked E, so the first row is three worked and two confirmed. It
  // has no MHz either, so it counts for PHONE (2/1) but on no band. DIGITAL is 2/1 because
  // Alphaland's only FT8 contact with a country is marked N, while dl2abc's lower-case y confirms
  // Betaland.
  EXPECT_EQ(Rows(DxccRows(tally)),
            (std::vector<std::string>{"All bands and modes 3/2", "CW 2/2", "PHONE 2/1", "DIGITAL 2/1",
                                      "40m 1/0", "20m 1/1", "6m 2/2", "2m 1/0"}));
  // JO62 was worked three times on 6m and counts as one square, confirmed by its Y contacts; FN42
  // is the other. FN31 on 20m gives no row, since squares are listed for 6m and up only.
  EXPECT_EQ(Rows(GridRows(tally)), (std::vector<std::string>{"6m 2/2", "2m 1/0"}));
}

TEST(AwardTally, TakesTheMarksLettersItIsGiven) {
  const CountryTable countries = FixtureCountries();
  const std::vector<ContactRecord> log = {Contact("W1AW", "FN31", "50.1", "CW", "Q"),
                                          Contact("DL1AB", "JO62", "50.1", "CW", "Y"),
                                          Contact("KG4AB", "FK29", "50.1", "CW", "E")};
  const AwardTally tally = TallyAwards(log, countries, MarkLetters{'Q', 'Z', 'Y'});
  EXPECT_EQ(Rows(DxccRows(tally))[0], "All bands and modes 3/1");
  EXPECT_EQ(Rows(GridRows(tally)), std::vector<std::string>{"6m 3/1"});
  long long waiting = 0;
  for (long long n : tally.waiting) waiting += n;
  EXPECT_EQ(waiting, 1) << "E is no letter of this station's: KG4AB still waits; Y is its eQSL";
}

TEST(AwardTally, ListsEachContactCountedOnlyInPartOnce) {
  const AwardTally tally = TallyAwards(FixtureLog(), FixtureCountries(), MarkLetters{});
  std::vector<std::string> listed;
  // Each entry is joined to one line of record number, callsign and reasons, so that the
  // comparison also fixes the order of the entries and of the reasons within an entry.
  for (const UncountedContact& c : tally.uncounted) {
    std::string line = std::to_string(c.record) + " " + c.callsign + ":";
    for (const std::string& why : c.why) line += " " + why + ";";
    listed.push_back(line);
  }
  // Record numbers start at 1, so KG4AB, the sixth contact of the fixture, is record 6. K3ABC has
  // two faults and still gets one entry, with the mode named ahead of the grid. DL9XX is absent:
  // an N mark or a starred entity is no reason to be listed.
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "6 KG4AB: no MHz;",
                        "7 W1AW/MM: no country for the callsign;",
                        "8 K2XYZ: grid \"XX99\" is not a locator;",
                        "9 K3ABC: mode \"XYZ\" is not known; grid \"FN\" is a field, not a square;",
                    }));
  // The first contact has several faults at once and shows the order of the reasons: MHz, mode,
  // callsign. Its empty grid adds none. In the second, 15.0 reads as a number but lies in no band,
  // which is a different reason from text that is no number.
  const AwardTally odd = TallyAwards(
      std::vector<ContactRecord>{Contact("", "", "abc", "", ""), Contact("W1AW", "FN31", "15.0", "CW", "Y")},
      FixtureCountries(), MarkLetters{});
  // This one is an ASSERT because the checks after it index both entries.
  ASSERT_EQ(odd.uncounted.size(), 2u);
  EXPECT_EQ(odd.uncounted[0].why,
            (std::vector<std::string>{"MHz \"abc\" is not a number", "no mode", "no callsign"}));
  EXPECT_EQ(odd.uncounted[1].why, std::vector<std::string>{"15.0 MHz is in no band"});
}

TEST(AwardTables, ReadInEightyColumns) {
  const CountryTable countries = FixtureCountries();
  const AwardTally tally = TallyAwards(FixtureLog(), countries, MarkLetters{});
  const std::string text = AwardTablesText(tally, countries, {"record.dat", Zone::Utc});
  const std::string expected =
      "AWARDS: record.dat, 10 contacts, 1994-03-05 to 2021-12-31 UTC\n"
      "\n"
      "DXCC ENTITIES                               WORKED  CONFIRMED\n"
      "  All bands and modes                            3          2\n"
      "  CW                                             2          2\n"
      "  PHONE                                          2          1\n"
      "  DIGITAL                                        2          1\n"
      "  40m                                            1          0\n"
      "  20m                                            1          1\n"
      "  6m                                             2          2\n"
      "  2m                                             1          0\n"
      "\n"
      "GRID SQUARES, 6 M AND UP                    WORKED  CONFIRMED\n"
      "  6m                                             2          2\n"
      "  2m                                             1          0\n"
      "\n"
      "CONTACTS BY BAND            CW     PHONE   DIGITAL     OTHER     TOTAL\n"
      "  40m                        0         0         1         1         2\n"
      "  20m                        1         0         1         0         2\n"
      "  6m                         1         1         2         0         4\n"
      "  2m                         0         0         1         0         1\n"
      "  no band                    0         1         0         0         1\n"
      "  all bands                  2         2         5         1        10\n"
      "\n"
      "WAITING FOR A CONFIRMATION (NO CARD, LOTW OR EQSL)                    CONTACTS\n"
      "  40m                                                                        2\n"
      "  2m                                                                         1\n"
      "  all bands                                                                  3\n"
      "\n"
      "CONTACTS BY MODE\n"
      "  CW                   2     FT8                  5     SSB                  2\n"
      "  unknown              1\n"
      "\n"
      "DXCC ENTITIES WORKED                      CONTACTS  BANDS  CONFIRMED\n"
      "  291  Alphaland                                 4      3  confirmed\n"
      "  230  Betaland                                  4      2  confirmed\n"
      "  105  Gammaland                                 1      0\n"
      "\n"
      "COUNTED IN PART (4 contacts)\n"
      "  record 6       KG4AB      no MHz\n"
      "  record 7       W1AW/MM    no country for the callsign\n"
      "  record 8       K2XYZ      grid \"XX99\" is not a locator\n"
      "  record 9       K3ABC      mode \"XYZ\" is not known;\n"
      "                            grid \"FN\" is a field, not a square\n";
  EXPECT_EQ(text, expected) << text;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
}

}  // namespace
}  // namespace duv

namespace duv {
namespace {

// A log large enough to be counted in parts side by side: the parts add up to the whole, in order.
// Each distinct callsign's entity is found once and kept: among far more calls than are kept at a
// time, repeated, in either case, and with calls of no country and no call at all, every contact
// still counts where the country file's own lookup puts it.
TEST(AwardTally, EveryCallCountsForTheEntityItsLookupGivesAmongManyDistinctCalls) {
  const CountryTable countries = FixtureCountries();
  const char* const prefixes[] = {"K", "W", "DL", "DL9", "dl", "KG4", "QQ", "", "N"};
  std::mt19937 random(35);
  std::vector<ContactRecord> log;
  std::vector<long long> expected(countries.entities().size());
  long long no_call = 0, no_country = 0;
  for (int n = 0; n < 200'000; ++n) {
    std::string call = prefixes[random() % std::size(prefixes)];
    if (!call.empty()) {
      call += std::to_string(random() % 10);
      for (int letters = 1 + static_cast<int>(random() % 3); letters > 0; --letters)
        call += static_cast<char>('A' + random() % (n % 2 ? 3 : 26));  // half of them repeat often
    }
    // Calls alike in their first eight characters, told apart by the last two: mobile (Alphaland),
    // at sea (none), in Alphaland again, in Gammaland.
    const char* const abroad[] = {"/M", "/MM", "/K", "/KG4"};
    if (n % 5 == 0) call = std::string("KA1ABC").append(abroad[random() % std::size(abroad)]);
    log.push_back(Contact(call.c_str(), "FN31", "14.074", "FT8", "N"));
    if (call.empty()) {
      ++no_call;
    } else if (const auto where = countries.Lookup(call)) {
      ++expected[countries.entity(where->entity).counts_as];
    } else {
      ++no_country;
    }
  }
  const AwardTally tally = TallyAwards(log, countries, MarkLetters{});
  std::vector<long long> counted;
  for (const EntityTally& entity : tally.entities) counted.push_back(entity.contacts);
  EXPECT_EQ(counted, expected);
  long long said_no_call = 0, said_no_country = 0;
  for (const UncountedContact& contact : tally.uncounted) {
    ASSERT_EQ(contact.why.size(), 1u);
    said_no_call += contact.why[0] == "no callsign" ? 1 : 0;
    said_no_country += contact.why[0] == "no country for the callsign" ? 1 : 0;
  }
  EXPECT_EQ(said_no_call, no_call);
  EXPECT_EQ(said_no_country, no_country);
  EXPECT_GT(no_call, 0);
  EXPECT_GT(no_country, 0);
}

// Every band (more than a part keeps close at hand), squares written as the logbook writes them
// and otherwise, and dates in the canonical form, in others, and no dates at all: each square's bits
// and the first and last contact are those a plain reading of every contact gives.
TEST(AwardTally, EverySquareOnEveryBandAndTheFirstAndLastContactAsEachContactSays) {
  const CountryTable countries = FixtureCountries();
  const auto bands = AdifBands();
  std::vector<std::string> mhz;
  for (const AdifBand& band : bands) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", band.lowest_mhz);
    ASSERT_LE(std::string_view(text).size(), 7u) << text;
    mhz.emplace_back(text);
  }
  const char* const marks = "YLEN";
  std::mt19937 random(3500);
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<ContactRecord> log;
  std::vector<BandBits> squares(kGridSquares);
  std::optional<std::pair<CalendarDate, TimeOfDay>> first, last;
  const auto order = [](const std::pair<CalendarDate, TimeOfDay>& m) {
    return std::make_tuple(m.first.year, m.first.month, m.first.day, m.second.hour, m.second.minute,
                           m.second.second);
  };
  for (int n = 0; n < 150'000; ++n) {
    // The band is the first that holds the frequency as written (5 m's lowest, 54.000001, is
    // written 54: 6 m's highest).
    const std::size_t chosen = static_cast<std::size_t>(pick(static_cast<int>(mhz.size())));
    const double written = *FrequencyMhz(mhz[chosen]);
    std::size_t slot = 0;
    while (!(bands[slot].lowest_mhz <= written && written <= bands[slot].highest_mhz)) ++slot;
    char grid[8];
    std::snprintf(grid, sizeof grid, "%c%c%d%d", 'A' + pick(18), 'A' + pick(18), pick(10), pick(10));
    std::string grid_text = grid;
    if (n % 7 == 0)  // as another program may write it: in small letters
      grid_text = {static_cast<char>(grid[0] + 32), static_cast<char>(grid[1] + 32), grid[2], grid[3]};
    // Mostly in two years, so that most dates lie between the first and the last; the first and
    // the last days often, with other times; other forms and days that are none now and then.
    char date[40], time[40];  // room for any int the compiler can see
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", 1 + pick(12), 1 + pick(28), 2001 + pick(2));
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", pick(24), pick(60), pick(60));
    std::string date_text = date, time_text = time;
    if (n % 101 == 0) date_text = n % 2 ? "01-01-1990" : "12-28-2029";
    if (n % 13 == 0)
      date_text = std::to_string(1 + pick(12)) + "/" + std::to_string(1 + pick(28)) + "/" +
                  std::to_string(1990 + pick(40));
    if (n % 17 == 0) date_text = "13-01-" + std::to_string(1990 + pick(40));
    if (n % 19 == 0) time_text = std::to_string(pick(24)) + ":" + std::to_string(10 + pick(50));
    if (n % 23 == 0) date_text = "";
    const char mark[] = {marks[pick(4)], '\0'};
    log.push_back(Contact("W1AW", grid_text.c_str(), mhz[chosen].c_str(), "FT8", mark, date_text.c_str(),
                          time_text.c_str()));

    const StoredGrid stored = ReadStoredGrid(grid_text);
    if (stored.kind == StoredGrid::Kind::Square) {
      squares[stored.square.index].worked |= std::uint64_t{1} << slot;
      if (mark[0] == 'Y' || mark[0] == 'L')
        squares[stored.square.index].confirmed |= std::uint64_t{1} << slot;
    }
    const auto d = ParseLogDate(date_text);
    const auto t = ParseLogTime(time_text);
    if (d && t) {
      const std::pair<CalendarDate, TimeOfDay> when{*d, *t};
      if (!first || order(when) < order(*first)) first = when;
      if (!last || order(when) > order(*last)) last = when;
    }
  }
  const AwardTally tally = TallyAwards(log, countries, MarkLetters{});
  for (std::size_t i = 0; i < kGridSquares; ++i) {
    ASSERT_EQ(tally.squares[i].worked, squares[i].worked) << i;
    ASSERT_EQ(tally.squares[i].confirmed, squares[i].confirmed) << i;
  }
  ASSERT_TRUE(first && tally.first && last && tally.last);
  EXPECT_EQ(order({tally.first->date, tally.first->time}), order(*first));
  EXPECT_EQ(order({tally.last->date, tally.last->time}), order(*last));
}

// Thousands of MHz texts (in bands, between them, not numbers, none), modes known, cut, unknown
// and none, and marks of every kind, in parts side by side: each band and group's contacts, those
// waiting, each mode's and each entity's bands and groups are those a plain reading of every contact
// gives.
TEST(AwardTally, EachContactCountsAsItsMhzModeAndMarkSayAmongThousandsOfKinds) {
  const CountryTable countries = FixtureCountries();
  const MarkLetters marks{};
  const char* const calls[] = {"W1AW", "DL1ABC", "DL9XX", "KG4AB"};
  const char* const modes[] = {"FT8", "CW", "USB", "RTTY", "FM", "SSB", "PSK3", "XYZ", "", "ft8"};
  std::mt19937 random(4100);
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto bands = AdifBands();
  std::vector<ContactRecord> log;
  std::array<std::array<long long, kModeGroups.size() + 1>, kBandSlots> by_band_and_group{};
  std::array<long long, kBandSlots> waiting{};
  std::map<std::string, long long> by_mode;
  std::vector<BandBits> entity_bands(countries.entities().size());
  std::vector<std::uint8_t> groups_worked(countries.entities().size()), groups_confirmed(groups_worked);
  for (int n = 0; n < 200'000; ++n) {
    char mhz[16];
    std::snprintf(mhz, sizeof mhz, "%.*f", 1 + pick(4), 1.8 + pick(450'000) / 1000.0);
    std::string mhz_text(mhz, std::min<std::size_t>(std::strlen(mhz), 7));
    if (n % 97 == 0) mhz_text = n % 2 ? "" : "7.O74";
    const char* mode = modes[pick(static_cast<int>(std::size(modes)))];
    // Confirmations few, so that an entity's confirmed bands are not all of them.
    const char mark[] = {pick(400) == 0 ? "YLy"[pick(3)] : "ENQ e"[pick(5)], '\0'};
    const char* call = calls[pick(4)];
    log.push_back(Contact(call, "FN31", mhz_text.c_str(), mode, mark));

    std::size_t slot = kNoBand;
    if (const auto value = FrequencyMhz(mhz_text))
      for (std::size_t b = 0; b < bands.size() && slot == kNoBand; ++b)
        if (bands[b].lowest_mhz <= *value && *value <= bands[b].highest_mhz) slot = b;
    // A mode that fills its four bytes may be a longer one cut.
    const auto adif = std::string_view(mode).empty() ? std::nullopt : ModeFor(mode, std::strlen(mode) == 4);
    const std::size_t column =
        adif ? static_cast<std::size_t>(GroupOfAdifMode(adif->mode)) : kModeGroups.size();
    ++by_band_and_group[slot][column];
    waiting[slot] += WaitsForConfirmation(mark[0], marks) ? 1 : 0;
    ++by_mode[adif ? std::string(adif->mode) : "?"];
    const std::size_t entity = countries.entity(countries.Lookup(call)->entity).counts_as;
    const bool confirmed = ConfirmsForAwards(mark[0], marks);
    entity_bands[entity].worked |= std::uint64_t{1} << slot;
    if (confirmed) entity_bands[entity].confirmed |= std::uint64_t{1} << slot;
    if (adif) groups_worked[entity] |= static_cast<std::uint8_t>(1u << column);
    if (adif && confirmed) groups_confirmed[entity] |= static_cast<std::uint8_t>(1u << column);
  }
  const AwardTally tally = TallyAwards(log, countries, marks);
  EXPECT_EQ(tally.contacts, 200'000);
  EXPECT_EQ(tally.by_band_and_group, by_band_and_group);
  EXPECT_EQ(tally.waiting, waiting);
  const std::map<std::string, long long> counted_by_mode(tally.by_mode.begin(), tally.by_mode.end());
  EXPECT_EQ(counted_by_mode, by_mode);
  EXPECT_EQ(counted_by_mode.size(), tally.by_mode.size());
  for (std::size_t e = 0; e < entity_bands.size(); ++e) {
    EXPECT_EQ(tally.entities[e].bands.worked, entity_bands[e].worked) << e;
    EXPECT_EQ(tally.entities[e].bands.confirmed, entity_bands[e].confirmed) << e;
    EXPECT_EQ(tally.entities[e].groups_worked, groups_worked[e]) << e;
    EXPECT_EQ(tally.entities[e].groups_confirmed, groups_confirmed[e]) << e;
  }
}

// Where a thread cannot be had for every part (a user's process limit reached), the parts left are
// counted on the thread there is, and the count ends with the same tally: in a child process of an
// unprivileged user allowed one thread more, stopped by an alarm should the count never end.
TEST(AwardTally, APassWithTooFewThreadsToBeHadCountsTheRestOnItsOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become a user whose process limit binds";
  if (CoresToRunOn() < 3) GTEST_SKIP() << "the pass makes a thread a part only on three cores or more";
  std::vector<ContactRecord> log;
  for (int n = 0; n < 300'000; ++n)
    log.push_back(Contact(n % 3 ? "W1AW" : "DL1ABC", "FN31", n % 2 ? "14.074" : "7.074", "FT8", "N"));
  const AwardTally alone = TallyAwards(log, FixtureCountries(), MarkLetters{});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit two{2, 2};  // this process and one thread
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
        ::setrlimit(RLIMIT_NPROC, &two) != 0)
      ::_exit(3);
    ::alarm(20);
    try {
      const AwardTally tally = TallyAwards(log, FixtureCountries(), MarkLetters{});
      ::_exit(tally.contacts == alone.contacts && tally.by_band_and_group == alone.by_band_and_group &&
                      tally.entities[0].contacts == alone.entities[0].contacts
                  ? 0
                  : 4);
    } catch (...) {
      ::_exit(5);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(AwardTally, ALargeLogFileCountedInPartsAddsUpInRecordOrder) {
  const testing::TempDir dir;
  const long long records = 300'000;
  std::vector<ContactRecord> log;
  log.reserve(records);
  for (long long n = 1; n <= records; ++n) {
    const bool odd = n % 1000 == 0;
    log.push_back(Contact(n % 2 ? "W1AW" : "DL1ABC", n == records - 3 ? "JO62" : "FN31", odd ? "" : "14.074",
                          n > records / 2 ? "CW" : "FT8", n == 7 ? "Y" : "N", "03-05-1994",
                          n == records - 1 ? "23:59:59" : "12:00:00"));
  }
  std::string bytes(reinterpret_cast<const char*>(log.data()), log.size() * sizeof(ContactRecord));
  testing::WriteFileBytes(dir / "record.dat", bytes + "W1AW");
  const LogTally read = TallyLogFile((dir / "record.dat").string(), FixtureCountries(), MarkLetters{});
  EXPECT_EQ(read.stray_bytes, 4u);
  const AwardTally& tally = read.tally;
  EXPECT_EQ(tally.contacts, records);
  ASSERT_EQ(tally.uncounted.size(), static_cast<std::size_t>(records / 1000));
  for (std::size_t i = 0; i < tally.uncounted.size(); ++i)
    ASSERT_EQ(tally.uncounted[i].record, static_cast<long long>(i + 1) * 1000);
  EXPECT_EQ(tally.by_mode,
            (std::vector<std::pair<std::string, long long>>{{"FT8", records / 2}, {"CW", records / 2}}));
  EXPECT_EQ(Rows(DxccRows(tally))[0], "All bands and modes 2/1");
  EXPECT_EQ(tally.by_band_and_group[kNoBand][static_cast<std::size_t>(ModeGroup::Cw)], records / 2000);
  ASSERT_TRUE(tally.last.has_value());
  EXPECT_EQ(tally.last->time, (TimeOfDay{23, 59, 59}));
  EXPECT_EQ(tally.squares[ReadStoredGrid("JO62").square.index].worked, std::uint64_t{1} << 8);  // 20m

  try {
    TallyLogFile((dir / "missing.dat").string(), FixtureCountries(), MarkLetters{});
    ADD_FAILURE() << "read";
  } catch (const FatalError& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot read the log " + (dir / "missing.dat").string() + ": No such file or directory");
  }
}

}  // namespace
}  // namespace duv

namespace duv {
namespace {

// The heading gives the log's span in UTC: a log kept in local time is moved, one kept in UTC not.
TEST(AwardTables, TheHeadingsSpanIsInUtc) {
  // New York's rule; the test main set TZ=UTC for the process, and it is put back after.
  const testing::ScopedEnv zone("TZ", "EST5EDT,M3.2.0,M11.1.0");
  const std::vector<ContactRecord> log = {
      Contact("W1AW", "FN31", "14.0", "CW", "Y", "03-05-1994", "23:30:00"),
      Contact("W1AW", "FN31", "14.0", "CW", "Y", "07-04-2021", "01:00:00"),
      Contact("W1AW", "FN31", "14.0", "CW", "Y", "someday", "01:00:00")};
  const AwardTally tally = TallyAwards(log, FixtureCountries(), MarkLetters{});
  EXPECT_EQ(HeadingLine(tally, {"my.dat", Zone::Local}),
            "AWARDS: my.dat, 3 contacts, 1994-03-06 to 2021-07-04 UTC");
  EXPECT_EQ(HeadingLine(tally, {"my.dat", Zone::Utc}),
            "AWARDS: my.dat, 3 contacts, 1994-03-05 to 2021-07-04 UTC");
}

}  // namespace
}  // namespace duv
