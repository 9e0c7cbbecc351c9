// SPDX-License-Identifier: MIT
#pragma once
// A link's last day, YYYY-MM-DD: the link opens nothing after the end of that day in UTC.
#include <cstdint>
#include <string>
#include <string_view>

namespace zor::cli {

// The Unix second that ends the day `text` names (23:59:59 UTC). False with `problem` for a
// text that is no date of the calendar, or a day that has ended by `now` (Unix seconds).
bool ReadExpiryDate(std::string_view text, std::int64_t now, std::int64_t& expires, std::string& problem);

// The day a link's expiry falls on, YYYY-MM-DD.
std::string ExpiryDateText(std::int64_t expires);

// The current Unix second.
std::int64_t NowSeconds();

}  // namespace zor::cli
