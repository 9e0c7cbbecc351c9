// SPDX-License-Identifier: MIT
// The protection job: probe, checks, backup, read, key, page, measure, date.
#include "zor/protect_job.h"

#include <memory>
#include <span>
#include <system_error>
#include <utility>

#include "zor/addons.h"
#include "zor/content_buffer.h"
#include "zor/file_system.h"
#include "zor/page_icon.h"
#include "zor/page_writer.h"
#include "zor/prompt_language.h"
#include "zor/strong_page_writer.h"

namespace zor {
namespace {

std::uint32_t GlobalChosenFileDate = 0;
std::function<void(const std::string&)> AfterBackupRenameHook;

ProtectOutcome Refused(const char* text, bool contentRead = false, const std::error_code& cause = {}) {
    ProtectOutcome outcome;
    outcome.Kind = TOutcomeKind::Refused;
    outcome.Message = text;
    outcome.ContentRead = contentRead;
    outcome.Cause = cause;
    return outcome;
}

ProtectOutcome Failed(const std::error_code& error, bool contentRead) {
    ProtectOutcome outcome;
    outcome.Kind = TOutcomeKind::Failed;
    outcome.Message = error.message();
    outcome.Cause = error;
    outcome.ContentRead = contentRead;
    return outcome;
}

// The size probe with the reason of a failure kept, and the identity of what it opened.
bool ProbeFileSize(const std::string& path, fs::TOpenMode mode, std::int64_t& probedFileSize, std::error_code& error,
                   fs::TFileIdentity* identity = nullptr) {
    error.clear();
    if (path.empty()) return false;
    auto file = fs::TFile::Open(path, mode, error);
    if (!file) return false;
    probedFileSize = file->Size();
    if (identity) *identity = file->Identity();
    file->Close();
    return true;
}

ProtectOutcome Changed(bool contentRead) {
    return Failed(fs::MakeError(fs::TFileError::ChangedMeanwhile), contentRead);
}

// Until the page is on its way, a job that gives up removes the backup it made, so that a
// refused or failed job leaves the disk as it found it. The file itself never moved.
class TBackupRemoval {
public:
    TBackupRemoval(std::string backup, TProtectRun& run) : Backup(std::move(backup)), Run(run) {}
    ~TBackupRemoval() {
        if (!Backup.empty() && !fs::RemoveMadeName(Backup)) Run.NoteLeftBehind(Backup);
    }
    TBackupRemoval(const TBackupRemoval&) = delete;
    TBackupRemoval& operator=(const TBackupRemoval&) = delete;
    void Keep() { Backup.clear(); }

private:
    std::string Backup;
    TProtectRun& Run;
};

// Raised inside the page writing when the add-ons would not fit after all.
struct TContentTooBig {};

}  // namespace

std::uint32_t ChosenFileDate() { return GlobalChosenFileDate; }
void SetChosenFileDate(std::uint32_t stamp) { GlobalChosenFileDate = stamp; }
void SetAfterBackupRenameHook(std::function<void(const std::string&)> hook) { AfterBackupRenameHook = std::move(hook); }

bool ProbeFileSize(const std::string& path, std::int64_t& probedFileSize) {
    std::error_code error;
    return ProbeFileSize(path, fs::TOpenMode::ReadWriteShared, probedFileSize, error);
}

// The buffer is filled from the file before it is read, so it is never cleared.
TProtectRun::TProtectRun() : Buffer(std::make_unique_for_overwrite<TContentBuffer>()) {}

std::vector<std::error_code> TProtectRun::Commit() { return Pages.Commit(); }

std::vector<std::string> TProtectRun::TakeLeftBehind() {
    std::vector<std::string> left = std::exchange(LeftBehind, {});
    for (std::string& name : Pages.TakeLeftBehind()) left.push_back(std::move(name));
    return left;
}

void StampPageDate(const std::string& path, bool keepDateTime, std::uint32_t& chosenFileDate) {
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::WriteOnlyExclusive, error);
    if (!file) return;
    if (keepDateTime) {
        try {
            file->SetLastWriteDos(chosenFileDate);
        } catch (const std::system_error&) {
            // The page keeps the time it was written; nothing else depends on the stamp.
        }
    } else {
        chosenFileDate = file->LastWriteDos();
    }
    file->Close();
}

const char* SettingsRefusal(const TProtectSettings& settings) {
    if (settings.Password.empty() && !settings.OnlyCrypt) return TextEnterPassword;
    if (settings.InsertComments && settings.CommentsText.empty()) return TextEnterComments;
    if (UsesStrongPage(settings) && !settings.PromptLanguage.empty() &&
        FindPromptLanguage(settings.PromptLanguage) == nullptr) {
        return TextUnknownLanguage;
    }
    if (UsesStrongPage(settings) && settings.Remember == TRememberMode::Days &&
        (settings.RememberDays < MinRememberDays || settings.RememberDays > MaxRememberDays)) {
        return TextRememberDays;
    }
    if (UsesStrongPage(settings) && !settings.PromptIcon.empty() && !PageIconProblem(settings.PromptIcon).empty()) {
        return TextBadIcon;
    }
    return nullptr;
}

ProtectOutcome ProtectFile(const std::string& path, const TProtectSettings& settings, std::uint32_t& chosenFileDate) {
    TProtectRun run;
    ProtectOutcome outcome = ProtectFile(path, path, settings, chosenFileDate, run);
    if (outcome.Kind != TOutcomeKind::Done) return outcome;
    const std::error_code error = run.Commit().front();
    if (error) return Failed(error, true);
    return outcome;
}

