// SPDX-License-Identifier: MIT
// A version 5 page sealed again under a new header; the prompt and the scripts stay byte for byte.
#include "zor/strong_page_reseal.h"

#include <openssl/crypto.h>

#include <memory>
#include <stdexcept>

#include "zor/strong_page_parser.h"
#include "zor/strong_page_writer.h"
#include "zor/text_writer.h"

namespace zor {

namespace {

// The opened content is wiped however the reseal ends, and may be let go of before.
struct TWipedBuffer {
    TStrongContent Bytes;
    TWipedBuffer() = default;
    TWipedBuffer(const TWipedBuffer&) = delete;
    TWipedBuffer& operator=(const TWipedBuffer&) = delete;
    ~TWipedBuffer() { Release(); }
    void Release() {
        OPENSSL_cleanse(Bytes.data(), Bytes.size());
        Bytes = TStrongContent();
    }
};

}  // namespace

bool ResealStrongPage(std::string_view page, const TSiteKeys& site, std::string& rewritten, std::string& problem) {
    return ResealStrongPage(page, site.SiteKey, site, rewritten, problem);
}

bool ResealStrongPage(std::string_view page, const TStrongKeyBytes& openWith, const TSiteKeys& sealWith,
                      std::string& rewritten, std::string& problem) {
    rewritten.clear();
    problem.clear();
    TStrongPage parsed;
    TStrongPagePlaces places;
    if (!ParseStrongPage(page, parsed, problem, &places)) return false;
    if (parsed.Version < 5) {
        problem = "the page is of version " + std::to_string(parsed.Version) +
                  ", which has no key slots; protect it again from its original";
        return false;
    }
    if (!SameSite(AccessOf(parsed), sealWith.Access)) {
        problem = "the page belongs to another site (another salt or iteration count)";
        return false;
    }
    if (sealWith.Access.Slots.empty() || sealWith.Access.Slots.size() > MaxKeySlots) {
        problem = "a page carries 1 to " + std::to_string(MaxKeySlots) + " key slots";
        return false;
    }
    TWipedBuffer content;
    std::size_t n = 0;
    if (!OpenStrongPage(parsed, openWith, content.Bytes, n)) {
        problem = "the site's key does not open the page: it was sealed under another key, or has been changed";
        return false;
    }
    // Held once, opened: the sealed bytes are not needed again.
    std::string().swap(parsed.Sealed);
    TStrongPage fields = parsed;
    fields.KeyId = sealWith.Access.KeyId;
    fields.Slots = sealWith.Access.Slots;
    // Labels stay in the site file: they would show who has access.
    for (TKeySlot& slot : fields.Slots) slot.Label.clear();
    StrongRandomBytes(fields.Nonce.data(), fields.Nonce.size());
    const std::string header = StrongHeader(fields);
    TStrongTag tag{};
    AesGcmSeal(sealWith.SiteKey, fields.Nonce, header, content.Bytes.data(), n, content.Bytes.data(), tag);

    TStringSink sink;
    // Only the header changes its length: the page grows in place of being copied as it would
    // while it is appended to.
    sink.Text.reserve(page.size() - (places.HeaderEnd - places.HeaderStart) + header.size());
    {
        TBufferedWriter out(sink);
        out.Write(page.substr(0, places.HeaderStart));
        out.Write(header);
        out.Write(page.substr(places.HeaderEnd, places.SealedStart - places.HeaderEnd));
        WriteSealedText(out, content.Bytes.data(), n, tag);
        out.Write(page.substr(places.SealedEnd));
        out.Flush();
    }
    content.Release();
    // What the writer's checks would let through only: a page that reads as written.
    TStrongPage check;
    std::string unread;
    if (!ParseStrongPage(sink.Text, check, unread)) {
        problem = "the page cannot carry this access (" + unread + ")";
        return false;
    }
    rewritten = std::move(sink.Text);
    return true;
}

}  // namespace zor
