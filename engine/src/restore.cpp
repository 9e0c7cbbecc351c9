// SPDX-License-Identifier: MIT
// Restoring a protected page: the key rebuilt as the page's script rebuilds it, the content
// deciphered and checked, the add-ons cut, and the original written back in place.
#include "zor/restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "zor/addons.h"
#include "zor/cipher.h"
#include "zor/file_system.h"
#include "zor/protect_job.h"
#include "zor/text_writer.h"

namespace zor {

namespace {

// The largest page the writer can produce is about 1.4 MB; anything much bigger is not one.
constexpr std::int64_t MaxPageFileSize = 8 * 1024 * 1024;

// The number the page's script gives a typed character: the last position of `deci` that
// holds it, 55 when none does. Bytes from 0x80 on stand for non-ASCII units and match nothing.
int PageCharacterNumber(char c, std::string_view alphabet) {
    int number = 55;
    if (static_cast<unsigned char>(c) >= 0x80) return number;
    for (std::size_t j = 0; j < alphabet.size(); ++j) {
        if (alphabet[j] == c) number = static_cast<int>(j);
    }
    return number;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;  // the parser let only hex digits through
}

std::uint8_t HexPair(std::string_view hex, std::size_t at) {
    return static_cast<std::uint8_t>(HexValue(hex[at]) * 16 + HexValue(hex[at + 1]));
}

// cryptPSW: key byte i is ((seed byte + number of the password's character) * 2) mod 256,
// the password's characters taken in turn and repeated; an empty password counts 55 throughout.
TKey RebuildPageKey(const TKey& seed, std::string_view passwordBytes, std::string_view alphabet) {
    TKey key{};
    std::size_t k = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (k == passwordBytes.size()) k = 0;
        const int number = k < passwordBytes.size() ? PageCharacterNumber(passwordBytes[k], alphabet) : 55;
        key[i] = static_cast<std::uint8_t>((seed[i] + number) * 2);
        ++k;
    }
    return key;
}

TRestoreOutcome Outcome(TRestoreKind kind, std::string message) { return {kind, std::move(message), {}}; }

// Protecting with a backup leaves the original under NAME.BAK; restoring with a backup then keeps
// the protected page under a numbered name instead of refusing or overwriting.
constexpr int MaxNumberedBackups = 99;

std::string BackupName(const std::string& target, int number) {
    if (number == 0) return target + ".BAK";
    return target + "." + std::to_string(number) + ".BAK";
}

// Writes `bytes` into a new file `path` (never replacing one) with the permission bits and
// modification time of `like`, synced to disk. False with `error` when the name is taken.
bool WriteNewFileLike(const std::string& path, std::string_view bytes, const struct stat& like,
                      std::error_code& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, like.st_mode & 07777);
    if (fd < 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    try {
        TFdSink sink(fd);
        sink.WriteAll(bytes.data(), bytes.size());
        const struct timespec times[2] = {like.st_atim, like.st_mtim};
        ::futimens(fd, times);  // the backup keeps the page's date; a failure here costs nothing
        if (::fsync(fd) != 0) throw std::system_error(errno, std::generic_category(), "fsync");
    } catch (const std::system_error& failure) {
        ::close(fd);
        ::unlink(path.c_str());
        error = failure.code();
        return false;
    }
    if (::close(fd) != 0) {
        error = std::error_code(errno, std::generic_category());
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

TRestoreOutcome RestoreFromPage(std::string_view page, std::string_view passwordBytes, std::string& original) {
    original.clear();
    TParsedPage parsed;
    std::string message;
    if (!ParseProtectedPage(page, parsed, message)) return Outcome(TRestoreKind::NotAPage, message);

    const std::size_t n = parsed.HexText.size() / 2;
    if (n > ContentBufferSize) {
        return Outcome(TRestoreKind::NotAPage, "the page's content does not fit in the content buffer");
    }
    TKey seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = HexPair(parsed.SeedHex, 2 * i);
    const TKey key = parsed.OnlyCrypt ? seed : RebuildPageKey(seed, passwordBytes, parsed.Alphabet);

    auto buffer = std::make_unique<TContentBuffer>();
    for (std::size_t i = 0; i < n; ++i) (*buffer)[i] = HexPair(parsed.HexText, 2 * i);
    const std::int32_t checksum = DecipherContent(buffer->data(), n, key);
    if (checksum != parsed.Checksum) {
        if (parsed.OnlyCrypt) {
            return Outcome(TRestoreKind::NotAPage, "the page is damaged: its checksum does not match (bad crc)");
        }
        return Outcome(TRestoreKind::WrongPassword, "wrong password: the page's checksum does not match");
    }

    // The job appends the trailer first, behind the file's last byte; the later add-ons cannot
    // hold its text (their texts are escaped), so its last occurrence is where the file ended.
    const std::string_view content(reinterpret_cast<const char*>(buffer->data()), n);
    const std::size_t trailer = content.rfind(TrailerHead);
    if (trailer == std::string_view::npos) {
        return Outcome(TRestoreKind::NotAPage, "the page's content has no trailer: it was not written by this program");
    }
    const std::size_t addressEnd = content.find('"', trailer + TrailerHead.size());
    if (addressEnd == std::string_view::npos || content.substr(addressEnd, TrailerTail.size()) != TrailerTail) {
        return Outcome(TRestoreKind::NotAPage, "the page's trailer is incomplete: it was not written by this program");
    }
    original.assign(content.substr(0, trailer));
    return Outcome(TRestoreKind::Restored, "restored");
}

TRestoreOutcome RestoreFile(const std::string& path, std::string_view passwordBytes, bool makeBak) {
    if (path.empty()) return Outcome(TRestoreKind::Failed, TextFileNotChosen);

    // Open as the job's probe does: an existing file, for reading and writing, shared.
    std::string page;
    struct stat pageStatus {};
    {
        std::error_code error;
        auto file = fs::TFile::Open(path, fs::TOpenMode::ReadWriteShared, error);
        if (!file) return Outcome(TRestoreKind::Failed, TextCannotOpen);
        try {
            const std::int64_t size = file->Size();
            if (size > MaxPageFileSize) {
                return Outcome(TRestoreKind::NotAPage, "not a protected page: the file is far too big to be one");
            }
            page.resize(static_cast<std::size_t>(size));
            const std::size_t read = file->ReadFromStart(page.data(), page.size());
            if (read != page.size()) return Outcome(TRestoreKind::Failed, "the file could not be read in full");
            if (::fstat(file->Fd(), &pageStatus) != 0) throw std::system_error(errno, std::generic_category(), "fstat");
            file->Close();
        } catch (const std::system_error& failure) {
            return Outcome(TRestoreKind::Failed, failure.what());
        }
    }

    std::string original;
    TRestoreOutcome outcome = RestoreFromPage(page, passwordBytes, original);
    if (outcome.Kind != TRestoreKind::Restored) return outcome;

    // The backup is a new file holding the page as read: at every moment the path holds either
    // the whole page or the whole original, and the backup either nothing or the whole page.
    // As in the job, a symbolic link stays a link: the backup lies beside the file it names.
    std::string target;
    std::string backup;
    try {
        target = fs::ResolveSymbolicLinks(path);
    } catch (const std::system_error& failure) {
        return Outcome(TRestoreKind::Failed, failure.what());
    }
    if (makeBak) {
        std::error_code error;
        bool written = false;
        for (int number = 0; number <= MaxNumberedBackups && !written; ++number) {
            backup = BackupName(target, number);
            written = WriteNewFileLike(backup, page, pageStatus, error);
            if (!written && error != std::errc::file_exists) {
                return Outcome(TRestoreKind::Failed, std::string(TextCannotMakeBak) + ": " + error.message());
            }
        }
        if (!written) return Outcome(TRestoreKind::Failed, TextCannotMakeBak);
        outcome.BackupPath = backup;
        // Said only when the usual name was taken, so that the page can be found.
        if (backup != BackupName(target, 0)) outcome.Message = "restored, the protected page kept as " + backup;
    }
    try {
        fs::ReplaceFileContents(path, [&](TBufferedWriter& out) { out.Write(original); });
    } catch (const std::system_error& failure) {
        if (makeBak) ::unlink(backup.c_str());  // the page is still at the path; let a retry make the backup
        return Outcome(TRestoreKind::Failed, failure.what());
    }
    return outcome;
}

}  // namespace zor
