// SPDX-License-Identifier: MIT
#include "page_share_link.h"

#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "zor/problem.h"
#include "zor/restore.h"
#include "zor/share_link.h"
#include "zor/site_access.h"
#include "zor/strong_key_cache.h"
#include "zor/strong_page_parser.h"
#include "zor/strong_page_reseal.h"
#include "zor/text_writer.h"

namespace {

namespace fs = zor::fs;

// Makes a share link in two steps: ReadLinkPage takes the page's text together with the identity
// of the file it came from, and PageLinkFragment later turns these and a password into the link's
// fragment. A strong page of version 5 or above is opened, given a slot, sealed again and replaced
// on disk; anything else is only read. The identity travels from the first step to the commit, so
// a page altered in between is noticed. Refusals come back as an outcome whose Done stays false.
TPageLinkOutcome Refused(std::string problem) {
    TPageLinkOutcome outcome;
    outcome.Problem = std::move(problem);
    return outcome;
}

// Checked before the slow derivation: a page the user may not write gets no slot.
std::string WriteProblem(const std::string& path) {
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadWriteShared, error);
    if (file) {
        try {
            // Nothing is written: opening for writing and closing is the whole test. Close may
            // throw, and its code then falls through to the same message as a failed open.
            file->Close();
            return {};
        } catch (const std::system_error& failure) {
            error = failure.code();
        }
    }
    return zor::ProblemText("the page cannot be written, so it takes no link slot", error);
}

// Puts `rewritten` in the place of the page, provided the file there is still the one read.
std::string ReplacePage(const std::string& path, const TLinkPage& page, const std::string& rewritten) {
    std::error_code committed;
    try {
        fs::TReplacementBatch batch;
        // A symbolic link stays a link: the file it names is the one replaced and watched.
        fs::TPreparedFile prepared =
            fs::PrepareReplacement(path, std::string(), [&](zor::TBufferedWriter& out) { out.Write(rewritten); });
        prepared.Watched = fs::ResolveSymbolicLinks(path);
        // The identity dates from the read, before the slow key derivation, so the commit can tell
        // a file changed during those seconds.
        prepared.Expected = page.Identity;
        batch.Add(std::move(prepared));
        // The batch holds one file, so the first result is this page's.
        committed = batch.Commit().front();
    } catch (const std::system_error& failure) {
        committed = failure.code();
    }
    // Tested before the general case, which would also match this code and hide the more exact
    // reason.
    if (committed == fs::MakeError(fs::TFileError::ChangedMeanwhile)) return std::string(TextChangedWhileLinked);
    if (committed) return zor::ProblemText("the page could not be written again; left as it is", committed);
    return {};
}

TPageLinkOutcome AddLinkSlotToPage(const std::string& path, const TLinkPage& page, const zor::TStrongPage& parsed,
                                   std::string_view passwordUtf8) {
    if (std::string problem = WriteProblem(path); !problem.empty()) return Refused(std::move(problem));
    // Declared outside the block because the site key must outlive it, while the key cache and the
    // decrypted content end with it.
    zor::TSiteKeys site;
    {
        zor::TStrongKeyCache keys;
        zor::TStrongContent plain;
        std::size_t length = 0;
        switch (zor::OpenStrongPage(parsed, passwordUtf8, keys, plain, length, &site.SiteKey)) {
            case zor::TStrongOpening::Opened:
                break;
            case zor::TStrongOpening::WrongPassword:
                return Refused("the password does not open the page");
            case zor::TStrongOpening::Changed:
                return Refused("the page has been changed: the password is right, but its content does not open");
        }
    }
    // The page's existing access data must be in place before the slot is added, since the page is
    // sealed again from this object.
    site.Access = zor::AccessOf(parsed);
    TPageLinkOutcome outcome;
    try {
        // A page carries no labels: they stay in a site file.
        outcome.Fragment = zor::AddLinkSlot(site, std::string());
    } catch (const std::invalid_argument& full) {
        return Refused(full.what());
    }
    std::string rewritten;
    std::string problem;
    if (!zor::ResealStrongPage(page.Text, site, rewritten, problem)) return Refused(std::move(problem));
    // The outcome already holds a fragment here. A failure returns a fresh refusal instead, so no
    // link is given out for a slot that never reached the file.
    if (problem = ReplacePage(path, page, rewritten); !problem.empty()) return Refused(std::move(problem));
    outcome.Done = true;
    outcome.SlotAdded = true;
    return outcome;
}

}  // namespace

bool ReadLinkPage(const std::string& path, TLinkPage& page, std::string& problem) {
    page = TLinkPage();
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error);
    zor::TRestoreOutcome refusal;
    if (!file) {
        problem = "cannot read the file";
        return false;
    }
    // Text and identity come from the same open file, so they belong together even if the path is
    // replaced meanwhile.
    if (!zor::ReadPageFromOpenFile(*file, page.Text, refusal, &page.Identity)) {
        problem = refusal.Message;
        return false;
    }
    return true;
}

TPageLinkOutcome PageLinkFragment(const std::string& path, const TLinkPage& page, std::string_view passwordUtf8) {
    zor::TStrongPage parsed;
    std::string message;
    // A failed parse and a version below 5 take the same way on: version 4 goes to
    // ShareLinkKeyFor, version 5 gets a slot. The parser's message is dropped, as ShareLinkKeyFor
    // gives its own.
    if (zor::ParseStrongPage(page.Text, parsed, message) && parsed.Version >= 5)
        return AddLinkSlotToPage(path, page, parsed, passwordUtf8);
    // Versions 1 to 4, and whatever is no strong page, as they always were: only read.
    zor::TStrongKeyCache keys;
    const zor::TShareLinkOutcome key = zor::ShareLinkKeyFor(page.Text, passwordUtf8, keys);
    if (!key.Done) return Refused(key.Problem);
    TPageLinkOutcome outcome;
    outcome.Done = true;
    outcome.Fragment = "zor-key=" + key.Key;
    return outcome;
}
