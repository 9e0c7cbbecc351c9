// SPDX-License-Identifier: MIT
#include "zor/page_icon.h"

#include <cstdint>
#include <stdexcept>

#include "zor/strong_crypto.h"

namespace zor {

namespace {

// What may stand before an SVG file's root element: a byte order mark, blanks, the XML
// declaration, comments and a document type declaration.
std::string_view AfterXmlProlog(std::string_view text) {
    // The mark counts only at the very start, so it is taken off once, before the loop.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    for (;;) {
        const std::size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return {};
        text.remove_prefix(start);
        std::string_view end;
        if (text.starts_with("<?")) {
            end = "?>";
        } else if (text.starts_with("<!--")) {
            // Must be tested before "<!", which a comment also starts with: a '>' inside the
            // comment would otherwise end it too early.
            end = "-->";
        } else if (text.starts_with("<!")) {
            end = ">";
        } else {
            return text;
        }
        // Starts after the two opening characters, so the '?' of "<?" cannot serve as part of its
        // own end, as in "<?>". A part that is not closed gives an empty view, so no root is
        // found.
        const std::size_t close = text.find(end, 2);
        if (close == std::string_view::npos) return {};
        text.remove_prefix(close + end.size());
    }
}

bool IsSvg(std::string_view bytes) {
    const std::string_view root = AfterXmlProlog(bytes);
    // The character after the name must end it, so "<svgx" is not taken for an SVG. The size test
    // guards root[4].
    return root.starts_with("<svg") && root.size() > 4 &&
           std::string_view(" \t\r\n>").find(root[4]) != std::string_view::npos;
}

// An icon directory: reserved zero, type 1, and at least one image.
bool IsIco(std::string_view bytes) {
    // The length 4 is given because the literal holds zero bytes, at which a plain C string would
    // end. The count of images takes two bytes, and either one being set is enough.
    return bytes.size() >= 6 && bytes.substr(0, 4) == std::string_view("\0\0\1\0", 4) &&
           (bytes[4] != '\0' || bytes[5] != '\0');
}

}  // namespace

// Goes by the leading bytes alone, and an empty view means no known type. In a WebP, the four
// bytes between "RIFF" and "WEBP" are the size, so they are not compared.
std::string_view PageIconMediaType(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
    if (IsIco(bytes)) return "image/x-icon";
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "image/gif";
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
    if (IsSvg(bytes)) return "image/svg+xml";
    return {};
}

// Needs just the size, so it can be asked before the content is read. The message starts with its
// verb, for the caller to put a name in front.
std::string PageIconSizeProblem(std::uint64_t size) {
    if (size <= PageIconMaxBytes) return {};
    return "is " + std::to_string(size) + " bytes; an icon is at most " + std::to_string(PageIconMaxBytes / 1024) +
           " KiB";
}

std::string PageIconProblem(std::string_view bytes) {
    // The size comes first, so an icon that is too large is refused without a look at its content.
    if (std::string problem = PageIconSizeProblem(bytes.size()); !problem.empty()) return problem;
    if (PageIconMediaType(bytes).empty()) return "is not an icon: a PNG, ICO, GIF, WebP or SVG image";
    return {};
}

std::string PageIconUrl(std::string_view bytes) {
    // Past this check the media type is known not to be empty, so the URL has one.
    if (!PageIconProblem(bytes).empty()) throw std::invalid_argument("the page's icon is not one it takes");
    return "data:" + std::string(PageIconMediaType(bytes)) + ";base64," +
           Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace zor
