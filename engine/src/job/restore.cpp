// SPDX-License-Identifier: MIT
// Restoring a protected page: the key rebuilt as the page's script rebuilds it, the content
// deciphered and checked, the add-ons cut, and the original written back in place.
#include "zor/restore.h"
#include "zor/page_parser.h"

#include <array>
#include <cstring>
#include <memory>
#include <system_error>

#include "zor/addons.h"
#include "zor/cipher.h"
#include "zor/encoding_labels.h"
#include "zor/file_system.h"
#include "zor/password.h"
#include "zor/protect_job.h"
#include "zor/strong_key_cache.h"
#include "zor/strong_page_parser.h"
#include "zor/text_writer.h"

namespace zor {

namespace {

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

// The value of each hex digit by its byte; the parser let only hex digits through.
constexpr std::array<std::uint8_t, 256> HexValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (int c = '0'; c <= '9'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
    return values;
}();

std::uint8_t HexPair(std::string_view hex, std::size_t at) {
    return static_cast<std::uint8_t>(HexValues[static_cast<unsigned char>(hex[at])] * 16 +
                                     HexValues[static_cast<unsigned char>(hex[at + 1])]);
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

// The text of the trailer as the add-ons stand behind content of that byte order.
std::string TrailerText(std::string_view text, TUtf16Order order) {
    return order == TUtf16Order::None ? std::string(text) : Utf16Bytes(text, order);
}

struct TTrailerSearch {
    std::size_t Start = std::string_view::npos;  // the last occurrence of the trailer's first piece
    bool Complete = false;                       // followed by an address and the second piece
};

TTrailerSearch FindTrailer(std::string_view content, TUtf16Order order) {
    const std::string head = TrailerText(TrailerHead, order);
    const std::string quote = TrailerText("\"", order);
    const std::string tail = TrailerText(TrailerTail, order);
    TTrailerSearch found;
    found.Start = content.rfind(head);
    if (found.Start == std::string_view::npos) return found;
    const std::size_t width = quote.size();  // the address is read unit by unit up to its quote
    for (std::size_t at = found.Start + head.size(); at + width <= content.size(); at += width) {
        if (content.substr(at, width) == quote) {
            found.Complete = content.substr(at, tail.size()) == tail;
            break;
        }
    }
    return found;
}

TRestoreOutcome Outcome(TRestoreKind kind, std::string message, const std::error_code& cause = {}) {
    TRestoreOutcome outcome;
    outcome.Kind = kind;
    outcome.Message = std::move(message);
    outcome.Cause = cause;
    return outcome;
}

// A failure the system reported: its own text, and the cause.
TRestoreOutcome Failed(const std::system_error& failure) {
    return Outcome(TRestoreKind::Failed, failure.code().message(), failure.code());
}

// Protecting with a backup leaves the original under NAME.BAK; restoring with a backup then keeps
// the protected page under a numbered name instead of refusing or overwriting.
constexpr int MaxNumberedBackups = 99;

std::string BackupName(const std::string& target, int number) {
    if (number == 0) return target + ".BAK";
    return target + "." + std::to_string(number) + ".BAK";
}

// The strong page: the key derived again from the page's salt and iterations, the content opened
// with it (version 5: with the site key out of the password's slot).
TRestoreOutcome RestoreFromStrongPage(std::string_view page, std::string_view password, std::string& original,
                                      TStrongKeyCache& keys) {
    TStrongPage parsed;
    std::string message;
    if (!ParseStrongPage(page, parsed, message)) return Outcome(TRestoreKind::NotAPage, message);
    // Opened where it stands: the page and its content are the most a restore holds at once.
    switch (OpenStrongPageInPlace(parsed, password, keys)) {
        case TStrongOpening::Opened:
            break;
        case TStrongOpening::WrongPassword:
            if (parsed.Version >= 5)
                return Outcome(TRestoreKind::WrongPassword, "wrong password: it opens no key slot of the page");
            // A wrong password and a changed page fail the same tag; neither can be told apart.
            return Outcome(TRestoreKind::WrongPassword,
                           "wrong password, or the page has been changed: its content does not open");
        case TStrongOpening::Changed:
            return Outcome(TRestoreKind::NotAPage,
                           "the page has been changed: the password is right, but its content does not open");
    }
    // From version 2 the header says where the original ends (its add-ons may lack the trailer).
    if (parsed.Version >= 2) {
        parsed.Sealed.resize(parsed.Length);
        original.swap(parsed.Sealed);
        return Outcome(TRestoreKind::Restored, "restored");
    }
    return CutAddOns(parsed.Sealed, original);
}

}  // namespace

TRestoreOutcome RestoreFromPage(std::string_view page, std::string_view password, std::string& original) {
    TStrongKeyCache keys;
    return RestoreFromPage(page, password, original, keys);
}

TRestoreOutcome RestoreFromPage(std::string_view page, std::string_view password, std::string& original,
                                TStrongKeyCache& keys) {
    original.clear();
    if (IsStrongPageText(page)) return RestoreFromStrongPage(page, password, original, keys);
    const std::string passwordBytes = PasswordBytesFromUtf8(password);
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

    auto buffer = std::make_unique_for_overwrite<TContentBuffer>();
    for (std::size_t i = 0; i < n; ++i) (*buffer)[i] = HexPair(parsed.HexText, 2 * i);
    const std::int32_t checksum = DecipherContent(buffer->data(), n, key);
    if (checksum != parsed.Checksum) {
        if (parsed.OnlyCrypt) {
            return Outcome(TRestoreKind::NotAPage, "the page is damaged: its checksum does not match (bad crc)");
        }
        return Outcome(TRestoreKind::WrongPassword, "wrong password: the page's checksum does not match");
    }

    return CutAddOns(std::string_view(reinterpret_cast<const char*>(buffer->data()), n), original);
}

TRestoreOutcome CutAddOns(std::string_view content, std::string& original) {
    // The job appends the trailer first, behind the file's last byte: as 8-bit text, or behind
    // content with a UTF-16 byte-order mark as UTF-16 in that byte order (pages written before
    // that have an 8-bit trailer there too). The later add-ons cannot hold its text (their texts
    // are escaped), so the complete trailer that stands last, in either form, is where the file
    // ended. The mark decides the form, not the page's meta tag: older pages declare another
    // encoding, and UTF-16 of one byte order read one byte off looks like the other.
    const TUtf16Order contentOrder = content.starts_with("\xFF\xFE")   ? TUtf16Order::LittleEndian
                                     : content.starts_with("\xFE\xFF") ? TUtf16Order::BigEndian
                                                                       : TUtf16Order::None;
    std::size_t trailer = std::string_view::npos;
    bool incomplete = false;
    const std::size_t forms = contentOrder == TUtf16Order::None ? 1 : 2;
    const TUtf16Order orders[] = {TUtf16Order::None, contentOrder};
    for (std::size_t form = 0; form < forms; ++form) {
        const TTrailerSearch found = FindTrailer(content, orders[form]);
        if (found.Start == std::string_view::npos) continue;
        if (!found.Complete) {
            incomplete = true;
        } else if (trailer == std::string_view::npos || found.Start > trailer) {
            trailer = found.Start;
        }
    }
    if (trailer == std::string_view::npos) {
        if (incomplete) {
            return Outcome(TRestoreKind::NotAPage,
                           "the page's trailer is incomplete: it was not written by this program");
        }
        return Outcome(TRestoreKind::NotAPage, "the page's content has no trailer: it was not written by this program");
    }
    original.assign(content.substr(0, trailer));
    return Outcome(TRestoreKind::Restored, "restored");
}

bool ReadPageFile(const std::string& path, std::string& page, TRestoreOutcome& refusal, fs::TFileIdentity* identity) {
    page.clear();
    // Open as the job's probe does: an existing file, for reading and writing, shared.
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadWriteShared, error);
    if (!file) {
        refusal = Outcome(TRestoreKind::Failed, TextCannotOpen, error);
        return false;
    }
    if (!ReadPageFromOpenFile(*file, page, refusal, identity)) return false;
    try {
        file->Close();
    } catch (const std::system_error& failure) {
        refusal = Failed(failure);
        return false;
    }
    return true;
}

bool ReadPageToLook(const std::string& path, std::string& page, TRestoreOutcome& refusal) {
    page.clear();
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error);
    if (!file) {
        refusal = Outcome(TRestoreKind::Failed, "cannot read the file", error);
        return false;
    }
    return ReadPageFromOpenFile(*file, page, refusal);
}

