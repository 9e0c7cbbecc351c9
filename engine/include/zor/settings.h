// SPDX-License-Identifier: MIT
#pragma once
// The options of one protection job, filled by a front end and only read by the engine.
// Texts are 8-bit byte strings and are copied into the page byte for byte.
#include <cstdint>
#include <optional>
#include <string>

#include "zor/publisher.h"
#include "zor/site_access.h"
#include "zor/strong_key.h"

namespace zor {

// Classic: the enciphered hex page every version writes. Strong: AES-256-GCM under the site's
// key, which the password opens (see strong_page.h and site_access.h); "only crypt" pages are
// always classic.
enum class TPageFormat { Classic, Strong };

// What a strong page's script keeps of a right password (a key, never the password): nothing
// (Off), for the browser session (Session), or also for RememberDays days when the visitor ticks
// "Remember me" (Days).
enum class TRememberMode { Off, Session, Days };
inline constexpr std::uint32_t MinRememberDays = 1;
inline constexpr std::uint32_t MaxRememberDays = 365;

struct TProtectSettings {
    std::string Password;  // the window takes up to 1,024 characters, 32 for the classic page; see PasswordBytes()
    bool OnlyCrypt = false;
    bool NewWindow = false;
    std::string WindowWidth = "0   ";  // four characters, digits or blanks, as the masked edit hands them over
    std::string WindowHeight = "0   ";
    bool ShowToolbar = false;
    bool ShowLocation = false;
    bool ShowStatus = false;
    bool ShowMenubar = false;
    bool ShowScrollbars = false;
    bool AllowResize = false;
    bool Fullscreen = false;
    bool InsertComments = false;
    std::string CommentsText;  // lines separated by CR LF
    bool DisableRightButton = false;
    bool DisableTextSelection = false;
    bool DisableStatusBarText = false;  // never true together with ViewTimer
    bool ViewTimer = false;
    std::string TimerMinutes = "1";
    std::string TimerSeconds = "0";
    std::string TimerUrl = std::string(PublisherHomePage);
    bool MakeBak = true;
    bool KeepDateTime = false;
    TPageFormat Format = TPageFormat::Classic;
    // Strong: the site the pages are sealed for (its site key and slots), made or opened once per run.
    std::optional<TSiteKeys> StrongSite;
    // Strong: the prompt's language, a tag FindPromptLanguage knows; empty: the content's own
    // language (its <html lang>), else the visitor's browser's.
    std::string PromptLanguage;
    // Strong: the owner's words (UTF-8 plain text, see PromptOwnTextProblem); empty: the built-in text.
    std::string PromptTitle;
    std::string PromptInstructions;  // a paragraph under the heading; line breaks kept
    std::string PromptButton;
    // Strong: the "powered by" trailer among the add-ons; the classic page carries it always.
    bool CreditLine = true;
    TRememberMode Remember = TRememberMode::Session;
    std::uint32_t RememberDays = 30;  // Days: MinRememberDays to MaxRememberDays
    // Strong: the prompt shows inside a frame of another origin too (else only a link to the page).
    bool AllowFraming = false;
    // Strong: the owner's icon, the image file's bytes (see PageIconProblem); empty: an empty icon
    // of the page's own. Either way the browser asks the server for none.
    std::string PromptIcon;
    // Strong, in a copy of a site (-r -o): the page's way to the copy's root, "" or "../" repeated,
    // nothing else; there the page registers the worker that opens the site's sealed files.
    std::optional<std::string> SiteRoot;
};

}  // namespace zor
