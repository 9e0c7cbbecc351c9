// SPDX-License-Identifier: MIT
#pragma once
// The protection job: a file on disk protected in place by one call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "zor/content_buffer.h"
#include "zor/file_system.h"
#include "zor/settings.h"
#include "zor/strong_page.h"

namespace zor {

// The chosen file's last write as an MS-DOS date-time stamp in local time.
std::uint32_t ChosenFileDate();
void SetChosenFileDate(std::uint32_t stamp);

// Opens the existing file for reading and writing, shared; on success stores its size in
// `probedFileSize` and returns true. An empty path or a failed open gives false and leaves
// `probedFileSize` as it was. A failure to size or close the open file is raised as std::system_error.
bool ProbeFileSize(const std::string& path, std::int64_t& probedFileSize);

enum class TOutcomeKind { Refused, Failed, Done };

struct ProtectOutcome {
    TOutcomeKind Kind = TOutcomeKind::Refused;
    std::string Message;           // one of the refusal texts, or the system's text (see problem.h)
    std::error_code Cause;         // why, where known
    bool ContentRead = false;      // the file's bytes were read into the content buffer
    std::int64_t NewSize = 0;      // Done: size of the page as written
    std::uint64_t OtherNames = 0;  // Done in place: further hard links of the file, which keep its bytes
};

// Refusal texts.
inline constexpr const char* TextFileNotChosen = "file not choose";
inline constexpr const char* TextEnterPassword = "enter password!";
inline constexpr const char* TextEnterComments = "enter comments";
inline constexpr const char* TextCannotMakeBak = "cannot make .BAK file";
inline constexpr const char* TextCannotOpen = "not possible open file";
inline constexpr const char* TextBigSize = "file of big size";
// A file that the strong page cannot hold with its add-ons (StrongContentLimit).
inline constexpr const char* TextStrongBigSize =
    "file of big size: a strong page holds at most 256 MiB (268,435,456 bytes) with its add-ons";
// A strong page asked for in a language its prompt does not speak (settings.PromptLanguage).
inline constexpr const char* TextUnknownLanguage = "the prompt has no such language";
// A strong page asked to remember its key for a number of days out of its range.
inline constexpr const char* TextRememberDays = "a strong page remembers its key for 1 to 365 days";
// A strong page given an icon that is no image it takes, or too large (settings.PromptIcon).
inline constexpr const char* TextBadIcon = "the prompt's icon is not a small PNG, ICO, GIF, WebP or SVG image";

// The refusal text for settings that no file makes right (no password, no comments, an unknown
// language, a count of days out of range, an icon the page cannot carry); nullptr for settings a job takes. Checked by
// every job after its file was found, and by a front end that asks something before the job runs.
const char* SettingsRefusal(const TProtectSettings& settings);

// What the jobs of one run share: the classic page's content buffer, made once, the strong page's
// content, sized to each file in turn, and the pages written so far.
// The pages wait beside their files under temporary names until Commit makes them durable
// together and renames each into place; the pages not committed are removed with the run.
class TProtectRun {
public:
    TProtectRun();
    TProtectRun(const TProtectRun&) = delete;
    TProtectRun& operator=(const TProtectRun&) = delete;

    // One error per page waiting, in the order the jobs wrote them; empty where the page now
    // stands at its name. A page that could not be put in place leaves its file as it was.
    std::vector<std::error_code> Commit();
    std::size_t Waiting() const { return Pages.Size(); }

    // What the run made for files it then left as they were and could not remove again (a
    // folder that became read-only): temporaries and backups, since the last call.
    std::vector<std::string> TakeLeftBehind();
    void NoteLeftBehind(std::string name) { LeftBehind.push_back(std::move(name)); }

    TContentBuffer& Content() { return *Buffer; }
    TStrongContent& StrongContent() { return Strong; }
    void Add(fs::TPreparedFile page) { Pages.Add(std::move(page)); }
    // Another name of a file whose page waits at position `page` (a hard link in the same tree)
    // shows that page too once it is in place (fs::TReplacementBatch::AddSecondName).
    void AddSecondName(std::size_t page, const std::string& target, const fs::TFileIdentity* expected) {
        Pages.AddSecondName(page, target, expected);
    }

private:
    std::unique_ptr<TContentBuffer> Buffer;
    TStrongContent Strong;
    fs::TReplacementBatch Pages;
    std::vector<std::string> LeftBehind;
};

// Protects `source` into a page at `destination` as part of `run`: with Done the page waits in
// the run for its Commit. Where the two are the same path the file is protected in place, as
// below; otherwise the source is only read (it may be read-only), no backup is made, and the
// destination's folder receives nothing but the finished page.
// With `listed` (the source as a walk of its tree found it), the source must still be that file,
// and no symbolic link is followed at the destination: anything else is "changed while being
// protected". In every case a file that changes while it is read, or after it was read and before
// its page takes its place, keeps its bytes and its name (TFileError::ChangedMeanwhile).
ProtectOutcome ProtectFile(const std::string& source, const std::string& destination, const TProtectSettings& settings,
                           std::uint32_t& chosenFileDate, TProtectRun& run, const fs::TFileIdentity* listed = nullptr);

// Protects the file at `path`. `chosenFileDate` is stamped back onto the page
// (KeepDateTime) or replaced by the page's own stamp.
// A file that cannot fit the content buffer together with its add-ons is refused ("file of big
// size"; a strong page's limit is StrongContentLimit, TextStrongBigSize) before anything on disk changes. The page is
// written beside the file and renamed over it when complete and synced, with the file's permission bits, so the path
// holds the whole file or the whole page at every moment. The backup is a second name of the file made before that
// rename (a hard link, or a synced copy written under a temporary name); a refusal or failure removes it again. A
// symbolic link at `path` stays in place: the file it points to is protected, and its backup lies beside it.
ProtectOutcome ProtectFile(const std::string& path, const TProtectSettings& settings, std::uint32_t& chosenFileDate);

// For tests: runs right after the backup was made, given the backup's name, so that a
// test can act on the file as another program could at that moment (lock it, grow it).
void SetAfterBackupRenameHook(std::function<void(const std::string& backup)> hook);

// The job's date step on its own: opens the page for writing, not shared (if that fails, nothing
// happens); with keepDateTime stamps it with chosenFileDate, otherwise reads its stamp into it.
void StampPageDate(const std::string& path, bool keepDateTime, std::uint32_t& chosenFileDate);

}  // namespace zor