bool ReadPageFromOpenFile(fs::TFile& file, std::string& page, TRestoreOutcome& refusal, fs::TFileIdentity* identity) {
    page.clear();
    try {
        const fs::TFileIdentity before = file.Identity();
        if (before.Size > MaxPageFileSize) {
            refusal = Outcome(TRestoreKind::NotAPage, "not a protected page: the file is far too big to be one");
            return false;
        }
        page.resize(static_cast<std::size_t>(before.Size));
        const std::size_t read = file.ReadFromStart(page.data(), page.size());
        const fs::TFileIdentity after = file.Identity();
        if (!(after == before)) {
            refusal = Outcome(TRestoreKind::Failed, TextChangedWhileRestored);
            return false;
        }
        if (read != page.size()) {
            refusal = Outcome(TRestoreKind::Failed, "the file could not be read in full");
            return false;
        }
        if (identity) *identity = after;
    } catch (const std::system_error& failure) {
        refusal = Failed(failure);
        return false;
    }
    return true;
}

TRestoreOutcome ReadPageFile(const std::string& path, std::string& page) {
    if (path.empty()) return Outcome(TRestoreKind::Failed, TextFileNotChosen);
    TRestoreOutcome refusal;
    if (!ReadPageFile(path, page, refusal)) return refusal;
    return Outcome(TRestoreKind::Restored, {});
}

