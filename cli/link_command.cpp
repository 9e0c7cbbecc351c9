// SPDX-License-Identifier: MIT
// zor link: a share link for each strong page, opening it without the password being typed. A
// page with key slots gets a link slot of its own (in the site file, which can withdraw it, and
// in the pages named), and the link carries that slot's secret; a page of an earlier version
// carries its derived key in the link.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "exit_status.h"
#include "expiry_date.h"
#include "file_list.h"
#include "page_on_disk.h"
#include "password_source.h"
#include "report.h"
#include "site_keys.h"
#include "site_reseal.h"
#include "slot_labels.h"
#include "zor/problem.h"
#include "zor/share_link.h"
#include "zor/site_access.h"
#include "zor/strong_key_cache.h"
#include "zor/strong_page_parser.h"

namespace zor::cli {

namespace {

namespace stdfs = std::filesystem;

// --expires: a day of the calendar that has not ended yet.
std::string CheckExpiry(const std::string& text) {
    // The second is dropped here: CLI11 takes an empty string as a valid value and any other as
    // the error to show. LinkSlottedPages reads the date again when it needs the second.
    std::int64_t expires = 0;
    std::string problem;
    return ReadExpiryDate(text, NowSeconds(), expires, problem) ? std::string() : problem;
}

// Run makes the link of a page without key slots at once and sets the pages with slots aside, so
// that LinkSlottedPages can give them all one slot in a single pass. An object serves one Run, as
// Tags and Label are changed on the way.
class TLinkCommand final : public TCommand {
public:
    // CLI11 keeps references to the members bound here and fills them during the parse, so the
    // object must stay in place until then.
    explicit TLinkCommand(CLI::App& app) {
        Subcommand = app.add_subcommand(
            "link", "Print a share link for each strong page: its address with what opens it instead of the password");
        Subcommand->add_option("PAGE", Pages, "Strong pages the password opens")->required();
        Subcommand
            ->add_option("--base", Base,
                         "The address the current folder is published at; each page's path below it "
                         "is joined to it (default: the page's file:// address)")
            ->type_name("URL");
        Subcommand
            ->add_option("--site", SiteFile,
                         "The site file of pages with key slots: the link is a slot of its own there, which "
                         "zor access remove withdraws")
            ->type_name("FILE");
        Subcommand
            ->add_option("--label", Label, "The link's name in the site file (default: \"link\", \"link 2\", ...)")
            ->type_name("LABEL");
        Subcommand
            ->add_option("--expires", Expires,
                         "The link's last day, YYYY-MM-DD: it opens nothing after that day's end (UTC)")
            ->type_name("DATE")
            ->check(CLI::Validator(CheckExpiry, ""));
        AddPasswordOptions(*Subcommand, Password, false);
    }

