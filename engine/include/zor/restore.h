// SPDX-License-Identifier: MIT
#pragma once
// Restoring a protected page: the original bytes back from the page, with the password
// (none for an "only crypt" page). The page is untrusted input.
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "zor/content_buffer.h"
#include "zor/file_system.h"

namespace zor {

class TStrongKeyCache;

enum class TRestoreKind { Restored, WrongPassword, NotAPage, Failed };

struct TRestoreOutcome {
    TRestoreKind Kind = TRestoreKind::NotAPage;
    std::string Message;     // clear text for the user (see problem.h)
    std::error_code Cause;   // why, where known
    std::string BackupPath;  // Restored with a backup: where the protected page was kept
};

// Deciphers the page's content with the password (ignored for "only crypt") and cuts the
// add-ons. On success `original` holds the file's bytes as they were before protection.
// The password is the text as typed, in UTF-8: a strong page derives its key from those bytes,
// a classic page numbers its characters (PasswordBytesFromUtf8; bytes already numbered that way
// number the same again).
TRestoreOutcome RestoreFromPage(std::string_view page, std::string_view password, std::string& original);
// The same with the keys of a run of restores: a strong page's key is derived once per
// password, iteration count and salt.
TRestoreOutcome RestoreFromPage(std::string_view page, std::string_view password, std::string& original,
                                TStrongKeyCache& keys);

// The file's bytes out of an opened content: everything before the last trailer (the first add-on).
TRestoreOutcome CutAddOns(std::string_view content, std::string& original);

// Reads the whole file a restore works on into `page`: Restored (with no message) when it could,
// otherwise the restore's own refusal (no file, unreadable, far too big for a page).
TRestoreOutcome ReadPageFile(const std::string& path, std::string& page);

// Restores the file at `path` in place, crash-safely; with makeBak the protected page is kept
// under the path followed by ".BAK", or, where that name is taken (usually by the backup of the
// original that protecting made), under the first free of NAME.1.BAK to NAME.99.BAK. An existing
// backup is never overwritten.
TRestoreOutcome RestoreFile(const std::string& path, std::string_view password, bool makeBak);
// The same with the keys of a run of restores.
TRestoreOutcome RestoreFile(const std::string& path, std::string_view password, bool makeBak, TStrongKeyCache& keys);

// The same as part of a batch: the original waits in `batch` for its Commit, which puts it in
// place only if the page is still as it was read (else "changed while being restored; left as it
// is", its backup removed again). With `listed` (the page as a walk of its tree found it), the
// file must still be that one, and reached through no symbolic link.
TRestoreOutcome RestoreFile(const std::string& path, std::string_view password, bool makeBak, TStrongKeyCache& keys,
                            fs::TReplacementBatch& batch, const fs::TFileIdentity* listed = nullptr);

// The text for a page that changed between being read and its original being put in place.
inline constexpr const char* TextChangedWhileRestored = "changed while being restored; left as it is";

// The largest file taken for a page: the largest page the writer makes, a strong page of
// StrongContentLimit, is the Base64 of its content and some 400 KB more (about 342 MiB).
inline constexpr std::int64_t MaxPageFileSize = std::int64_t{384} * 1024 * 1024;

// Reads a page file whole, as a restore does: a regular file only (never waiting on a FIFO), of
// at most MaxPageFileSize bytes; anything else is refused with the outcome's message and cause.
// `identity` receives the file's identity as read.
bool ReadPageFile(const std::string& path, std::string& page, TRestoreOutcome& refusal,
                  fs::TFileIdentity* identity = nullptr);
// The same for a page that is only looked at (its key, its salt): opened for reading only, so that
// a read-only page is read too.
bool ReadPageToLook(const std::string& path, std::string& page, TRestoreOutcome& refusal);
// The same from a file already open (for reading only, say): it stays open.
bool ReadPageFromOpenFile(fs::TFile& file, std::string& page, TRestoreOutcome& refusal,
                          fs::TFileIdentity* identity = nullptr);

}  // namespace zor
