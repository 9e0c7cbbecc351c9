// SPDX-License-Identifier: MIT
#pragma once
// What the browser tests' helper programs print for the tests to read: a text as a JSON string.
#include <string>
#include <string_view>

// `text` (UTF-8) as a JSON string, quotes included.
std::string JsonString(std::string_view text);