TRestoreOutcome RestoreFile(const std::string& path, std::string_view password, bool makeBak) {
    TStrongKeyCache keys;
    return RestoreFile(path, password, makeBak, keys);
}

TRestoreOutcome RestoreFile(const std::string& path, std::string_view password, bool makeBak, TStrongKeyCache& keys) {
    fs::TReplacementBatch batch;
    TRestoreOutcome outcome = RestoreFile(path, password, makeBak, keys, batch);
    if (outcome.Kind != TRestoreKind::Restored) return outcome;
    const std::error_code error = batch.Commit().front();
    if (error == fs::MakeError(fs::TFileError::ChangedMeanwhile))
        return Outcome(TRestoreKind::Failed, TextChangedWhileRestored);
    if (error) return Outcome(TRestoreKind::Failed, error.message(), error);
    return outcome;
}

TRestoreOutcome RestoreFile(const std::string& path, std::string_view password, bool makeBak, TStrongKeyCache& keys,
                            fs::TReplacementBatch& batch, const fs::TFileIdentity* listed) {
    if (path.empty()) return Outcome(TRestoreKind::Failed, TextFileNotChosen);

    std::string page;
    fs::TFileIdentity read;
    TRestoreOutcome refusal;
    if (!ReadPageFile(path, page, refusal, &read)) return refusal;

    std::string original;
    TRestoreOutcome outcome = RestoreFromPage(page, password, original, keys);
    if (outcome.Kind != TRestoreKind::Restored) return outcome;

    // The backup is a second name of the page (a hard link, or a synced copy made under a
    // temporary name): at every moment the path holds either the whole page or the whole
    // original, and the backup either nothing or the whole page.
    // As in the job, a symbolic link stays a link: the backup lies beside the file it names.
    std::string target;
    std::string backup;
    bool backupMade = false;
    try {
        target = fs::ResolveSymbolicLinks(path);
    } catch (const std::system_error& failure) {
        return Failed(failure);
    }
    // A page of a walked tree is never reached through a link.
    if (listed && (target != path || !read.SameFileAs(*listed)))
        return Outcome(TRestoreKind::Failed, TextChangedWhileRestored);
    if (makeBak) {
        std::error_code error;
        bool named = false;
        for (int number = 0; number <= MaxNumberedBackups && !named; ++number) {
            backup = BackupName(target, number);
            named = fs::MakeSecondName(target, backup, backupMade, error);
            if (!named && error != std::errc::file_exists) {
                return Outcome(TRestoreKind::Failed, TextCannotMakeBak, error);
            }
        }
        if (!named) return Outcome(TRestoreKind::Failed, TextCannotMakeBak);
        outcome.BackupPath = backup;
        // Said only when the usual name was taken, so that the page can be found.
        if (backup != BackupName(target, 0)) outcome.Message = "restored, the protected page kept as " + backup;
    }
    try {
        fs::TPreparedFile prepared =
            fs::PrepareReplacement(path, std::string(), [&](TBufferedWriter& out) { out.Write(original); });
        // A backup made as a hard link changed the page's change time: the page as read is
        // compared with what stands at the name now, less that.
        fs::TFileIdentity expected;
        std::error_code error;
        if (!fs::IdentityOfName(target, expected, error) || !expected.SameFileAs(read) || expected.Size != read.Size ||
            expected.ModifiedSeconds != read.ModifiedSeconds ||
            expected.ModifiedNanoseconds != read.ModifiedNanoseconds) {
            fs::RemoveName(prepared.Temporary.Name);
            if (backupMade) fs::RemoveName(backup);
            return Outcome(TRestoreKind::Failed, TextChangedWhileRestored);
        }
        prepared.Watched = target;
        prepared.Expected = backupMade ? expected : read;
        if (backupMade) prepared.RemoveOnFailure = backup;
        batch.Add(std::move(prepared));
    } catch (const std::system_error& failure) {
        if (backupMade) fs::RemoveName(backup);  // the page is still at the path; let a retry make the backup
        return Failed(failure);
    }
    return outcome;
}

}  // namespace zor