    int Run() override {
        TPasswordSource passwords(Password, TPromptKind::Once);
        TReport report(true, Pages.size());
        // One entry for each page, by its index in Pages, so links come out in the order given
        // even though slotted pages are handled last; an entry left empty prints nothing.
        std::vector<std::optional<std::string>> lines(Pages.size());
        std::vector<TFileItem> slotted;  // the pages with key slots, re-sealed with the link's slot
        std::vector<std::string> addresses(Pages.size());
        for (std::size_t i = 0; i < Pages.size(); ++i) {
            const std::string& path = Pages[i];
            // The address comes first, so a page that can have none is refused before it is read
            // or a password is needed.
            if (std::string problem = AddressOf(path, addresses[i]); !problem.empty()) {
                report.Problem(path, problem + "; no link");
                continue;
            }
            std::string page;
            TRestoreOutcome refusal;
            if (!ReadPageToLook(path, page, refusal)) {
                report.Problem(path, ProblemText(refusal.Message, refusal.Cause) + "; no link");
                continue;
            }
            if (HasKeySlots(page)) {
                if (SiteFile.empty()) {
                    report.Problem(path,
                                   "a page with key slots gets a link slot of its site, which only the site file can "
                                   "withdraw: give --site FILE; no link");
                    continue;
                }
                TFileItem item;
                // FoundInFolder and Listed keep their defaults, so this counts as a file given by
                // name and is worked on by its plain path.
                item.Path = path;
                item.Relative = fs::FileNameOf(path);
                slotted.push_back(std::move(item));
                // Tags grows in step with slotted: when only the first and third of three pages
                // have key slots, Tags is {0, 2}, and slotted[1] belongs to Pages[2].
                Tags.push_back(i);
                continue;
            }
            // Only strong pages are turned away here; any other page goes on to ShareLinkKeyFor,
            // whose outcome decides.
            if (IsStrongPageText(page) && (!Expires.empty() || !Label.empty())) {
                report.Problem(path,
                               "a strong page without key slots opens with its key itself, which --expires and "
                               "--label do not apply to; no link");
                continue;
            }
            std::string typed;
            // The password is fetched only when a page gets this far, so a run whose pages were
            // all refused earlier never needs one.
            if (!passwords.GetTypedFor(report, typed)) return ExitWrongUsage;
            const TShareLinkOutcome outcome = ShareLinkKeyFor(page, typed, Keys);
            if (!outcome.Done) {
                report.Problem(path, outcome.Problem + "; no link");
                continue;
            }
            lines[i] = addresses[i] + "#zor-key=" + outcome.Key;
        }
        if (!slotted.empty()) {
            const int status = LinkSlottedPages(slotted, passwords, addresses, lines, report);
            // Links already made for pages without slots are still printed when the slotted ones
            // fail as a whole.
            if (status != ExitAllDone) {
                PrintLines(lines);
                return status;
            }
        }
        PrintLines(lines);
        return report.ExitStatus();
    }

private:
    // A strong page that cannot be parsed counts as having no slots; its message is dropped here,
    // and the page goes the way of those without slots.
    static bool HasKeySlots(std::string_view page) {
        if (!IsStrongPageText(page)) return false;
        TStrongPage parsed;
        std::string message;
        return ParseStrongPage(page, parsed, message) && !parsed.Slots.empty();
    }

    static void PrintLines(const std::vector<std::optional<std::string>>& lines) {
        for (const auto& line : lines) {
            // The result of the write is not looked at here: main flushes standard output at the
            // end and turns a write error into a failing status.
            if (line) static_cast<void>(std::fprintf(stdout, "%s\n", line->c_str()));
        }
    }

