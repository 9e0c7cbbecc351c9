// SPDX-License-Identifier: MIT
#include "site_keys.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "page_on_disk.h"
#include "zor/file_system.h"
#include "zor/problem.h"
#include "zor/restore.h"
#include "zor/strong_key.h"
#include "zor/strong_page_parser.h"

namespace zor::cli {

namespace {

namespace stdfs = std::filesystem;

// How often a run reads the site file again when another run changed it meanwhile.
constexpr int SiteFileAttempts = 5;

constexpr const char* FirstPasswordLabel = "password";

// A strong page at `path` (a path the engine opens), read whole; a file that cannot be read is none.
std::optional<TStrongPage> StrongPageAt(const std::string& path) {
    try {
        if (ProtectedPageFormatOnDisk(path) != TDetectedFormat::Strong) return std::nullopt;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    std::string text;
    TRestoreOutcome refusal;
    if (!ReadPageToLook(path, text, refusal)) return std::nullopt;
    TStrongPage page;
    std::string message;
    if (!ParseStrongPage(text, page, message)) return std::nullopt;
    return page;
}

// Pages with key slots come first: a site of earlier pages lends its salt only.
class TFoundPages {
public:
    // True once a page with key slots is found: the search is over.
    bool Take(const std::string& path, std::optional<TStrongPage> page) {
        if (!page) return false;
        const bool slotted = !page->Slots.empty();
        if (slotted || !First) First = TSitePage{path, std::move(*page)};
        return slotted;
    }
    std::optional<TSitePage> First;
};

std::optional<TSitePage> FindInOutputFolder(const std::string& outputFolder) {
    std::error_code error;
    if (!stdfs::is_directory(outputFolder, error)) return std::nullopt;
    TFoundPages found;
    for (const fs::TTreeEntry& entry : fs::WalkTree(outputFolder, IsHtmlName)) {
        if (entry.Kind != fs::TTreeEntryKind::File) continue;
        fs::TDescriptor folder;
        if (!fs::OpenFolderBelow(outputFolder, fs::DirectoryOf(entry.Relative), false, folder, error)) continue;
        if (found.Take(fs::JoinedPath(outputFolder, entry.Relative),
                       StrongPageAt(fs::AnchoredPath(folder, fs::FileNameOf(entry.Relative))))) {
            break;
        }
    }
    return std::move(found.First);
}

std::string CreatedText(const std::string& path) {
    return path + ": a new site file; protect every page of this site with --site " + path;
}

std::string UpgradedText(const std::string& path) {
    return path + ": the site file now holds a site key, with one password slot \"" + FirstPasswordLabel +
           "\" for this password";
}

void WriteSiteFileText(const TSiteFile& site, TBufferedWriter& out) { out.Write(SiteFileText(site)); }

// Made where no file stands: written beside, then given the name only if it is still free, so
// that of two runs making the site file at once exactly one makes it. The file is then written
// once more through the replacement that makes it and its folder durable; a crash before that
// leaves at worst a site file that is refused as damaged, and no page written with its keys.
bool CreateSiteFile(const std::string& path, const TSiteFile& site, bool& taken, std::string& problem) {
    taken = false;
    std::error_code error;
    try {
        // Written as a replacement is, with the bits any new file here gets, but never renamed over a file.
        fs::TTemporaryFile temporary =
            fs::PrepareReplacement(path, {}, [&](TBufferedWriter& out) { WriteSiteFileText(site, out); }).Temporary;
        try {
            temporary.File.Close();
        } catch (...) {
            fs::RemoveName(temporary.Name);
            throw;
        }
        if (!fs::RenameNoReplace(temporary.Name, path, error)) {
            fs::RemoveName(temporary.Name);
            taken = error == std::errc::file_exists;
            problem = ProblemText("cannot write the site file " + path, error);
            return false;
        }
    } catch (const std::system_error& failure) {
        problem = ProblemText("cannot write the site file " + path, failure.code());
        return false;
    }
    fs::TFileIdentity made;
    bool changed = false;
    if (!fs::IdentityOfName(path, made, error)) {
        problem = ProblemText("cannot write the site file " + path, error);
        return false;
    }
    // Changed meanwhile: another run wrote it durably itself.
    return ReplaceSiteFile(path, site, made, changed, problem) || changed;
}

}  // namespace

TSiteFileRead ReadSiteFile(const std::string& path, TSiteFileOnDisk& file, std::string& problem) {
    std::string text;
    // A file replaced while it is read (another run making it durable) is read again under its name.
    for (int attempt = 0;; ++attempt) {
        std::error_code error;
        std::optional<fs::TFile> opened = fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error);
        if (!opened) {
            std::error_code linkError;
            if (error == std::errc::no_such_file_or_directory && stdfs::is_symlink(path, linkError)) {
                // A link to nowhere: no site file to make there, and the file it names is told.
                problem = "the site file " + path + " is a symbolic link to " +
                          stdfs::read_symlink(path, linkError).string() + ", which does not exist";
                return TSiteFileRead::Refused;
            }
            if (error == std::errc::no_such_file_or_directory) return TSiteFileRead::Missing;
            problem = ProblemText("cannot read the site file " + path, error);
            return TSiteFileRead::Refused;
        }
        TRestoreOutcome refusal;
        if (ReadPageFromOpenFile(*opened, text, refusal, &file.Identity)) break;
        if (refusal.Message != TextChangedWhileRestored || attempt + 1 == SiteFileAttempts) {
            problem = refusal.Message == TextChangedWhileRestored
                          ? "the site file " + path + " kept changing while it was read"
                          : ProblemText("cannot read the site file " + path, refusal.Cause);
            return TSiteFileRead::Refused;
        }
    }
    if (!ParseSiteFile(text, file.Site, problem)) {
        problem = path + " is not a site file (" + problem + ")";
        return TSiteFileRead::Refused;
    }
    return TSiteFileRead::Read;
}

bool ReplaceSiteFile(const std::string& path, const TSiteFile& site, const fs::TFileIdentity& read, bool& changed,
                     std::string& problem) {
    changed = false;
    std::error_code error;
    try {
        fs::TPreparedFile prepared =
            fs::PrepareReplacement(path, {}, [&](TBufferedWriter& out) { WriteSiteFileText(site, out); });
        prepared.Watched = prepared.Target;  // the file a link there leads to, as it was read
        prepared.Expected = read;
        fs::TReplacementBatch batch;
        batch.Add(std::move(prepared));
        error = batch.Commit().front();
    } catch (const std::system_error& failure) {
        error = failure.code();
    }
    if (!error) return true;
    changed = error == fs::MakeError(fs::TFileError::ChangedMeanwhile);
    problem = changed ? "the site file " + path + " changed while it was being written; it is left as it is"
                      : ProblemText("cannot write the site file " + path, error);
    return false;
}

TStrongKeyBytes PasswordSlotKey(std::string_view passwordUtf8, const TSiteAccess& access) {
    return DeriveStrongKey(passwordUtf8, access.Iterations, access.Salt).Key;
}

std::optional<TSiteKeys> OpenSite(const TSiteAccess& access, const TStrongKeyBytes& passwordKey) {
    std::optional<TStrongKeyBytes> key = OpenSiteKey(access, TSlotKind::Password, passwordKey);
    if (!key) return std::nullopt;
    TSiteKeys site;
    site.Access = access;
    site.SiteKey = *key;
    std::fill(key->begin(), key->end(), std::uint8_t{0});
    return site;
}

TSiteOpening OpenSiteFile(const std::string& path, std::string_view passwordUtf8, std::uint32_t iterations,
                          TSiteKeys& keys, std::string& told, std::string& problem) {
    told.clear();
    for (int attempt = 0; attempt < SiteFileAttempts; ++attempt) {
        TSiteFileOnDisk file;
        const TSiteFileRead read = ReadSiteFile(path, file, problem);
        if (read == TSiteFileRead::Refused) return TSiteOpening::Refused;
        if (read == TSiteFileRead::Read && !file.Site.Access.Slots.empty()) {
            TStrongKeyBytes key = PasswordSlotKey(passwordUtf8, file.Site.Access);
            std::optional<TSiteKeys> opened = OpenSite(file.Site.Access, key);
            std::fill(key.begin(), key.end(), std::uint8_t{0});
            if (!opened) {
                problem = "the password opens none of the password slots of the site file " + path;
                return TSiteOpening::WrongPassword;
            }
            keys = std::move(*opened);
            return TSiteOpening::Opened;
        }
        bool again = false;
        if (read == TSiteFileRead::Read) {
            // Written before key slots: its salt and count get a site key and the first slot.
            const TSiteAccess& old = file.Site.Access;
            TStrongKey key = DeriveStrongKey(passwordUtf8, old.Iterations, old.Salt);
            TSiteKeys site = NewSite(key.Key, old.Iterations, old.Salt, FirstPasswordLabel);
            std::fill(key.Key.begin(), key.Key.end(), std::uint8_t{0});
            TSiteFile upgraded = file.Site;
            upgraded.Access = site.Access;
            if (ReplaceSiteFile(path, upgraded, file.Identity, again, problem)) {
                told = UpgradedText(path);
                keys = std::move(site);
                return TSiteOpening::Opened;
            }
        } else {
            TStrongKey key = DeriveStrongKey(passwordUtf8, iterations);
            TSiteKeys site = NewSite(key.Key, iterations, key.Salt, FirstPasswordLabel);
            std::fill(key.Key.begin(), key.Key.end(), std::uint8_t{0});
            TSiteFile made;
            made.Access = site.Access;
            if (CreateSiteFile(path, made, again, problem)) {
                told = CreatedText(path);
                keys = std::move(site);
                return TSiteOpening::Opened;
            }
        }
        // Another run made or changed the file meanwhile: its file is the site's.
        if (!again) return TSiteOpening::Refused;
    }
    problem = "the site file " + path + " kept changing while it was read";
    return TSiteOpening::Refused;
}

std::optional<TSitePage> FindSitePage(const std::vector<TFileItem>& files, const std::string& outputFolder) {
    if (!outputFolder.empty()) return FindInOutputFolder(outputFolder);
    TFoundPages found;
    for (const TFileItem& file : files) {
        if (file.SymbolicLink || file.Other || file.Backup || file.Temporary || !file.Problem.empty()) continue;
        TWorkPlace place;
        std::string problem;
        if (!OpenWorkPlace(file, place, problem)) continue;
        if (found.Take(file.Path, StrongPageAt(place.Path))) break;
    }
    return std::move(found.First);
}

}  // namespace zor::cli
