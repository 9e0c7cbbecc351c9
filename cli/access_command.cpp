// SPDX-License-Identifier: MIT
// zor access: the passwords and links that open a site (its key slots), listed, added, withdrawn,
// and its site key renewed; the site file and every page of the site below a folder changed
// together, without the site's sources and without the other slots' passwords.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "each_file.h"
#include "ending_signals.h"
#include "exit_status.h"
#include "expiry_date.h"
#include "file_list.h"
#include "password_source.h"
#include "report.h"
#include "site_keys.h"
#include "site_reseal.h"
#include "slot_labels.h"
#include "zor/password_strength.h"
#include "zor/site_access.h"
#include "zor/site_file.h"

namespace zor::cli {

namespace {

namespace stdfs = std::filesystem;

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string SlotKindText(TSlotKind kind) { return kind == TSlotKind::Password ? "password" : "link"; }

class TAccessCommand final : public TCommand {
public:
    explicit TAccessCommand(CLI::App& app) {
        Subcommand = app.add_subcommand(
            "access", "List, add and withdraw the passwords and links that open a site, and renew its key");
        Subcommand->require_subcommand(1);

        List = Subcommand->add_subcommand("list", "List the site file's passwords and links (no password needed)");
        AddSiteOption(*List);

        Add = Subcommand->add_subcommand(
            "add", "Give the site a further password: in the site file and every page of the site below FOLDER");
        AddSiteOption(*Add);
        Add->add_option("--label", Label, "The new password's name in the site file (default: \"password 2\", ...)")
            ->type_name("LABEL");
        AddNewPasswordOption(*Add, NewPassword);
        AddPageOptions(*Add);
        Add->footer(
            "The password is read from --password-file, else from the environment variable ZOR_PASSWORD, else asked "
            "on the terminal without echo; the new password from --new-password-file, else asked twice on the "
            "terminal. Neither is ever taken from the command line.\n");

        Remove = Subcommand->add_subcommand(
            "remove",
            "Withdraw a password or link: from the site file and every page of the site below FOLDER (the last "
            "password stays)");
        Remove->add_option("LABEL", Label, "The password's or link's name in the site file")->required();
        AddSiteOption(*Remove);
        AddPageOptions(*Remove);

        Rotate = Subcommand->add_subcommand(
            "rotate",
            "Give the site a new site key: every page of the site below FOLDER sealed again, its passwords and "
            "links kept; keys browsers kept open nothing more");
        AddSiteOption(*Rotate);
        AddPageOptions(*Rotate);
    }

    int Run() override {
        if (List->parsed()) return ListSlots();
        return ChangeAccess();
    }

private:
    void AddSiteOption(CLI::App& command) {
        command.add_option("--site", SiteFile, "The site file: its salt, iteration count and key slots")
            ->type_name("FILE")
            ->required();
    }

    void AddPageOptions(CLI::App& command) {
        command.add_option("FOLDER", Folder, "The folder of the site's pages: every page below it")->required();
        AddPasswordOptions(command, Password, false);
        command.add_flag("-q,--quiet", Quiet, "Print nothing for pages that went well");
    }

    // The site file with its slots; false when there is none, it cannot be read, or it has no slots yet.
    bool ReadSlots(TSiteFileOnDisk& file, TReport& report) const {
        std::string problem;
        switch (ReadSiteFile(SiteFile, file, problem)) {
            case TSiteFileRead::Read:
                break;
            case TSiteFileRead::Missing:
                report.Refusal("zor: there is no site file " + SiteFile + "; nothing was changed");
                return false;
            case TSiteFileRead::Refused:
                report.Refusal("zor: " + problem + "; nothing was changed");
                return false;
        }
        if (!file.Site.Access.Slots.empty()) return true;
        report.Refusal("zor: the site file " + SiteFile +
                       " has no key slots yet (it was written before them): protect a page of the site with --site " +
                       SiteFile + " to give it its first; nothing was changed");
        return false;
    }

