// SPDX-License-Identifier: MIT
// The site file's text: read strictly, written in one spelling.
#include "zor/site_file.h"

#include <algorithm>
#include <charconv>

#include "zor/strong_crypto.h"

namespace zor {

namespace {

constexpr std::string_view SaltKey = "salt";
constexpr std::string_view IterationsKey = "iterations";

std::string_view WithoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

bool ParseSiteFile(std::string_view text, TSiteFile& site, std::string& problem) {
    site = TSiteFile{};
    if (text.size() > SiteFileMaxSize) {
        problem = "it is larger than a site file";
        return false;
    }
    bool haveSalt = false;
    bool haveIterations = false;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = WithoutLineEnd(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        const std::string where = "line " + std::to_string(lineNumber);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem = where + " is not key=value";
            return false;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == SaltKey && !haveSalt) {
            std::string bytes;
            if (!Base64Decode(value, bytes) || bytes.size() != site.Access.Salt.size()) {
                problem = where + ": the salt is not Base64 of 16 bytes";
                return false;
            }
            std::copy(bytes.begin(), bytes.end(), site.Access.Salt.begin());
            haveSalt = true;
        } else if (key == IterationsKey && !haveIterations) {
            std::uint32_t n = 0;
            const auto result = std::from_chars(value.data(), value.data() + value.size(), n);
            if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size() ||
                n < StrongMinimumIterations || n > StrongMaximumIterations) {
                problem = where + ": the iterations are not a number from " + std::to_string(StrongMinimumIterations) +
                          " to " + std::to_string(StrongMaximumIterations);
                return false;
            }
            site.Access.Iterations = n;
            haveIterations = true;
        } else {
            problem = where + ": " + std::string(key) +
                      (key == SaltKey || key == IterationsKey ? " is given twice" : " is not a key of a site file");
            return false;
        }
    }
    if (!haveSalt || !haveIterations) {
        problem = std::string("it has no ") + (haveSalt ? "iterations" : "salt");
        return false;
    }
    return true;
}

std::string SiteFileText(const TSiteFile& site) {
    std::string text =
        "# Zor-html site: the salt and iteration count this site's strong pages share, so that one\n"
        "# unlock opens them all. No secret; keep it beside the site's sources and use it with\n"
        "# zor protect --site for every run that protects pages of this site.\n";
    text += std::string(SaltKey) + "=" + Base64Encode(site.Access.Salt.data(), site.Access.Salt.size()) + "\n";
    text += std::string(IterationsKey) + "=" + std::to_string(site.Access.Iterations) + "\n";
    return text;
}

TSiteFile NewSiteFile(std::uint32_t iterations) {
    TSiteFile site;
    StrongRandomBytes(site.Access.Salt.data(), site.Access.Salt.size());
    site.Access.Iterations = iterations;
    return site;
}

}  // namespace zor
