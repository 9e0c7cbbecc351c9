// SPDX-License-Identifier: MIT
#pragma once
// The publisher's addresses: written into every page, shown in the About box and used as
// the default timer address. Set at configure time (ZOR_PUBLISHER_EMAIL, ZOR_PUBLISHER_HOME).
#include <string_view>

#ifndef ZOR_PUBLISHER_EMAIL
#define ZOR_PUBLISHER_EMAIL "zor-html@example.org"
#endif
#ifndef ZOR_PUBLISHER_HOME
#define ZOR_PUBLISHER_HOME "https://zor-html.example.org/"
#endif

namespace zor {

inline constexpr std::string_view PublisherEmail = ZOR_PUBLISHER_EMAIL;
inline constexpr std::string_view PublisherHomePage = ZOR_PUBLISHER_HOME;

}  // namespace zor