    // One line per slot, then their count: "password  LABEL", "link      LABEL  expires DATE".
    int ListSlots() const {
        TReport report(false, 0);
        TSiteFileOnDisk file;
        if (!ReadSlots(file, report)) return ExitSomeFileFailed;
        const std::int64_t now = NowSeconds();
        std::size_t passwords = 0;
        std::string lines;
        for (const TKeySlot& slot : file.Site.Access.Slots) {
            if (slot.Kind == TSlotKind::Password) {
                ++passwords;
                lines += "password  " + slot.Label + "\n";
                continue;
            }
            lines += "link      " + slot.Label + "  ";
            if (slot.Expires == 0) {
                lines += "never\n";
            } else {
                lines += "expires " + ExpiryDateText(slot.Expires) + (slot.Expires < now ? " (expired)\n" : "\n");
            }
        }
        const std::size_t links = file.Site.Access.Slots.size() - passwords;
        lines += Counted(file.Site.Access.Slots.size(), "key slot", "key slots") + ": " +
                 Counted(passwords, "password", "passwords") + ", " + Counted(links, "link", "links") + "\n";
        static_cast<void>(std::fputs(lines.c_str(), stdout));
        return ExitAllDone;
    }

    // What is asked is checked before any password: a label taken or missing, the last password.
    int CheckRequest(const TSiteFile& site, TReport& report) {
        std::error_code error;
        if (!stdfs::is_directory(Folder, error)) {
            report.Refusal("zor: " + Folder + " is not a folder: the site's pages are looked for below a folder");
            return ExitWrongUsage;
        }
        if (Add->parsed()) {
            if (Label.empty()) Label = FreeLabel(site.Access, "password");
            if (const std::string problem = NewSlotProblem(site, Label); !problem.empty()) {
                report.Refusal("zor: " + problem + "; nothing was changed");
                return ExitWrongUsage;
            }
        }
        if (Remove->parsed()) {
            const TKeySlot* slot = SlotLabelled(site.Access, Label);
            if (slot == nullptr) {
                report.Refusal("zor: the site file " + SiteFile + " has no slot labelled \"" + Label +
                               "\"; nothing was changed");
                return ExitSomeFileFailed;
            }
            if (slot->Kind == TSlotKind::Password && PasswordSlotCount(site.Access) == 1) {
                report.Refusal("zor: \"" + Label +
                               "\" is the site's last password, which cannot be withdrawn (add another first); "
                               "nothing was changed");
                return ExitSomeFileFailed;
            }
        }
        return ExitAllDone;
    }

    // The new password's slot key: the password read or asked twice on the terminal (none to be
    // had is wrong usage), refused where it opens a slot already.
    int NewSlotKey(const TSiteAccess& access, TReport& report, TStrongKeyBytes& key) {
        TPasswordSource source(NewPassword, TPromptKind::Twice);
        std::string typed, problem;
        if (!source.GetTyped(typed, problem)) {
            report.Refusal("zor: " + problem + "; nothing was changed");
            return ExitWrongUsage;
        }
        if (const auto warning = WeakPasswordWarning(typed, access.Iterations)) report.Note("warning: " + *warning);
        key = PasswordSlotKey(typed, access);
        std::size_t which = 0;
        std::optional<TStrongKeyBytes> opened = OpenSiteKey(access, TSlotKind::Password, key, &which);
        if (!opened) return ExitAllDone;
        std::fill(opened->begin(), opened->end(), std::uint8_t{0});
        std::fill(key.begin(), key.end(), std::uint8_t{0});
        report.Refusal("zor: the new password opens the slot \"" + access.Slots[which].Label +
                       "\" already; nothing was changed");
        return ExitSomeFileFailed;
    }

