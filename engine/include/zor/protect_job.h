#pragma once
// The protection job: a file on disk protected in place by one call.
#include <cstdint>
#include <functional>
#include <string>

#include "zor/settings.h"

namespace zor {

// Size in bytes of the file the last successful ProbeFileSize opened.
std::int64_t ProbedFileSize();
void SetProbedFileSize(std::int64_t size);

// The chosen file's last write as an MS-DOS date-time stamp in local time.
std::uint32_t ChosenFileDate();
void SetChosenFileDate(std::uint32_t stamp);

// Opens the existing file for reading and writing, shared; on success stores its size in
// ProbedFileSize and returns true. An empty path or a failed open gives false and leaves
// ProbedFileSize as it was. A failure to size or close the open file is raised as std::system_error.
bool ProbeFileSize(const std::string& path);

enum class TOutcomeKind { Refused, Failed, Done };

struct ProtectOutcome {
    TOutcomeKind Kind = TOutcomeKind::Refused;
    std::string Message;        // one of the refusal texts, or the system's text
    bool ContentRead = false;   // the file's bytes were read into the content buffer
    std::int64_t NewSize = 0;   // Done: size of the page as written
};

// Refusal texts.
inline constexpr const char* TextFileNotChosen = "file not choose";
inline constexpr const char* TextEnterPassword = "enter password!";
inline constexpr const char* TextEnterComments = "enter comments";
inline constexpr const char* TextCannotMakeBak = "cannot make .BAK file";
inline constexpr const char* TextCannotOpen = "not possible open file";
inline constexpr const char* TextBigSize = "file of big size";

// Protects the file at `path`. `chosenFileDate` is stamped back onto the page
// (KeepDateTime) or replaced by the page's own stamp.
// A file that cannot fit the content buffer together with its add-ons is refused ("file of big
// size") before anything on disk changes. The page is written beside the file and renamed over it
// when complete, with the file's permission bits, so a failure while writing leaves the file as it
// was. A refusal or failure after the backup rename moves the backup back to `path`. A symbolic
// link at `path` stays in place: the file it points to is protected, and its backup lies beside it.
ProtectOutcome ProtectFile(const std::string& path, const TProtectSettings& settings,
                           std::uint32_t& chosenFileDate);

// For tests: runs right after a successful backup rename, given the backup's name, so that a
// test can act on the file as another program could at that moment (lock it, grow it).
void SetAfterBackupRenameHook(std::function<void(const std::string& backup)> hook);

// The job's date step on its own: opens the page for writing, not shared (if that fails, nothing
// happens); with keepDateTime stamps it with chosenFileDate, otherwise reads its stamp into it.
void StampPageDate(const std::string& path, bool keepDateTime, std::uint32_t& chosenFileDate);

}  // namespace zor
