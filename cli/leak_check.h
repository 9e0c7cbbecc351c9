// SPDX-License-Identifier: MIT
#pragma once
// The end of a copy (-o): every file left public is read once and looked up in the protected
// pages' sentences; one that holds text of a page is named in a warning with how many it exposes.
#include <string>
#include <vector>

#include "page_text_index.h"
#include "report.h"

namespace zor::cli {

struct TPublicCopy {
    std::string Path;      // the source, as the user knows it
    std::string Relative;  // its name below the output folder
};

// A file whose first bytes say it holds no text as it was (a picture, a video, a font, a compressed
// file) is not read further; any other is read whole, binary or not.
void WarnOfPublicText(const TPageTextIndex& pages, const std::vector<TPublicCopy>& copies,
                      const std::string& outputFolder, TReport& report);

// Reads the page at `path` (its bytes as they are) into `pages`; a page that cannot be read is
// left out, as its protection then fails too.
void IndexPageText(TPageTextIndex& pages, const std::string& path, const std::string& shown);

}  // namespace zor::cli
