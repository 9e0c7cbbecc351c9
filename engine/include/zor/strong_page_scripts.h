// SPDX-License-Identifier: MIT
#pragma once
// The scripts a strong page of version 5 carries, by the hashes a site's Content-Security-Policy
// allows them with (script-src 'sha256-...'): every page carries the same scripts, whatever its
// options, so that one policy serves a whole site.
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// The Base64 SHA-256 of every distinct inline script text a strong page can carry.
std::vector<std::string> StrongPageScriptHashes();

// The Base64 SHA-256 of each inline script (a <script> tag without attributes) in `page`, in
// order, of its text as a browser hands it to the policy: line ends read as LF.
std::vector<std::string> InlineScriptHashes(std::string_view page);

}  // namespace zor
