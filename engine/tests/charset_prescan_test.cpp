// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "encoding/charset_prescan.h"
#include "encoding_test_page.h"

namespace zor {
namespace {

using testpage::Page;

// The charset declarations the page's script used to find for itself in the browser, with what
// it found; the prescan must find the same.
TEST(PrescanCharset, FindsWhatTheBrowsersFind) {
    const struct {
        const char* name;
        std::string head;
        std::string body;
        std::string_view expected;
    } cases[] = {
        {"meta charset", "<meta charset=\"utf-8\">", "", "utf-8"},
        {"http-equiv in upper case, unquoted", "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; Charset=UTF-8\">",
         "", "utf-8"},
        {"no declaration", "", "", ""},
        {"http-equiv", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", "",
         "windows-1251"},
        {"meta charset with an alias in single quotes", "<meta charset='cp1251'>", "", "windows-1251"},
        {"iso-8859-1 is windows-1252", "<meta charset=\"iso-8859-1\">", "", "windows-1252"},
        {"inside a comment", "<!-- <meta charset=\"windows-1251\"> --><meta charset=\"utf-8\">", "", "utf-8"},
        {"inside another tag's attribute",
         "<link rel=\"x\" title=\"<meta charset=windows-1251>\"><meta charset=\"utf-8\">", "", "utf-8"},
        {"content without charset= declares nothing",
         "<meta http-equiv=\"Content-Type\" content=\"text/html\"><meta charset=\"windows-1251\">", "", "windows-1251"},
        {"inside a script", "<script>var example = '<meta charset=\"windows-1251\">';</script><meta charset=\"utf-8\">",
         "", "utf-8"},
        {"behind more than 1024 bytes of head",
         "<style>/* " + std::string(1500, '-') + " */</style><script>var s = \"" + std::string(300, 'x') +
             "\";</script><meta charset=\"windows-1251\">",
         "", "windows-1251"},
        {"in the body within 1024 bytes", "", "<p>intro</p><meta charset=\"windows-1251\">", "windows-1251"},
        {"in the body behind 1024 bytes", "", "<p>" + std::string(1120, 'p') + "</p><meta charset=\"windows-1251\">",
         ""},
        {"an unknown label", "<meta charset=\"x-no-such-charset\">", "", ""},
        {"a declared UTF-16 means UTF-8", "<meta charset=\"utf-16\">", "", "utf-8"},
        {"x-user-defined means windows-1252", "<meta charset=\"x-user-defined\">", "", "windows-1252"},
        {"a replacement label declares nothing", "<meta charset=\"iso-2022-kr\">", "", ""},
        {"content charset without http-equiv", "<meta content=\"text/html; charset=koi8-r\">", "", ""},
        {"http-equiv after the content", "<meta content=\"text/html;charset = 'koi8-r'\" http-equiv=content-type>", "",
         "koi8-r"},
        {"the first charset attribute counts", "<meta charset=\"koi8-r\" charset=\"utf-8\">", "", "koi8-r"},
        {"an unclosed comment hides the rest", "<!-- <p>", "<meta charset=\"koi8-r\">", ""},
        {"an end tag named meta", "</meta charset=\"koi8-r\"><meta charset=\"euc-jp\">", "", "euc-jp"},
        {"in a title", "<title><meta charset=\"koi8-r\"></title><meta charset=\"gbk\">", "", "gbk"},
        {"behind plaintext", "", "<plaintext><meta charset=\"koi8-r\">", ""},
        {"a doctype and a processing instruction first", "<!DOCTYPE html><?xml x?><meta charset=shift_jis>", "",
         "shift_jis"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrescanCharset(Page(c.head, c.body)), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace zor
