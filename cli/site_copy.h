// SPDX-License-Identifier: MIT
#pragma once
// A copy of a whole site for publishing: besides the pages, every other file of the folder
// given is copied as it is into the output folder, so that the folder can be uploaded as it stands.
#include <set>
#include <string>
#include <vector>

#include "file_list.h"
#include "report.h"
#include "stale_temporaries.h"
#include "zor/file_system.h"
#include "zor/protect_job.h"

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
    std::set<std::string>& OutputsUsed;  // the output names taken so far
};

// Copies `file` into `outputFolder` under its name below the folder given, as part of `run`:
// true when the copy waits in the run, with `output` holding the folders to keep open until
// then and `shown` the copy's name as the user knows it. Every refusal is reported here.
bool CopyIntoFolder(const TFileItem& file, const TWorkPlace& place, const std::string& outputFolder,
                    TOutputFolderState& state, TReport& report, TProtectRun& run, TWorkPlace& output,
                    std::string& shown);

}  // namespace zor::cli
