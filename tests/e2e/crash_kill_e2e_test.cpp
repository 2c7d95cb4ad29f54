// The log through crashes, on the real program: killed outright at random moments while contacts
// are typed in as fast as the form takes them. Two hundred contacts take some minutes: this is the
// one test labelled slow.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "crash_contacts.h"
#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Contact i (from 1) of the crash run: every one different, in lower case, some cut to their fields.
Contact NumberedContact(int i) {
  char grid[32], date[32], time[32];
  std::snprintf(grid, sizeof grid, "fn%02dab", i % 100);
  std::snprintf(date, sizeof date, "%02d-%02d-1994", 1 + i % 12, 1 + i % 28);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", 10 + i / 60, i % 60, i * 7 % 60);
  static const char* const kMhz[] = {"14.074", "7.074", "144.174", "3.573"};
  static const char* const kModes[] = {"ft8", "cw", "ssb", "rtty", "psk31"};
  std::string callsign = "dl" + std::to_string(i) + (i % 10 == 0 ? "longcall" : "xq");
  return MakeContact(callsign, grid, date, time, kMhz[i % 4], kModes[i % 5], i % 3 == 0 ? "" : "y");
}

// The keys that take the main menu through the form to the saved contact, typed in one burst.
std::string KeysFor(const Contact& c) {
  std::string keys = "11";
  for (const std::string& answer : c.answers) keys += answer + "\r";
  return keys;
}

// The number of the "Saving Data....(RECORD # n )" notice on the screen, or 0.
int NoticeOn(const std::string& screen) {
  static const std::regex kNotice(R"(Saving Data\.\.\.\.\(RECORD # (\d+) \))");
  std::smatch m;
  if (!std::regex_search(screen, m, kNotice)) return 0;
  return std::stoi(m[1]);
}

// ---------------------------------------------------------------------------------------------
// SIGKILL while contacts are entered.

constexpr int kContacts = 200;
constexpr unsigned kDefaultSeed = 1994;

// How one run of the program ends: killed once the notice of contact `at_notice` shows, or after
// `after` from its first keys; a run whose notice lies beyond the last contact is not killed.
struct KillPlan {
  int at_notice = 0;
  std::chrono::milliseconds after{0};
};

KillPlan DrawPlan(std::mt19937& rng, int stored) {
  KillPlan plan;
  if (std::uniform_int_distribution<int>(0, 1)(rng) == 0)
    plan.at_notice = stored + std::uniform_int_distribution<int>(1, 10)(rng);
  else
    plan.after = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 10000)(rng));
  return plan;
}

unsigned Seed() {
  if (const char* text = std::getenv("DUV_CRASH_SEED"))
    return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  return kDefaultSeed;
}

TEST(SigKill, EveryContactWhoseNoticeShowedSurvivesAndAllTwoHundredEndInOrder) {
  const unsigned seed = Seed();
  std::cout << "SIGKILL seed " << seed << " (DUV_CRASH_SEED=" << seed << " repeats this run)" << std::endl;
  RecordProperty("seed", static_cast<int>(seed));
  std::mt19937 rng(seed);

  std::vector<Contact> contacts{Contact{}};
  std::string all;
  for (int i = 1; i <= kContacts; ++i) {
    contacts.push_back(NumberedContact(i));
    all += contacts.back().record;
  }

  TempDir dir;
  const fs::path log = dir.path() / "record.dat";
  int stored = 0;  // whole contacts in the log, checked
  int kills = 0;
  const auto began = Clock::now();
  while (stored < kContacts) {
    ASSERT_LT(Clock::now() - began, 800s) << "the run takes far too long; " << stored << " contacts stored";
    auto tm = Start(dir.path());
    ASSERT_TRUE(MenuShows(*tm, stored)) << "run " << kills + 1 << "\n" << tm->Screen();
    const KillPlan plan = DrawPlan(rng, stored);

    int typed = stored;    // contacts whose keys were sent in this run
    int seen = stored;     // the highest notice seen in this run
    int handled = stored;  // the last contact seen saved, by its notice or by the menu's count
    auto TypeNext = [&] { tm->SendKeys(KeysFor(contacts[++typed])); };
    TypeNext();
    const auto started = Clock::now();
    auto progressed = started;
    bool kill = false;
    for (;;) {
      const std::string screen = tm->Screen();
      ASSERT_FALSE(tm->ExitStatus()) << "the program ended by itself\n" << screen;
      const int notice = NoticeOn(screen);
      seen = std::max(seen, notice);
      // Contacts are typed one ahead: the next one's keys go while the notice of the last shows.
      // The menu counting the last one stands in for a notice the poll did not catch.
      const int saved = notice > 0 ? notice : MenuCount(screen) == typed ? typed : 0;
      if (saved > handled) {
        ASSERT_EQ(saved, typed) << screen;
        handled = saved;
        progressed = Clock::now();
        if (saved == plan.at_notice) {
          kill = true;
        } else if (typed < kContacts) {
          TypeNext();
        } else {
          break;
        }
      }
      if (plan.at_notice == 0 && Clock::now() - started >= plan.after) kill = true;
      if (kill) break;
      ASSERT_LT(Clock::now() - progressed, 30s) << "no contact saved for 30 s, contact " << typed << "\n"
                                                << screen;
      std::this_thread::sleep_for(10ms);
    }
    if (!kill) {
      ASSERT_TRUE(MenuShows(*tm, kContacts, 20s)) << tm->Screen();
      stored = kContacts;
      break;
    }

    ASSERT_TRUE(tm->Kill(SIGKILL));
    ++kills;
    ASSERT_EQ(tm->WaitForExit(), 128 + SIGKILL) << tm->Screen();
    // Whatever the terminal was left showing was shown to the operator too.
    const std::string last = tm->Screen();
    seen = std::max(seen, NoticeOn(last));
    const std::string bytes = ReadFileBytes(log);
    std::cout << "kill " << kills
              << (plan.at_notice ? " at notice " + std::to_string(plan.at_notice)
                                 : " after " + std::to_string(plan.after.count()) + " ms")
              << ": typed " << typed << ", notices to " << seen << ", log " << bytes.size() << " bytes"
              << std::endl;
    ASSERT_EQ(bytes.size() % kRecordBytes, 0u) << "a part record after kill " << kills;
    const int records = static_cast<int>(bytes.size() / kRecordBytes);
    ASSERT_GE(records, seen) << "contact " << seen << " was announced as saved and is not in the log\n"
                             << last;
    ASSERT_LE(records, typed);
    ASSERT_EQ(bytes, all.substr(0, bytes.size())) << "after kill " << kills;
    stored = records;
  }

  EXPECT_EQ(ReadFileBytes(log), all);
  auto again = Start(dir.path());
  EXPECT_TRUE(MenuShows(*again, kContacts)) << again->Screen();
  std::cout << kContacts << " contacts through " << kills << " kills in "
            << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began).count() << " s"
            << std::endl;
  EXPECT_GE(kills, 10) << "the seed gave too few kills to mean much";
}

}  // namespace
}  // namespace duv::e2e