    // One link slot for all the pages named: added to each page (sealed again), then to the site
    // file, so that a run stopped midway leaves no slot in the site file that no page carries.
    int LinkSlottedPages(const std::vector<TFileItem>& slotted, TPasswordSource& passwords,
                         const std::vector<std::string>& addresses, std::vector<std::optional<std::string>>& lines,
                         TReport& report) {
        TSiteFileOnDisk file;
        std::string problem;
        switch (ReadSiteFile(SiteFile, file, problem)) {
            case TSiteFileRead::Read:
                break;
            case TSiteFileRead::Missing:
                report.Refusal("zor: there is no site file " + SiteFile + "; no link");
                return ExitSomeFileFailed;
            case TSiteFileRead::Refused:
                report.Refusal("zor: " + problem + "; no link");
                return ExitSomeFileFailed;
        }
        if (file.Site.Access.Slots.empty()) {
            report.Refusal("zor: the site file " + SiteFile +
                           " has no key slots yet: its pages are of an earlier version; no link");
            return ExitSomeFileFailed;
        }
        // The free label is chosen before the check below, so a label made here passes the same
        // test as one the user typed. It is written back to the member and used for the slot.
        if (Label.empty()) Label = FreeLabel(file.Site.Access, "link");
        if (problem = NewSlotProblem(file.Site, Label); !problem.empty()) {
            report.Refusal("zor: " + problem + "; no link");
            return ExitWrongUsage;
        }
        // Stays 0 when --expires is not given. A given day is held against the clock again, as it
        // may have ended since the options were parsed.
        std::int64_t expires = 0;
        if (!Expires.empty() && !ReadExpiryDate(Expires, NowSeconds(), expires, problem)) {
            report.Refusal("zor: --expires " + problem + "; no link");
            return ExitWrongUsage;
        }
        std::string typed;
        if (!passwords.GetTypedFor(report, typed)) return ExitWrongUsage;
        TStrongKeyBytes passwordKey = PasswordSlotKey(typed, file.Site.Access);
        const std::optional<TSiteKeys> site = OpenSite(file.Site.Access, passwordKey);
        if (!site) {
            std::fill(passwordKey.begin(), passwordKey.end(), std::uint8_t{0});
            report.Refusal("zor: the password opens none of the password slots of the site file " + SiteFile +
                           "; no link");
            return ExitSomeFileFailed;
        }
        const TLinkSecret secret = NewLinkSecret();
        TStrongKeyBytes linkKey = LinkSlotKey(secret, file.Site.Access.Salt);
        // A copy with the new slot added: *site keeps the keys as the site file has them now, and
        // the re-sealer is given both.
        TSiteKeys sealing = *site;
        AddSlot(sealing, TSlotKind::Link, linkKey, Label, expires);
        std::fill(linkKey.begin(), linkKey.end(), std::uint8_t{0});

        const std::string fragment = "#" + LinkFragment(secret);
        std::vector<std::size_t> linked;
        // The re-sealer is handed pointers to these locals and a callback that fills `linked`, so
        // all of them must live until Commit has returned.
        TPageResealer resealer({&*site, &sealing, &passwordKey}, report,
                               [&](const std::string&, std::size_t tag) { linked.push_back(tag); });
        for (std::size_t i = 0; i < slotted.size(); ++i) {
            // Run found this page strong when it read it, so a different answer now means the file
            // changed between the two reads.
            if (resealer.Take(slotted[i], Tags[i]) == TPageResealer::TTaken::NotStrong) {
                report.Problem(slotted[i].Path, "changed while being read; no link");
            }
        }
        resealer.Commit();
        // Zeroed only after Commit, because the re-sealer was given a pointer to this key and not
        // a copy made here.
        std::fill(passwordKey.begin(), passwordKey.end(), std::uint8_t{0});
        if (linked.empty()) return ExitSomeFileFailed;  // no page carries the slot: the site file stays as it was
        TSiteFile changed = file.Site;
        // Only the access part is replaced; everything else in the site file goes back as it was
        // read.
        changed.Access = sealing.Access;
        bool changedMeanwhile = false;
        // The identity is the one from the first read, taken before any page was sealed. If the
        // file cannot be replaced, no link is handed out, since the site file would hold no slot
        // to withdraw it by.
        if (!ReplaceSiteFile(SiteFile, changed, file.Identity, changedMeanwhile, problem)) {
            report.Refusal("zor: " + problem + "; no link");
            return ExitSomeFileFailed;
        }
        // All pages share one fragment, so withdrawing the slot ends every link of this run
        // together. Pages whose tag never reached `linked` keep an empty line.
        for (const std::size_t tag : linked) lines[tag] = addresses[tag] + fragment;
        // This says only that the pass went through: Run then returns the report's own status,
        // which covers single pages that failed.
        return ExitAllDone;
    }

    // The page's address: below --base by its path from the current folder, else its file:// address.
    std::string AddressOf(const std::string& path, std::string& address) const {
        std::error_code error;
        // The path is normalised as text, here and for the current folder below, so
        // "docs/../a.html" becomes "a.html" without a symbolic link being followed.
        const stdfs::path absolute = stdfs::absolute(path, error).lexically_normal();
        if (error) return ReasonText(error);
        if (Base.empty()) {
            address = FileAddress(absolute.generic_string());
            return {};
        }
        const stdfs::path here = stdfs::current_path(error);
        if (error) return ReasonText(error);
        const stdfs::path relative = absolute.lexically_relative(here.lexically_normal());
        // From /site, the page /site/docs/a.html gives "docs/a.html", while /other/a.html gives
        // "../other/a.html" and is refused. The result is empty when no relative path exists, as
        // between two drives.
        if (relative.empty() || *relative.begin() == "..") {
            return "the page is not below the current folder, which --base names";
        }
        address = JoinedAddress(Base, relative.generic_string());
        return {};
    }

    std::vector<std::string> Pages;
    std::string Base;
    std::string SiteFile;
    std::string Label;
    std::string Expires;
    TPasswordOptions Password;
    TStrongKeyCache Keys;
    std::vector<std::size_t> Tags;  // the index among Pages of each page with key slots
};

}  // namespace

// The constructor adds the subcommand to `app`, so this has to run before main parses the
// arguments.
std::unique_ptr<TCommand> MakeLinkCommand(CLI::App& app) { return std::make_unique<TLinkCommand>(app); }

}  // namespace zor::cli
