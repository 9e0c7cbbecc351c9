// SPDX-License-Identifier: MIT
#include "expiry_date.h"

#include <chrono>
#include <cstdio>
#include <regex>

namespace zor::cli {

namespace {

namespace chrono = std::chrono;

constexpr std::int64_t SecondsPerDay = 86400;

}  // namespace

// On false `problem` says why; `expires` may already have been overwritten, with the end of a day
// that is over.
bool ReadExpiryDate(std::string_view text, std::int64_t now, std::int64_t& expires, std::string& problem) {
    static const std::regex date("^([0-9]{4})-([0-9]{2})-([0-9]{2})$");
    const std::string given(text);
    std::smatch match;
    if (std::regex_match(given, match, date)) {
        const chrono::year_month_day day{chrono::year(std::stoi(match[1])),
                                         chrono::month(static_cast<unsigned>(std::stoi(match[2]))),
                                         chrono::day(static_cast<unsigned>(std::stoi(match[3])))};
        // The pattern lets through days no calendar has, such as 2023-02-30; those get the same
        // message as malformed text.
        if (day.ok()) {
            const std::int64_t start = chrono::sys_days(day).time_since_epoch().count() * SecondsPerDay;
            // The link's last day counts in full, up to its last second in UTC: 1970-01-02 starts
            // at 86400 and gives 172799.
            expires = start + SecondsPerDay - 1;
            if (expires >= now && expires > 0) return true;
            problem = "the day " + given + " is over: a link's last day is today or later";
            return false;
        }
    }
    problem = "takes the link's last day as YYYY-MM-DD, not \"" + given + "\"";
    return false;
}

std::string ExpiryDateText(std::int64_t expires) {
    // Whole division drops the time of day, so 172799 gives day 1, the 1970-01-02 that
    // ReadExpiryDate took; a negative time shows as 1970-01-01.
    const chrono::sys_days day{chrono::days(expires >= 0 ? expires / SecondsPerDay : 0)};
    const chrono::year_month_day date{day};
    char text[16];
    static_cast<void>(std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day())));
    return text;
}

std::int64_t NowSeconds() {
    return chrono::duration_cast<chrono::seconds>(chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace zor::cli
