// Packed dates and timestamps give back exactly the value put in: empty,
// valid, a valid date with an empty time, an empty date with a valid time,
// the first representable moment and the end of a day.

#include "support/ZRPackedDate.h"

#include <gtest/gtest.h>

#include <vector>

namespace support_packed_date_test {

namespace {

void ExpectSameTimestamp(const ZRTimestamp& got, const ZRTimestamp& want) {
  EXPECT_EQ(got.Date().GetDbValue(), want.Date().GetDbValue());
  EXPECT_EQ(got.Time().GetDbValue(), want.Time().GetDbValue());
  EXPECT_EQ(got.Date().IsValid(), want.Date().IsValid());
  EXPECT_EQ(got.Time().IsValid(), want.Time().IsValid());
  EXPECT_EQ(got.IsValid(), want.IsValid());
  EXPECT_EQ(got.GetDbValue(), want.GetDbValue());
  EXPECT_EQ(got.Format(), want.Format());
}

}  // namespace

TEST(ZRPackedTimestamp, GivesBackEveryKindOfValue) {
  const std::vector<ZRTimestamp> cases = {
      ZRTimestamp(),
      ZRTimestamp(ZRTimestamp::SPECIAL_MIN),
      ZRTimestamp(ZRDate(2026, 12, 15), ZRTime(7, 41, 5, 99)),
      ZRTimestamp(ZRDate(2026, 2, 28)),                        // the empty time
      ZRTimestamp(ZRDate(), ZRTime(12, 0, 0, 0)),              // the empty date
      ZRTimestamp(ZRDate(2024, 2, 29), ZRTime(24, 0, 0, 0)),   // the end of a day
      ZRTimestamp(ZRDate(2999, 12, 31), ZRTime(ZRTime::SPECIAL_MIDNIGHT)),
  };
  for (const ZRTimestamp& stamp : cases) {
    SCOPED_TRACE(stamp.Format());
    const ZRPackedTimestamp packed(stamp);
    EXPECT_EQ(packed.IsValid(), stamp.IsValid());
    ExpectSameTimestamp(packed.Get(), stamp);
    ZRPackedTimestamp assigned;
    assigned = stamp;
    const ZRTimestamp back = assigned;
    ExpectSameTimestamp(back, stamp);
  }
  const ZRPackedTimestamp none;
  EXPECT_FALSE(none.IsValid());
  ExpectSameTimestamp(none.Get(), ZRTimestamp());
}

TEST(ZRPackedDate, GivesBackEmptyAndValidDates) {
  for (const ZRDate& date : {ZRDate(), ZRDate(1001, 1, 1), ZRDate(2026, 12, 15), ZRDate(2999, 12, 31)}) {
    SCOPED_TRACE(date.Format());
    const ZRPackedDate packed(date);
    EXPECT_EQ(packed.IsValid(), date.IsValid());
    const ZRDate back = packed;
    EXPECT_EQ(back.GetDbValue(), date.GetDbValue());
    EXPECT_EQ(back.IsValid(), date.IsValid());
    EXPECT_EQ(back.Format(), date.Format());
  }
  EXPECT_FALSE(ZRPackedDate().IsValid());
  EXPECT_EQ(ZRPackedDate().Get().GetDbValue(), ZRDate().GetDbValue());
}

}  // namespace support_packed_date_test
