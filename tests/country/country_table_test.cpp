// The country file's rules on a small file made for each, and the callsigns operators meet on the
// file Debian ships.
#include "country/country_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/fatal_error.h"
#include "country/country_files.h"
#include "support/scratch_dir.h"

namespace duv {
namespace {

// Longitudes are west-positive in the file; one entity off the DXCC list; overrides of every kind.
constexpr std::string_view kDat =
    "Alphaland:                05:  08:  NA:   37.60:    91.87:     5.0:  K:\n"
    "    K,N,W,K0(4)[7],=N1MM/MM(7),=W9XYZ<10.5/-20.25>{SA};\n"
    "Betaland:                 14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    "    DL,DA0{AS},\n"
    "    =DL0BETA;\n"
    "Betaland Isle:            15:  28:  EU:   37.50:   -14.00:    -1.0:  *DL9:\n"
    "    DL9;\n"
    "Gammaland:                08:  11:  NA:   20.00:    75.00:     5.0:  KG4:\n"
    "    KG4,=KG4ABC;\n";
constexpr std::string_view kCsv =
    "K,Alphaland,291,NA,5,8,37.60,-91.87,-5.0,K N W;\n"
    "DL,Betaland,230,EU,14,28,51.00,10.00,-1.0,DL;\n"
    "*DL9,Betaland Isle,230,EU,15,28,37.50,14.00,-1.0,DL9;\n"
    "KG4,Gammaland,105,NA,8,11,20.00,-75.00,-5.0,KG4;\n";

struct Expected {
  std::string_view call;
  std::string_view entity;  // empty: no entity
  int cq = 0, itu = 0;
  std::string_view continent = "";
};

TEST(CountryTable, FollowsTheFilesRules) {
  const CountryTable table = CountryTable::Parse(kDat, kCsv);
  const Expected cases[] = {
      {"W1AW", "Alphaland", 5, 8, "NA"},
      {"k0abc", "Alphaland", 4, 7, "NA"},    // a prefix's own zones, in any case
      {"N1MM/MM", "Alphaland", 7, 8, "NA"},  // an exact call beats the /MM rule
      {"N2MM/MM", ""},                       // at sea: no entity
      {"N2MM/AM", ""},                       // in the air: no entity
      {"W9XYZ", "Alphaland", 5, 8, "SA"},    // continent override
      {"DL1ABC", "Betaland", 14, 28, "EU"},
      {"DA0XX", "Betaland", 14, 28, "AS"},
      {"DL0BETA", "Betaland", 14, 28, "EU"},
      {"DL9AA", "Betaland Isle", 15, 28, "EU"},  // the longest prefix wins
      {"KG4AB", "Gammaland", 8, 11, "NA"},       // two-by-two
      {"KG4ABC", "Gammaland", 8, 11, "NA"},      // a longer call, but listed exactly
      {"KG4ABD", "Alphaland", 5, 8, "NA"},       // a longer call: the United States' K
      {"KG4A", "Alphaland", 5, 8, "NA"},
      {"DL/W1AW", "Betaland", 14, 28, "EU"},        // PREFIX/CALL
      {"W1AW/DL9", "Betaland Isle", 15, 28, "EU"},  // CALL/PREFIX
      {"DL1ABC/P", "Betaland", 14, 28, "EU"},
      {"DL1ABC/QRP", "Betaland", 14, 28, "EU"},
      {"W1AW/R", "Alphaland", 5, 8, "NA"},  // a rover, not a prefix
      {"W1AW/4", "Alphaland", 5, 8, "NA"},  // a call area
      {"DL1ABC/M/P", "Betaland", 14, 28, "EU"},
      {"  W1AW  ", "Alphaland", 5, 8, "NA"},
      {"", ""},
      {"1ABC", ""},
      {"Q1ABC", ""},
      {"W1AW/", "Alphaland", 5, 8, "NA"},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(std::string(c.call));
    const auto where = table.Lookup(c.call);
    if (c.entity.empty()) {
      EXPECT_FALSE(where.has_value()) << table.entity(where->entity).name;
      continue;
    }
    ASSERT_TRUE(where.has_value());
    EXPECT_EQ(table.entity(where->entity).name, c.entity);
    EXPECT_EQ(where->cq_zone, c.cq);
    EXPECT_EQ(where->itu_zone, c.itu);
    EXPECT_EQ(where->Continent(), c.continent);
  }
}

TEST(CountryTable, KeepsPositionsEastPositiveAndCountsStarredEntitiesAsTheirDxccEntity) {
  const CountryTable table = CountryTable::Parse(kDat, kCsv);
  const auto w9 = table.Lookup("W9XYZ");
  ASSERT_TRUE(w9);
  EXPECT_DOUBLE_EQ(w9->latitude, 10.5);
  EXPECT_DOUBLE_EQ(w9->longitude, 20.25);
  const auto w1 = table.Lookup("W1AW");
  EXPECT_DOUBLE_EQ(w1->longitude, -91.87);

  const auto isle = table.Lookup("DL9AA");
  ASSERT_TRUE(isle);
  const CountryEntity& own = table.entity(isle->entity);
  EXPECT_FALSE(own.on_dxcc_list);
  EXPECT_EQ(own.prefix, "DL9");
  EXPECT_EQ(table.DxccEntity(*isle).name, "Betaland");
  EXPECT_EQ(table.DxccEntity(*isle).dxcc, 230);
  EXPECT_EQ(table.DxccEntity(*table.Lookup("KG4AB")).dxcc, 105);
}

TEST(CountryTable, NamesTheLineItCannotRead) {
  const struct {
    std::string_view dat, csv, message;
  } cases[] = {
      {"Alphaland: 5: 8: NA: 1: 2: 3: K:\n  K;\nBroken: 99: 8: NA: 1: 2: 3: B:\n  B;\n", kCsv,
       "cty.dat line 3: the CQ zone"},
      {"Alphaland: 5: 8: XX: 1: 2: 3: K:\n  K;\n", kCsv, "cty.dat line 1: 'XX' is not a continent"},
      {"Alphaland: 5: 8: NA: 1: 2: 3: K:\n  K,\n  W(5;\n", kCsv, "cty.dat line 3: '(5' is not a zone"},
      {"Alphaland: 5: 8: NA: 1: 2: 3: K:\n  K,W\n", kCsv, "not ended by ';'"},
      {"Alphaland: 5: 8: NA: 1: 2\n", kCsv, "cty.dat line 1: an entity's line needs 8 fields"},
      {"Alphaland: 5: 8: NA: 1: 2: 3: K:\n  K-1;\n", kCsv, "'K-1' is not a prefix or a call"},
      {"\n\n", kCsv, "cty.dat holds no entity"},
      {kDat, "K,Alphaland,291,NA\nDL,Betaland,x,EU,14\n", "cty.csv line 2: the third field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.message));
    try {
      CountryTable::Parse(c.dat, c.csv);
      ADD_FAILURE() << "read without a complaint";
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The traps other loggers have met, on the country file the hamradio-files package installs.
TEST(CountryTable, PlacesKnownCallsOnThePackagedFile) {
  const CountryTable table = LoadCountryTable(CountryFolders{});
  const struct {
    std::string_view call, entity;
    int dxcc;
  } cases[] = {
      {"W1AW", "United States of America", 291},
      {"KG4AB", "Guantanamo Bay", 105},
      {"KG4ABC", "United States of America", 291},
      {"KG4AC", "Guantanamo Bay", 105},
      {"W1AW/KG4", "Guantanamo Bay", 105},  // an exact entry beats the prefix form
      {"K1ABC/R", "United States of America", 291},
      {"UA1ABC/R", "European Russia", 54},
      {"UA9ABC", "Asiatic Russia", 15},
      {"DL1ABC", "Fed. Rep. of Germany", 230},
      {"PA/DL1ABC", "Netherlands", 263},
      {"DL1ABC/PA", "Netherlands", 263},
      {"DL1ABC/P", "Fed. Rep. of Germany", 230},
      {"W1AW/4", "United States of America", 291},
      {"KH6/W1AW", "Hawaii", 110},
      {"KH6ABC", "Hawaii", 110},
      {"IT9ABC", "Italy", 248},  // Sicily counts as Italy for DXCC
      {"3D2AG/P", "Rotuma Island", 460},
      {"3D2ABC", "Fiji", 176},
      {"VP2EXX", "Anguilla", 12},
      {"G4ABC", "England", 223},
      {"GM4ABC", "Scotland", 279},
      {"VK9XX", "Christmas Island", 35},
      {"JA1ABC", "Japan", 339},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call));
    const auto where = table.Lookup(c.call);
    ASSERT_TRUE(where.has_value());
    EXPECT_EQ(table.DxccEntity(*where).name, c.entity);
    EXPECT_EQ(table.DxccEntity(*where).dxcc, c.dxcc);
  }
  EXPECT_FALSE(table.Lookup("DL1ABC/MM"));
}

}  // namespace
}  // namespace duv

namespace duv {
namespace {

// The quick answer for a call is given only where Lookup would answer the same: checked on every
// two-character start with endings of each shape, on the packaged file and the small one.
TEST(CountryTable, AStartAnswersOnlyWhatTheWholeCallWouldGive) {
  const CountryTable packaged = LoadCountryTable(CountryFolders{});
  const CountryTable small = CountryTable::Parse(kDat, kCsv);
  const char* symbols = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const char* endings[] = {"",  "1",  "1A",  "1AB",   "4AB", "4ABC", "9XYZ",
                           "0", "2F", "A1B", "AA1AA", "MM",  "ABC"};
  int answered = 0;
  for (const CountryTable* table : {&packaged, &small}) {
    // The starts each entity's calls may have, asked once per entity met.
    std::map<std::uint32_t, std::vector<char>> may_be;
    const auto may_begin = [&](std::uint32_t entity, const std::string& call) {
      auto [at, fresh] = may_be.try_emplace(entity);
      if (fresh) {
        std::vector<char> wanted(table->entities().size(), 0);
        wanted[entity] = 1;
        at->second = table->StartsThatMayBe(wanted);
      }
      return at->second[static_cast<std::size_t>(CountryTable::StartIndex(
                 CountryTable::CallCharacter(call[0]), CountryTable::CallCharacter(call[1])))] != 0;
    };
    for (const char* a = symbols; *a != '\0'; ++a) {
      for (const char* b = symbols; *b != '\0'; ++b) {
        bool answers = false;
        for (const char* ending : endings) {
          const std::string call = std::string{*a, *b} + ending;
          if (const auto where = table->Lookup(call)) {
            EXPECT_TRUE(may_begin(where->entity, call)) << call;
          }
          const std::int32_t quick = table->QuickEntity(call);
          if (quick == CountryTable::kAskLookup) continue;
          answers = true;
          SCOPED_TRACE(call);
          const auto where = table->Lookup(call);
          EXPECT_EQ(where ? static_cast<std::int32_t>(where->entity) : CountryTable::kNoEntity, quick);
        }
        answered += answers ? 1 : 0;
      }
    }
  }
  EXPECT_GT(answered, 1000);  // most starts need no lookup, or the scan gains nothing
  // Every exact call of the file (those with a slash are always looked up): its start answers for
  // it only with its own entity.
  const std::string dat = testing::ReadFileBytes(std::string(kPackagedCountryFolder) + "/cty.dat");
  int exact_calls = 0;
  for (std::size_t at = dat.find('='); at != std::string::npos; at = dat.find('=', at + 1)) {
    std::size_t end = at + 1;
    while (end < dat.size() &&
           ((dat[end] >= 'A' && dat[end] <= 'Z') || (dat[end] >= '0' && dat[end] <= '9') || dat[end] == '/'))
      ++end;
    const std::string call = dat.substr(at + 1, end - at - 1);
    if (call.size() < 2 || call.find('/') != std::string::npos) continue;
    ++exact_calls;
    const std::int32_t start = packaged.QuickEntity(call);
    if (start == CountryTable::kAskLookup) continue;
    const auto where = packaged.Lookup(call);
    ASSERT_TRUE(where.has_value()) << call;
    EXPECT_EQ(static_cast<std::int32_t>(where->entity), start) << call;
  }
  // And every exact call's entity is one its start may be of.
  for (std::size_t at = dat.find('='); at != std::string::npos; at = dat.find('=', at + 1)) {
    std::size_t end = at + 1;
    while (end < dat.size() && ((dat[end] >= 'A' && dat[end] <= 'Z') || (dat[end] >= '0' && dat[end] <= '9')))
      ++end;
    const std::string call = dat.substr(at + 1, end - at - 1);
    if (call.size() < 2 || (end < dat.size() && dat[end] == '/')) continue;
    const auto where = packaged.Lookup(call);
    ASSERT_TRUE(where.has_value()) << call;
    std::vector<char> wanted(packaged.entities().size(), 0);
    wanted[where->entity] = 1;
    EXPECT_NE(packaged.StartsThatMayBe(wanted)[static_cast<std::size_t>(CountryTable::StartIndex(
                  CountryTable::CallCharacter(call[0]), CountryTable::CallCharacter(call[1])))],
              0)
        << call;
  }
  EXPECT_GT(exact_calls, 10000);
  EXPECT_EQ(packaged.QuickEntity("KG4AB"), CountryTable::kAskLookup);  // Guantanamo Bay, by its length
  EXPECT_EQ(packaged.QuickEntity("KG4ABC"), CountryTable::kAskLookup);
  EXPECT_EQ(packaged.QuickEntity("K/W1AW"), CountryTable::kAskLookup);
  EXPECT_EQ(packaged.QuickEntity("K"), CountryTable::kAskLookup);
}

}  // namespace
}  // namespace duv

namespace duv {
namespace {

// Past two characters: every prefix and exact call the packaged file lists, each followed by
// endings of every shape and by each character, answered as Lookup answers wherever the quick
// answer gives one, and answered for nearly all of them (KG4's, by their length, are left).
TEST(CountryTable, TheQuickAnswerAgreesWithLookupOnEveryListedStart) {
  const CountryTable packaged = LoadCountryTable(CountryFolders{});
  const std::string dat = testing::ReadFileBytes(std::string(kPackagedCountryFolder) + "/cty.dat");
  std::vector<std::string> listed;
  for (std::size_t at = dat.find(':'); at < dat.size(); ++at) {
    const char c = dat[at];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/')) continue;
    std::size_t end = at;
    while (end < dat.size() && ((dat[end] >= 'A' && dat[end] <= 'Z') || (dat[end] >= '0' && dat[end] <= '9')))
      ++end;
    // Only an alias: after a comma, a blank or '=' in an entity's list, never a header's name.
    const char before = dat[at - 1];
    if ((before == ',' || before == ' ' || before == '=' || before == '\n') && end > at &&
        (end == dat.size() || dat[end] != ':'))
      listed.push_back(dat.substr(at, end - at));
    at = end;
  }
  ASSERT_GT(listed.size(), 20000u);
  const char* endings[] = {"", "0", "1A", "2AB", "5XYZ", "A", "AB", "Z9"};
  long asked = 0, answered = 0, kg4 = 0, fields_asked = 0;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // Each character after the listed text on a sample, every ending on all.
    std::vector<std::string> calls;
    for (const char* ending : endings) calls.push_back(listed[i] + ending);
    if (i % 16 == 0) {
      for (char c : std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        calls.push_back(listed[i] + c + "1AB");
    }
    for (const std::string& call : calls) {
      if (call.size() <= CountryTable::kFieldWidth) {
        char field[CountryTable::kFieldWidth];
        std::fill(std::begin(field), std::end(field), ' ');
        std::copy(call.begin(), call.end(), field);
        const std::int32_t in_field = packaged.QuickEntityInField(field);
        if (in_field != CountryTable::kAskLookup) {
          const auto where = packaged.Lookup(call);
          ASSERT_EQ(where ? static_cast<std::int32_t>(where->entity) : CountryTable::kNoEntity, in_field)
              << "in a field: " << call;
        }
        fields_asked += in_field == CountryTable::kAskLookup && !call.starts_with("KG4") ? 1 : 0;
      }
      const std::int32_t quick = packaged.QuickEntity(call);
      if (quick == CountryTable::kAskLookup) {
        ++asked;
        kg4 += call.starts_with("KG4") ? 1 : 0;
        continue;
      }
      ++answered;
      const auto where = packaged.Lookup(call);
      ASSERT_EQ(where ? static_cast<std::int32_t>(where->entity) : CountryTable::kNoEntity, quick) << call;
    }
  }
  EXPECT_GT(answered, 20 * (asked - kg4)) << answered << " answered, " << asked << " asked";
  EXPECT_GT(answered, 20 * fields_asked) << fields_asked << " fields asked";
}

// A field as a log may hold it: what Lookup reads differently from the field's bytes (small
// letters, a slash anywhere, a blank before or inside the call, a tab) is left to Lookup or
// answered as Lookup answers; a whole field of ten characters is read.
TEST(CountryTable, TheQuickAnswerInAFieldReadsOnlyWhatLookupReadsAlike) {
  const CountryTable packaged = LoadCountryTable(CountryFolders{});
  const CountryTable small = CountryTable::Parse(kDat, kCsv);
  const char* fields[] = {"DL1ABC    ", "dl1abc    ", "DL1abc    ",  "W1AW/DL9  ", "DL9AA     ",
                          " DL1ABC   ", "DL1 ABC   ", "DL1ABC\t   ", "W9XYZ     ", "KG4AB     ",
                          "KG4ABC    ", "DL0BETA   ", "K0ABC/MM  ",  "KH6ABCDEFG", "VP2MDX    ",
                          "4U1UN     ", "3D2AG/P   ", "          ",  "Q1ABC     ", "K         ",
                          "1A0KM     ", "VK9NS     ", "UA9ABC    ",  "KL7ABC    "};
  int answered = 0;
  for (const CountryTable* table : {&packaged, &small}) {
    for (const std::string text : fields) {
      ASSERT_EQ(text.size(), CountryTable::kFieldWidth);
      char field[CountryTable::kFieldWidth];
      std::copy(text.begin(), text.end(), field);
      const std::int32_t quick = table->QuickEntityInField(field);
      if (quick == CountryTable::kAskLookup) continue;
      ++answered;
      const auto where = table->Lookup(text);
      EXPECT_EQ(where ? static_cast<std::int32_t>(where->entity) : CountryTable::kNoEntity, quick) << text;
    }
  }
  EXPECT_GT(answered, 10);
}

// A file of more entities than a quick answer's step has room for: every call is still placed as
// Lookup places it, the quick answers asking it.
TEST(CountryTable, AFileOfMoreEntitiesThanAQuickStepNamesIsPlacedAsLookupPlacesIt) {
  const auto prefix_of = [](int i) {
    const char* const symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    return std::string("Q") + symbols[i / (36 * 36)] + symbols[i / 36 % 36] + symbols[i % 36];
  };
  const int entities = 17'000;
  std::string dat;
  for (int i = 0; i < entities; ++i)
    dat += "Land " + std::to_string(i) + ": 01: 01: EU: 1.00: 1.00: 0.0: " + prefix_of(i) + ":\n  " +
           prefix_of(i) + ";\n";
  const CountryTable table = CountryTable::Parse(dat, "");
  ASSERT_EQ(table.entities().size(), static_cast<std::size_t>(entities));
  for (int i = 0; i < entities; i += 97) {
    const std::string call = prefix_of(i) + "1AB";
    const auto where = table.Lookup(call);
    ASSERT_TRUE(where.has_value()) << call;
    EXPECT_EQ(where->entity, static_cast<std::uint32_t>(i)) << call;
    char field[CountryTable::kFieldWidth];
    std::fill(std::begin(field), std::end(field), ' ');
    std::copy(call.begin(), call.end(), field);
    for (const std::int32_t quick : {table.QuickEntityInField(field), table.QuickEntity(call)})
      EXPECT_TRUE(quick == CountryTable::kAskLookup || quick == i) << call << " " << quick;
  }
}

}  // namespace
}  // namespace duv
