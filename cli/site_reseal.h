// SPDX-License-Identifier: MIT
#pragma once
// A site's pages sealed again after a change of its key slots or of its site key, without the
// site's sources: each page keeps its prompt and scripts byte for byte and gets the new header
// (slots, key id, a new nonce) and its content sealed again. Crash-safe as every page written:
// the new page is written beside, made durable with the others of its batch and renamed into
// place, and a page that changed meanwhile is left as it is.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_list.h"
#include "report.h"
#include "stale_temporaries.h"
#include "zor/file_system.h"
#include "zor/site_access.h"

namespace zor::cli {

struct TResealKeys {
    // The site as the site file had it: its key opens the pages of its key id.
    const TSiteKeys* Site = nullptr;
    // What every page gets: the slots, the key id and the site key it is sealed under.
    const TSiteKeys* Sealing = nullptr;
    // The password's slot key: a page of another key id (one a run stopped midway left sealed
    // under an earlier or a later site key) is opened with the site key its own slots give it.
    const TStrongKeyBytes* PasswordKey = nullptr;
};

class TPageResealer {
public:
    // `done` is called for each page once it stands re-sealed at its name, with the tag it was
    // taken with.
    using TDone = std::function<void(const std::string& path, std::size_t tag)>;
    TPageResealer(TResealKeys keys, TReport& report, TDone done);
    ~TPageResealer();
    TPageResealer(const TPageResealer&) = delete;
    TPageResealer& operator=(const TPageResealer&) = delete;

    enum class TTaken { Waiting, NotStrong, Refused };
    // Takes the page: Waiting once its new text waits to be put in place, NotStrong for a file
    // that holds no strong page (nothing told), Refused when it is left as it is (told on standard
    // error: a page of another site, of an earlier version, damaged, one that cannot be read).
    TTaken Take(const TFileItem& file, std::size_t tag);
    // Puts every waiting page in place; failures are told.
    void Commit();

    // A page of the site could not be written, or changed while it was worked on: the site file
    // must stay as it was, so that the command can be run again. (A damaged page, or one of
    // another site, is only told: a second run would refuse it again.)
    bool SiteIncomplete() const { return Incomplete; }
    std::size_t Resealed() const { return ResealedCount; }

private:
    struct TWaiting {
        std::string Path;
        std::size_t Tag = 0;
        std::shared_ptr<fs::TDescriptor> Folder;  // the folder it is renamed in, kept open until then
    };

    bool LockFolderOf(const std::string& path, const TFileItem& file);
    void Refuse(const std::string& path, const std::string& why, bool ofTheSite);

    TResealKeys Keys;
    TReport& Report;
    TDone Done;
    fs::TReplacementBatch Batch;
    fs::TFolderLocks Locks;
    TStaleTemporaries Stale;
    std::vector<TWaiting> Waiting;
    bool Incomplete = false;
    std::size_t ResealedCount = 0;
};

}  // namespace zor::cli