ProtectOutcome ProtectFile(const std::string& source, const std::string& destination, const TProtectSettings& settings,
                           std::uint32_t& chosenFileDate, TProtectRun& run, const fs::TFileIdentity* listed) {
    bool contentRead = false;
    const bool inPlace = source == destination;
    // A file protected elsewhere is only read, so it need not be writable.
    const fs::TOpenMode readMode = inPlace ? fs::TOpenMode::ReadWriteShared : fs::TOpenMode::ReadOnlyShared;
    try {
        // 1 to 3: the inputs.
        std::error_code probeError;
        std::int64_t probedFileSize = 0;
        fs::TFileIdentity probed;
        if (!ProbeFileSize(source, readMode, probedFileSize, probeError, &probed)) {
            return Refused(TextFileNotChosen, false, probeError);
        }
        if (listed && !probed.SameFileAs(*listed)) return Changed(false);
        if (const char* refusal = SettingsRefusal(settings)) return Refused(refusal);

        // The add-ons' length is known from the settings alone, so a file that cannot fit the
        // buffer together with them is refused before anything on disk changes. The strong page's
        // content is made to the file's size, up to its own limit.
        const bool strong = UsesStrongPage(settings);
        const std::size_t limit = strong ? StrongContentLimit : ContentBufferSize;
        const char* const tooBig = strong ? TextStrongBigSize : TextBigSize;
        const std::size_t addOns = AddOnsLength(settings);
        const std::int64_t capacity = addOns < limit ? static_cast<std::int64_t>(limit - addOns) : 0;
        if (addOns > limit || probedFileSize > capacity) return Refused(tooBig);

        // A symbolic link stays in place: backup and page both concern the file it points to.
        const std::string target = fs::ResolveSymbolicLinks(destination);
        // A file of a walked tree is never reached through a link, nor is its page written through one.
        if (listed && target != destination) return Changed(false);

        // 4: the backup, a second name of the file as it is; the file keeps its own name until
        // the finished page replaces it, so the name is never empty. The bytes are read from the
        // file's own name, whose identity the page's rename checks (a backup may be a copy).
        const std::string& readFrom = source;
        std::string backup;
        bool backupMade = false;
        if (settings.MakeBak && inPlace) {
            backup = target + ".BAK";
            std::error_code error;
            if (!fs::MakeSecondName(target, backup, backupMade, error)) return Refused(TextCannotMakeBak, false, error);
        }
        TBackupRemoval backupRemoval(backupMade ? backup : std::string(), run);
        if (!backup.empty() && AfterBackupRenameHook) AfterBackupRenameHook(backup);

        // 5 to 7: the file's bytes into the content buffer.
        std::error_code openError;
        auto file = fs::TFile::Open(readFrom, readMode, openError);
        if (!file) return Refused(TextCannotOpen, false, openError);
        const fs::TFileIdentity beforeRead = file->Identity();
        if (!beforeRead.SameFileAs(probed)) return Changed(false);
        const std::int64_t size = beforeRead.Size;
        if (size > capacity) {  // grew since the probe
            file->Close();
            return Refused(tooBig);
        }
        std::span<std::uint8_t> buffer = run.Content();
        if (strong) {
            // Emptied first, so that growing it copies nothing of the last file.
            TStrongContent& content = run.StrongContent();
            content.clear();
            content.resize(StrongContentRoom(static_cast<std::size_t>(size), settings));
            buffer = content;
        }
        std::size_t length = 0;
        try {
            length = file->ReadFromStart(buffer.data(), static_cast<std::size_t>(size));
        } catch (const std::system_error& failure) {
            file->Close();
            return Refused(tooBig, false, failure.code());
        }
        contentRead = true;
        // Written to while it was read: what was read may be half of one version and half of another.
        const fs::TFileIdentity read = file->Identity();
        if (!(read == beforeRead) || length != static_cast<std::size_t>(size)) return Changed(true);
        // The names the file has besides this one (and its backup) keep the unprotected bytes.
        const std::uint64_t links = file->LinkCount();
        const std::uint64_t ownNames = 1 + (backup.empty() ? 0 : 1);
        const std::uint64_t otherNames = inPlace && links > ownNames ? links - ownNames : 0;

        // 9: the file closed.
        file->Close();

        // 8, 10 to 13: the key and the page, written beside its name; it takes the place of the
        // file only once it is complete and durable (the run's Commit).
        fs::TPreparedFile page;
        try {
            page = fs::PrepareReplacement(target, readFrom, [&](TBufferedWriter& out) {
                if (!WriteProtectedPage(out, buffer, length, settings)) throw TContentTooBig{};
            });
        } catch (const TContentTooBig&) {
            return Refused(tooBig, contentRead);
        }

        // 14, 15: measure and date the page while it is ours alone; the rename keeps both.
        ProtectOutcome outcome;
        outcome.Kind = TOutcomeKind::Done;
        outcome.ContentRead = true;
        outcome.OtherNames = otherNames;
        try {
            outcome.NewSize = fs::SizeOf(page.Temporary.File.Get());
            if (settings.KeepDateTime) {
                try {
                    fs::SetLastWriteDosOf(page.Temporary.File.Get(), chosenFileDate);
                } catch (const std::system_error&) {
                    // The page keeps the time it was written; nothing else depends on the stamp.
                }
            } else {
                chosenFileDate = fs::LastWriteDosOf(page.Temporary.File.Get());
            }
        } catch (...) {
            fs::RemoveName(page.Temporary.Name);
            throw;
        }
        // The page takes the file's place only if the file is still as it was read.
        page.Watched = inPlace ? target : fs::ResolveSymbolicLinks(source);
        page.Expected = read;
        if (backupMade) page.RemoveOnFailure = backup;
        run.Add(std::move(page));
        backupRemoval.Keep();
        return outcome;
    } catch (const std::system_error& e) {
        return Failed(e.code(), contentRead);
    }
}

}  // namespace zor
