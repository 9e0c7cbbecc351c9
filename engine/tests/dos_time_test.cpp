// SPDX-License-Identifier: MIT
#include "zor/dos_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "test_platform.h"

namespace zor {
namespace {

// Runs a test in a chosen time zone (POSIX rules, no zone database needed) and puts the
// process's own zone back afterwards. On Windows the C runtime takes only the zone's offsets
// from the rule and the United States' dates for summer time: the dates tested are clear of both.
class DosTimeTest : public ::testing::Test {
protected:
    void UseZone(const char* zone) { testing::SetTimeZone(zone); }
    void SetUp() override {
        if (const char* zone = std::getenv("TZ")) Saved = zone;
        UseZone("UTC0");
    }
    void TearDown() override { testing::SetTimeZone(Saved ? Saved->c_str() : nullptr); }

private:
    std::optional<std::string> Saved;
};

// POSIX counts offsets westwards, so CET-1 is one hour ahead of UTC. Summer time runs from the
// last Sunday in March to the last Sunday in October, ending at 03:00.
constexpr const char* CentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr std::uint32_t FirstStamp = 0x00210000;  // 1980-01-01 00:00:00
constexpr std::uint32_t LastStamp = 0xFF9FBF7D;   // 2107-12-31 23:59:58
constexpr std::time_t Start1980Utc = 315532800;
// Beyond the range of a 32-bit time_t, so this constant needs a 64-bit one.
constexpr std::time_t End2107Utc = 4354819199;  // 23:59:59

// Compares field by field so that a failure names the field and not just two packed numbers.
void ExpectFields(std::uint32_t stamp, const TDosFields& expected) {
    const TDosFields got = UnpackDosDateTime(stamp);
    EXPECT_EQ(got.Year, expected.Year);
    EXPECT_EQ(got.Month, expected.Month);
    EXPECT_EQ(got.Day, expected.Day);
    EXPECT_EQ(got.Hour, expected.Hour);
    EXPECT_EQ(got.Minute, expected.Minute);
    EXPECT_EQ(got.Second, expected.Second);
}

TEST_F(DosTimeTest, PacksEachFieldIntoItsBits) {
    // Years count from 1980, so the first stamp has year 0: month 1 << 21 | day 1 << 16 =
    // 0x00210000.
    EXPECT_EQ(PackDosDateTime({1980, 1, 1, 0, 0, 0}), FirstStamp);
    EXPECT_EQ(PackDosDateTime({2107, 12, 31, 23, 59, 58}), LastStamp);
    // 2001-02-03 04:05:06: year 21, month 2, day 3 / hour 4, minute 5, seconds 3 twos.
    EXPECT_EQ(PackDosDateTime({2001, 2, 3, 4, 5, 6}), (21u << 25 | 2u << 21 | 3u << 16 | 4u << 11 | 5u << 5 | 3u));
    ExpectFields(LastStamp, {2107, 12, 31, 23, 59, 58});
}

TEST_F(DosTimeTest, OddSecondsRoundDown) {
    // Seconds are stored as a count of twos: 59 becomes 29, which unpacks to 58.
    ExpectFields(PackDosDateTime({2020, 6, 15, 12, 30, 59}), {2020, 6, 15, 12, 30, 58});
    ExpectFields(PackDosDateTime({2020, 6, 15, 12, 30, 1}), {2020, 6, 15, 12, 30, 0});
    ExpectFields(DosDateTimeFromTime(Start1980Utc + 1), {1980, 1, 1, 0, 0, 0});
    EXPECT_EQ(TimeFromDosDateTime(DosDateTimeFromTime(Start1980Utc + 3601)), Start1980Utc + 3600);
}

TEST_F(DosTimeTest, YearsOutsideTheStampAreClampedToItsEnds) {
    struct Case {
        TDosFields Fields;
        std::uint32_t Expected;
    };
    const Case cases[] = {
        {{1979, 12, 31, 23, 59, 59}, FirstStamp}, {{1900, 6, 1, 12, 0, 0}, FirstStamp},
        {{1980, 1, 1, 0, 0, 0}, FirstStamp},      {{2107, 12, 31, 23, 59, 59}, LastStamp},
        {{2108, 1, 1, 0, 0, 0}, LastStamp},       {{3000, 1, 1, 0, 0, 0}, LastStamp},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackDosDateTime(c.Fields), c.Expected) << c.Fields.Year;
    }
    EXPECT_EQ(DosDateTimeFromTime(0), FirstStamp);
    EXPECT_EQ(DosDateTimeFromTime(Start1980Utc - 1), FirstStamp);
    EXPECT_EQ(DosDateTimeFromTime(-1000000000), FirstStamp);
    EXPECT_EQ(DosDateTimeFromTime(End2107Utc + 1), LastStamp);
}

TEST_F(DosTimeTest, FirstAndLastMomentsConvertBothWays) {
    EXPECT_EQ(DosDateTimeFromTime(Start1980Utc), FirstStamp);
    EXPECT_EQ(TimeFromDosDateTime(FirstStamp), Start1980Utc);
    EXPECT_EQ(DosDateTimeFromTime(End2107Utc), LastStamp);
    // One second is lost because 23:59:59 is stored as 23:59:58.
    EXPECT_EQ(TimeFromDosDateTime(LastStamp), End2107Utc - 1);
}

TEST_F(DosTimeTest, StampIsLocalTimeAroundMidnight) {
    UseZone(CentralEurope);
    // 2024-01-15 23:59:58 UTC is 2024-01-16 00:59:58 in winter time.
    const std::time_t lateEvening = 1705363198;
    ExpectFields(DosDateTimeFromTime(lateEvening), {2024, 1, 16, 0, 59, 58});
    // Local midnight between 28 and 29 February 2024 (a leap day) is 23:00 UTC the day before.
    const std::time_t leapDayMidnight = 1709164800 - 3600;
    ExpectFields(DosDateTimeFromTime(leapDayMidnight - 1), {2024, 2, 28, 23, 59, 58});
    ExpectFields(DosDateTimeFromTime(leapDayMidnight), {2024, 2, 29, 0, 0, 0});
    EXPECT_EQ(TimeFromDosDateTime(PackDosDateTime({2024, 2, 29, 0, 0, 0})), leapDayMidnight);
    // Two seconds before midnight and not one, since an even second survives packing unchanged.
    EXPECT_EQ(TimeFromDosDateTime(PackDosDateTime({2024, 2, 28, 23, 59, 58})), leapDayMidnight - 2);
}

TEST_F(DosTimeTest, SummerTimeIsTakenFromTheZone) {
#ifdef _WIN32
    GTEST_SKIP() << "the C runtime under wine takes no summer time from TZ (it reads the zone from the system)";
#endif
    UseZone(CentralEurope);
    const std::time_t noonUtc = 1719835200;  // 2024-07-01 12:00:00 UTC, 14:00 summer time
    ExpectFields(DosDateTimeFromTime(noonUtc), {2024, 7, 1, 14, 0, 0});
    // The stamp carries no mark for summer time, so the way back has to work it out from the date
    // and the zone.
    EXPECT_EQ(TimeFromDosDateTime(PackDosDateTime({2024, 7, 1, 14, 0, 0})), noonUtc);
}

}  // namespace
}  // namespace zor
