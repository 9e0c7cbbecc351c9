// Temporary: the plain output statement, until its own implementation lands.
#include "zor/page_writer.h"

namespace zor {

std::string_view OutputStatement(bool newWindow) {
    return newWindow ? "if (opa==1) {with(w.document){write(unescape(htmN));}}"
                     : "if (opa==1) {document.write(unescape(htmN));}";
}

}  // namespace zor