    // The pages are sealed again first and the site file is written last. A run stopped midway
    // (killed, or a page it could not write) thus leaves the site file as it was, and the same
    // command run again does all the work again: a page it rewrote already opens with the key its
    // own slots give the password, whatever key id it has by then. The site file is left as it was
    // too where a page of the site could not be written, so that the run can be repeated.
    int ChangeAccess() {
        TReport report(Quiet, 0);
        TSiteFileOnDisk file;
        if (!ReadSlots(file, report)) return ExitSomeFileFailed;
        if (const int status = CheckRequest(file.Site, report); status != ExitAllDone) return status;

        TPasswordSource passwords(Password, TPromptKind::Once);
        std::string typed;
        if (!passwords.GetTypedFor(report, typed)) return ExitWrongUsage;
        TStrongKeyBytes passwordKey = PasswordSlotKey(typed, file.Site.Access);
        const std::optional<TSiteKeys> site = OpenSite(file.Site.Access, passwordKey);
        const auto wipePasswordKey = [&] { std::fill(passwordKey.begin(), passwordKey.end(), std::uint8_t{0}); };
        if (!site) {
            wipePasswordKey();
            report.Refusal("zor: the password opens none of the password slots of the site file " + SiteFile +
                           "; nothing was changed");
            return ExitSomeFileFailed;
        }
        TSiteKeys sealing = *site;
        std::string change;
        if (Add->parsed()) {
            TStrongKeyBytes newKey{};
            if (const int status = NewSlotKey(file.Site.Access, report, newKey); status != ExitAllDone) {
                wipePasswordKey();
                return status;
            }
            AddSlot(sealing, TSlotKind::Password, newKey, Label);
            std::fill(newKey.begin(), newKey.end(), std::uint8_t{0});
            change = "password \"" + Label + "\" added";
        } else if (Remove->parsed()) {
            auto& slots = sealing.Access.Slots;
            const auto removed =
                std::find_if(slots.begin(), slots.end(), [&](const TKeySlot& slot) { return slot.Label == Label; });
            change = SlotKindText(removed->Kind) + " \"" + Label + "\" withdrawn";
            slots.erase(removed);
        } else {
            RotateSiteKey(sealing);
            change = "a new site key";
        }

        const std::vector<TFileItem> files = ListFiles({Folder}, true);
        TReport pages(Quiet, files.size());
        TPageResealer resealer({&*site, &sealing, &passwordKey}, pages,
                               [&](const std::string& path, std::size_t) { pages.Done(path, "re-sealed"); });
        ForEachFile(files, pages, [&](const TFileItem& page) {
            if (page.SymbolicLink) {
                pages.Done(page.Path, "skipped (symbolic link)");
            } else {
                resealer.Take(page, 0);
            }
            return true;
        });
        resealer.Commit();
        wipePasswordKey();
        if (EndingSignal() != 0) return ExitSomeFileFailed;  // the site file as it was: the run can be repeated
        if (resealer.SiteIncomplete()) {
            pages.Refusal("zor: the site file " + SiteFile +
                          " is left as it was, since not every page of the site could be re-sealed; run the "
                          "command again");
            return ExitSomeFileFailed;
        }
        TSiteFile changed = file.Site;
        changed.Access = sealing.Access;
        bool changedMeanwhile = false;
        std::string problem;
        if (!ReplaceSiteFile(SiteFile, changed, file.Identity, changedMeanwhile, problem)) {
            pages.Refusal("zor: " + problem + "; run the command again");
            return ExitSomeFileFailed;
        }
        pages.Done(SiteFile, change + "; " + Counted(resealer.Resealed(), "page", "pages") + " re-sealed");
        return pages.ExitStatus();
    }

    CLI::App* List = nullptr;
    CLI::App* Add = nullptr;
    CLI::App* Remove = nullptr;
    CLI::App* Rotate = nullptr;
    std::string SiteFile;
    std::string Folder;
    std::string Label;
    bool Quiet = false;
    TPasswordOptions Password;
    TPasswordOptions NewPassword;
};

}  // namespace

std::unique_ptr<TCommand> MakeAccessCommand(CLI::App& app) { return std::make_unique<TAccessCommand>(app); }

}  // namespace zor::cli
