// SPDX-License-Identifier: MIT
#pragma once
// A small page for the encoding tests.
#include <string>
#include <string_view>

namespace zor::testpage {

// The head and body of a small page around `text`.
inline std::string Page(std::string_view head, std::string_view body, std::string_view text = "text") {
    return "<html><head>" + std::string(head) + "<title>T</title></head><body>" + std::string(body) + "<p id=\"t\">" +
           std::string(text) + "</p></body></html>";
}

}  // namespace zor::testpage
