#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/ZRMessages.h"
#include "support/ZRString.h"
#include "support/ZRStringUtil.h"
#include "support/ZRStringTemplates.h"

namespace platform_library_texts_test {

using namespace korvel::host;

// Every text id the library loads itself: labels, markers, progress texts,
// the messages and questions it hands to the user and the formats it fills.
// An embedding program without texts of its own must find each of them.
const unsigned kLoadedIds[] = {
    1092,  1210,  1211,  1212,  1213,  1214,  1215,  1216,  1217,  1218,  1342,  1343,  1345,  1346,  1978,  1979,
    2251,  2252,  2389,  2390,  2391,  2392,  2393,  2394,  2395,  2416,  2417,  2455,  2526,  2751,  2913,  2914,
    2915,  2917,  2918,  2919,  3538,  4413,  4683,  4684,  4685,  4686,  4687,  4688,  4689,  4690,  5935,  6704,
    7135,  7380,  7525,  7526,  7585,  7637,  7643,  7745,  7804,  7814,  8182,  8318,  8344,  8345,  8346,  8347,
    8348,  8349,  8358,  8528,  8530,  8531,  8712,  10020, 10021, 10106, 10944, 11344, 11345, 12642, 12643, 13456,
    13493, 13952, 13972, 13973, 13974, 14525, 15813, 16451, 16458, 16469, 16538, 16569, 16570, 16572, 16636, 16638,
    16639, 16640, 16641, 16642, 16720, 16827, 16828, 16829, 16876, 16877, 16878, 16879, 16973, 17221, 17312, 17522,
    17730, 17732, 17867, 18097, 18098, 18099, 18100, 18101, 18110, 18562, 18563, 18586, 18702, 18703, 18705, 18796,
    18864, 18874, 18876, 19537, 19633, 19634, 19706, 19707, 20045, 20273, 20279, 20359, 20406, 20982, 20984, 21245,
    21436, 21632, 21814, 21817, 21867, 21870, 21974, 22132, 22283, 22396, 22488, 22491, 23057, 23410, 23805,
};

TEST(LibraryTexts, EveryLoadedIdHasATextWithoutTheHost) {
  ClearResourceStrings();
  std::vector<unsigned> missing;
  std::string text;
  for (unsigned id : kLoadedIds)
    if (!FindResourceString(id, text) || text.empty()) missing.push_back(id);
  EXPECT_EQ(missing, std::vector<unsigned>{});
}

// Every text id the report sources and evaluations load for the words of
// their rows and values (month names, fixed rows, quantity texts, the names
// of the calculation modes, the subcontractor reports' answers): a program
// that walks a report source without texts of its own prints them all.
const unsigned kReportIds[] = {
    2017, 2018, 2019, 2020, 2021, 2022, 2023, 2024, 2025, 2026, 2027, 2028,
    2626, 2729, 2827, 2828, 3028, 3029, 3030, 3031, 3032, 3033, 3368, 3369,
    3642, 4026, 4034, 4567, 4732, 4801, 4907, 4908, 4921, 5019, 5395, 5404,
    5405, 5407, 5408, 7344, 7431, 7828, 7829, 7887, 8310, 8312, 8313, 8314,
    8315, 8316, 10441, 12470, 12471, 13471, 13472, 13473, 13755, 13756, 14138, 14139,
    14461, 15151, 15510, 16946, 18508, 21350, 21562, 21563, 21564, 21565, 21618, 22312,
    22313, 22314, 22315, 22316, 22317, 22318, 22352, 23055, 23525, 23526, 23527, 23528,
    23676, 23677, 23678, 23679, 23681, 23682, 23685, 23724, 23832, 24650,
};

TEST(LibraryTexts, EveryReportTextIsTheLibrarysOwn) {
  ClearResourceStrings();
  std::vector<unsigned> missing;
  std::string text;
  for (unsigned id : kReportIds)
    if (!FindResourceString(id, text) || text.empty()) missing.push_back(id);
  EXPECT_EQ(missing, std::vector<unsigned>{});
  // The calculation modes by name, as the calc-modes source reads them.
  EXPECT_EQ(std::string(LoadResourceString(21562)), "Kalkulation");
}

// A message's text shows every insert the code hands over.
TEST(LibraryTexts, MessagesShowEveryInsert) {
  ClearResourceStrings();
  struct Case {
    unsigned id;
    int inserts;
  };
  const Case cases[] = {{7380, 3}, {14525, 1}, {16469, 1}, {22491, 6}, {23805, 1}};
  for (const Case &c : cases) {
    ZRErrorMessage message(3, 4, c.id);
    for (int i = 1; i <= c.inserts; ++i) message.AddInsert(ZRString("<" + std::to_string(i) + ">"));
    const std::string text = message.GetText();
    EXPECT_EQ(text.find("Meldung"), std::string::npos) << c.id;
    for (int i = 1; i <= c.inserts; ++i)
      EXPECT_NE(text.find("<" + std::to_string(i) + ">"), std::string::npos) << c.id << ": " << text;
    EXPECT_EQ(text.find('%'), std::string::npos) << c.id << ": " << text;
  }
}

// The formats the library fills take its arguments in order and keep no
// conversion unfilled.
TEST(LibraryTexts, FormatsTakeTheirArguments) {
  ClearResourceStrings();
  ZRString oz;
  oz.FormatResource(256, 13456, "01.02", 7, 9);
  EXPECT_NE(oz.find("01.02"), std::string::npos) << oz;
  ASSERT_NE(oz.find('9'), std::string::npos) << oz;
  EXPECT_LT(oz.find('7'), oz.find('9')) << oz;
  EXPECT_EQ(oz.find('%'), std::string::npos) << oz;

  ZRString transfer;
  transfer.FormatResource(0, 18562, "LV-A", "1.000,00", "EUR", "10,00 EUR", "900,00", "EUR");
  for (const char *part : {"LV-A", "1.000,00", "10,00 EUR", "900,00"})
    EXPECT_NE(transfer.find(part), std::string::npos) << transfer;
  EXPECT_EQ(transfer.find('%'), std::string::npos) << transfer;

  for (unsigned id : {18563u, 19706u}) {
    ZRString one;
    one.FormatResource(256, id, "X-7");
    EXPECT_NE(one.find("X-7"), std::string::npos) << id << ": " << one;
    EXPECT_EQ(one.find('%'), std::string::npos) << id << ": " << one;
  }
}

}  // namespace platform_library_texts_test
