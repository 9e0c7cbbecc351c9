// SPDX-License-Identifier: MIT
#pragma once
// A copy of a whole site for publishing: besides the pages, every other file of the folder
// given goes into the output folder, sealed under the site's key or, where the owner made it
// public, as it is, so that the folder can be uploaded as it stands.
#include <set>
#include <string>
#include <vector>

#include "file_list.h"
#include "report.h"
#include "stale_temporaries.h"
#include "zor/file_system.h"
#include "zor/protect_job.h"
#include "zor/site_access.h"

namespace zor::cli {

// The files of a run: with an output folder and -r, the other files of each folder too, but
// nothing from an output folder that lies inside a folder given (a second run would otherwise
// copy the copy into itself), nor the site file, where one is named (it belongs to the sources).
std::vector<TFileItem> ListSiteFiles(const std::vector<std::string>& paths, bool recursive,
                                     const std::string& outputFolder, const std::string& siteFile = {});

// What the copies share with the pages of a run written into the same folder.
struct TOutputFolderState {
    TStaleTemporaries& Stale;
    fs::TFolderLocks& Locks;
    TFolderHandles& Folders;             // the output's folders, opened once
    std::set<std::string>& OutputsUsed;  // the output names taken so far
    bool Overwrite = false;              // --overwrite: a file of the user's there may be replaced
};

// Whether the file at `destination` (nothing, or a regular file) may be replaced by what the file
// at `source` becomes: nothing is there, or a page or a sealed file (zor's own), or, for a copy
// as it is (`asItIs`), the same bytes as the source, or --overwrite says so. Otherwise told as a
// problem of `path`, the file left as it is; `shown` is the destination's name as the user knows it.
bool MayReplaceOutput(const std::string& destination, const std::string& source, bool asItIs, const std::string& shown,
                      bool overwrite, const std::string& path, TReport& report);
// The same where a file is known to stand at `destination`.
bool MayReplaceExistingOutput(const std::string& destination, const std::string& source, bool asItIs,
                              const std::string& shown, bool overwrite, const std::string& path, TReport& report);

// Copies `file` into `outputFolder` under its name below the folder given, as part of `run`:
// as it is, or, given `site`, sealed under the site's key (a sealed file, see zor/sealed_file.h).
// True when the copy waits in the run, with `output` holding the folders to keep open until
// then and `shown` the copy's name as the user knows it. Every refusal is reported here.
bool CopyIntoFolder(const TFileItem& file, const TWorkPlace& place, const std::string& outputFolder,
                    TOutputFolderState& state, TReport& report, TProtectRun& run, TWorkPlace& output,
                    std::string& shown, const TSiteKeys* site = nullptr);

}  // namespace zor::cli
