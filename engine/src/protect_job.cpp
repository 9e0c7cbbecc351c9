// SPDX-License-Identifier: MIT
// The protection job: probe, checks, backup, read, key, page, measure, date.
#include "zor/protect_job.h"

#include <memory>
#include <system_error>
#include <utility>

#include "zor/addons.h"
#include "zor/cipher.h"
#include "zor/content_buffer.h"
#include "zor/file_system.h"
#include "zor/page_writer.h"

namespace zor {
namespace {

std::int64_t GlobalProbedFileSize = 0;
std::uint32_t GlobalChosenFileDate = 0;
std::function<void(const std::string&)> AfterBackupRenameHook;

ProtectOutcome Refused(const char* text, bool contentRead = false) {
    ProtectOutcome outcome;
    outcome.Kind = TOutcomeKind::Refused;
    outcome.Message = text;
    outcome.ContentRead = contentRead;
    return outcome;
}

ProtectOutcome Failed(const std::error_code& error, bool contentRead) {
    ProtectOutcome outcome;
    outcome.Kind = TOutcomeKind::Failed;
    outcome.Message = error.message();
    outcome.ContentRead = contentRead;
    return outcome;
}

// Until the page stands at the path, a job that gives up moves the backup back to the
// file's own name, so that a refused or failed job leaves the disk as it found it.
class TBackupReturn {
public:
    TBackupReturn(std::string backup, std::string original) : Backup(std::move(backup)), Original(std::move(original)) {}
    ~TBackupReturn() {
        if (Backup.empty()) return;
        std::error_code ignored;
        fs::RenameNoReplace(Backup, Original, ignored);
    }
    TBackupReturn(const TBackupReturn&) = delete;
    TBackupReturn& operator=(const TBackupReturn&) = delete;
    void Keep() { Backup.clear(); }

private:
    std::string Backup;
    std::string Original;
};

// Raised inside the page writing when the add-ons would not fit after all.
struct TContentTooBig {};

}  // namespace

std::int64_t ProbedFileSize() { return GlobalProbedFileSize; }
void SetProbedFileSize(std::int64_t size) { GlobalProbedFileSize = size; }
std::uint32_t ChosenFileDate() { return GlobalChosenFileDate; }
void SetChosenFileDate(std::uint32_t stamp) { GlobalChosenFileDate = stamp; }
void SetAfterBackupRenameHook(std::function<void(const std::string&)> hook) { AfterBackupRenameHook = std::move(hook); }

bool ProbeFileSize(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadWriteShared, error);
    if (!file) return false;
    GlobalProbedFileSize = file->Size();
    file->Close();
    return true;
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

ProtectOutcome ProtectFile(const std::string& path, const TProtectSettings& settings, std::uint32_t& chosenFileDate) {
    bool contentRead = false;
    try {
        // 1 to 3: the inputs.
        if (!ProbeFileSize(path)) return Refused(TextFileNotChosen);
        if (settings.Password.empty() && !settings.OnlyCrypt) return Refused(TextEnterPassword);
        if (settings.InsertComments && settings.CommentsText.empty()) return Refused(TextEnterComments);

        // The add-ons' length is known from the settings alone, so a file that cannot fit the
        // buffer together with them is refused before anything on disk changes.
        const std::size_t addOns = AddOnsLength(settings);
        const std::int64_t capacity =
            addOns < ContentBufferSize ? static_cast<std::int64_t>(ContentBufferSize - addOns) : 0;
        if (addOns > ContentBufferSize || ProbedFileSize() > capacity) return Refused(TextBigSize);

        // A symbolic link stays in place: backup and page both concern the file it points to.
        const std::string target = fs::ResolveSymbolicLinks(path);

        // 4: the backup.
        std::string source = target;
        std::string backup;
        if (settings.MakeBak) {
            backup = target + ".BAK";
            std::error_code error;
            if (!fs::RenameNoReplace(target, backup, error)) return Refused(TextCannotMakeBak);
            source = backup;
        }
        TBackupReturn backupReturn(backup, target);
        if (!backup.empty() && AfterBackupRenameHook) AfterBackupRenameHook(backup);

        // 5 to 7: the file's bytes into the content buffer.
        std::error_code openError;
        auto file = fs::TFile::Open(source, fs::TOpenMode::ReadWriteShared, openError);
        if (!file) return Refused(TextCannotOpen);
        const std::int64_t size = file->Size();
        if (size > capacity) {  // grew since the probe
            file->Close();
            return Refused(TextBigSize);
        }
        auto buffer = std::make_unique<TContentBuffer>();
        std::size_t length = 0;
        try {
            length = file->ReadFromStart(buffer->data(), static_cast<std::size_t>(size));
        } catch (const std::system_error&) {
            file->Close();
            return Refused(TextBigSize);
        }
        contentRead = true;

        // 8, 9: the key, and the file closed.
        TPageKeys keys = DrawKeySeed();
        if (!settings.OnlyCrypt) MixPassword(keys.PageKey, keys.KeySeed, settings.Password);
        file->Close();

        // 10 to 13: the page, written beside the file and renamed over it only when complete.
        // With a backup the path names no file now; the new page takes the backup's permissions.
        try {
            fs::ReplaceFileContents(target, source, [&](TBufferedWriter& out) {
                StartProtectedPage(out);
                const std::int32_t contentLength = AppendAddOns(*buffer, static_cast<std::int32_t>(length), settings);
                if (contentLength < 0) throw TContentTooBig{};
                const auto n = static_cast<std::size_t>(contentLength);
                const std::int32_t checksum = EncipherContent(buffer->data(), n, keys.PageKey);
                FinishProtectedPage(out, buffer->data(), n, keys.KeySeed, checksum, settings);
            });
        } catch (const TContentTooBig&) {
            return Refused(TextBigSize, contentRead);
        }
        backupReturn.Keep();

        // 14: measure.
        ProtectOutcome outcome;
        outcome.Kind = TOutcomeKind::Done;
        outcome.ContentRead = true;
        auto page = fs::TFile::Open(target, fs::TOpenMode::ReadWriteShared, openError);
        if (!page) return Failed(openError, contentRead);
        outcome.NewSize = page->Size();
        page->Close();

        // 15: the date.
        StampPageDate(target, settings.KeepDateTime, chosenFileDate);
        return outcome;
    } catch (const std::system_error& e) {
        return Failed(e.code(), contentRead);
    }
}

}  // namespace zor
