// SPDX-License-Identifier: MIT
#include "site_reseal.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "zor/problem.h"
#include "zor/restore.h"
#include "zor/strong_page.h"
#include "zor/strong_page_parser.h"
#include "zor/strong_page_reseal.h"

namespace zor::cli {

namespace {

// As for protect: new pages wait under temporary names until this many are ready.
constexpr std::size_t PagesPerCommit = 256;

constexpr const char* LeftAsItIs = "; left as it is";

// Wipes a copy of a key once it is used.
class TKeyCopy {
public:
    // Copies the key in, so the caller's own copy is not wiped by this object and remains the
    // caller's to clear.
    explicit TKeyCopy(const TStrongKeyBytes& key) : Key(key) {}
    ~TKeyCopy() { std::fill(Key.begin(), Key.end(), std::uint8_t{0}); }
    // Not copyable, so that no second object holds the same key bytes.
    TKeyCopy(const TKeyCopy&) = delete;
    TKeyCopy& operator=(const TKeyCopy&) = delete;
    TStrongKeyBytes Key;
};

}  // namespace

TPageResealer::TPageResealer(TResealKeys keys, TReport& report, TDone done)
    : Keys(keys), Report(report), Done(std::move(done)) {}

// Calls no Commit: a caller that ends with fewer than PagesPerCommit pages waiting must have
// called it, as Done runs and the locks are released there only.
TPageResealer::~TPageResealer() = default;

// Takes the lock into Locks, where it stays until the next Commit, also when the page is refused
// later in Take. A failure counts against the site, since the page may still need the new header.
bool TPageResealer::LockFolderOf(const std::string& path, const TFileItem& file) {
    std::error_code error;
    // A loop of links locks nothing: the read refuses the file.
    if (Locks.LockFolderOfFile(path, fs::FolderLockWaitMilliseconds, error)) return true;
    Refuse(file.Path, ReasonText(error), true);
    return false;
}

// Incomplete is set here and never cleared, so one such page marks the whole run, whatever later
// pages or batches do.
void TPageResealer::Refuse(const std::string& path, const std::string& why, bool ofTheSite) {
    if (ofTheSite) Incomplete = true;
    Report.Problem(path, why + LeftAsItIs);
}

TPageResealer::TTaken TPageResealer::Take(const TFileItem& file, std::size_t tag) {
    if (!file.Problem.empty()) {
        Refuse(file.Path, file.Problem, false);
        return TTaken::Refused;
    }
    TWorkPlace place;
    std::string problem;
    if (!OpenWorkPlace(file, place, problem)) {
        Refuse(file.Path, problem, false);
        return TTaken::Refused;
    }
    Stale.SweepBeside(place.Path, Report, place.Folder ? file.Path : std::string());
    // Locked before the read, and held until Commit has renamed the new page into place, so that
    // reading and replacing happen under one lock.
    if (!LockFolderOf(place.Path, file)) return TTaken::Refused;

    std::string text;
    TRestoreOutcome refusal;
    fs::TFileIdentity identity;
    if (!ReadPageFile(place.Path, text, refusal, &identity)) {
        Refuse(file.Path, ProblemText(refusal.Message, refusal.Cause), false);
        return TTaken::Refused;
    }
    // Where the listing recorded which file it saw, the file just read must be that one. Another
    // file under the same name is not re-sealed, and the site counts as incomplete because a new
    // run could take it.
    if (place.Listed && !identity.SameFileAs(*place.Listed)) {
        Refuse(file.Path, "changed while being re-sealed", true);
        return TTaken::Refused;
    }
    if (!IsStrongPageText(text)) return TTaken::NotStrong;
    TStrongPage page;
    if (!ParseStrongPage(text, page, problem)) {
        Refuse(file.Path, problem, false);
        return TTaken::Refused;
    }
    // Its header is all that is looked at here: the re-sealing opens the content itself.
    std::string().swap(page.Sealed);
    // Without slots there is nothing below that could give a key. The refusal does not count
    // against the site, since a second run would meet the same page.
    if (page.Slots.empty()) {
        Refuse(file.Path,
               "a strong page of version " + std::to_string(page.Version) +
                   ", which has no key slots: it keeps opening with the password it was protected with (restore it "
                   "and protect it again with --site to give it the site's)",
               false);
        return TTaken::Refused;
    }
    const TSiteAccess pageAccess = AccessOf(page);
    const TSiteAccess& site = Keys.Site->Access;
    if (!SameSite(pageAccess, site)) {
        Refuse(file.Path, "a page of another site", false);
        return TTaken::Refused;
    }
    // A page of the site file's key id opens with its key; a page of another one with the key
    // its own slots give the password.
    std::optional<TStrongKeyBytes> ownKey;
    // Example: a run stopped midway leaves some pages under key id A and others under B. If the
    // site file says A, the A pages take its SiteKey directly, while the B pages go through their
    // own password slot.
    if (page.KeyId == site.KeyId) {
        ownKey = Keys.Site->SiteKey;
    } else {
        ownKey = OpenSiteKey(pageAccess, TSlotKind::Password, *Keys.PasswordKey);
        if (!ownKey) {
            Refuse(file.Path, "sealed under another site key, which the password does not open", false);
            return TTaken::Refused;
        }
    }
    const TKeyCopy openWith(*ownKey);
    // The optional is wiped by hand as soon as openWith has its copy. From here openWith clears
    // the key on each way out, the refusals included.
    std::fill(ownKey->begin(), ownKey->end(), std::uint8_t{0});
    std::string rewritten;
    // Works from the whole text as read, not from the parsed page, whose sealed content was
    // dropped above.
    if (!ResealStrongPage(text, openWith.Key, *Keys.Sealing, rewritten, problem)) {
        Refuse(file.Path, problem, false);
        return TTaken::Refused;
    }
    try {
        fs::TPreparedFile prepared =
            fs::PrepareReplacement(place.Path, place.Path, [&](TBufferedWriter& out) { out.Write(rewritten); });
        prepared.Watched = prepared.Target;  // the file a link named leads to, as it was read
        // The identity taken with the read goes along with the replacement, so that a file
        // exchanged between the read and the rename comes back from Commit as ChangedMeanwhile
        // instead of being overwritten.
        prepared.Expected = identity;
        Batch.Add(std::move(prepared));
    } catch (const std::system_error& failure) {
        Refuse(file.Path, ReasonText(failure.code()), true);
        return TTaken::Refused;
    }
    // Pushed right after Batch.Add, so that entry i here and entry i in the batch are the same
    // page; Commit matches errors to pages by that position.
    Waiting.push_back({file.Path, tag, place.Folder});
    // The page just taken can be in place, or refused, before Take returns Waiting. The result
    // therefore says only that it was queued; Done and Refuse tell how it ended.
    if (Batch.Size() >= PagesPerCommit) Commit();
    return TTaken::Waiting;
}

void TPageResealer::Commit() {
    const std::vector<std::error_code> errors = Batch.Commit();
    for (std::size_t i = 0; i < Waiting.size(); ++i) {
        const std::error_code error = i < errors.size() ? errors[i] : std::error_code();
        if (error == fs::MakeError(fs::TFileError::ChangedMeanwhile)) {
            // These failures count against the site: the page was ready but still stands under its
            // old header.
            Refuse(Waiting[i].Path, "changed while being re-sealed", true);
        } else if (error) {
            Refuse(Waiting[i].Path, ReasonText(error), true);
        } else {
            ++ResealedCount;
            Done(Waiting[i].Path, Waiting[i].Tag);
        }
    }
    Waiting.clear();
    // Released only after the batch is through, since the locks cover each page from its read to
    // its rename.
    Locks.ReleaseAll();
}

}  // namespace zor::cli
