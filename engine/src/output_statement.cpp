// SPDX-License-Identifier: MIT
// Piece 13 of the page: the statement that writes the deciphered content.
//
// `htmN` holds the content as "%xx" escapes, one per byte. The statement turns those bytes into
// text the way a browser decodes a page it opens (byte-order mark, else the charset the
// content's own meta tag declares, else UTF-8 when the bytes are valid UTF-8, else
// windows-1252), writes it, and closes the document so that the content's load and
// DOMContentLoaded handlers run. Browsers without TextDecoder get one character per byte, as
// unescape gives them. With a new window that could not be opened (a popup blocker), the
// content goes into the page itself.
//
// The script must parse in old browsers too, so it keeps to ES3 syntax. It holds none of the
// texts the detector counts, and spells "<!--" and "-->" with escapes so that the page's
// script element is not put into its escaped state.
#include "zor/page_writer.h"

#include <string>

namespace zor {

namespace {

// Replaces htmN by the decoded text of its bytes. `declared` looks for the meta tag as Chromium
// does: through the first 1024 bytes, and further while only head elements have been seen;
// a meta tag inside a comment, a script, a style or another tag's attribute does not count.
constexpr std::string_view DecodeContent =
    R"js(htmN=(function(s){var b=unescape(s),n=b.length,a,p,label;)js" "\r\n"
    R"js(if (typeof TextDecoder=='undefined'||typeof Uint8Array=='undefined') return b;)js" "\r\n"
    R"js(a=new Uint8Array(n);for (p=0;p<n;p++) a[p]=b.charCodeAt(p);)js" "\r\n"
    R"js(function known(l){var e;try{e=new TextDecoder(l).encoding;}catch(x){return '';})js"
    R"js(if (e.indexOf('utf-16')==0) return 'utf-8';if (e=='x-user-defined') return 'windows-1252';return e;})js" "\r\n"
    R"js(function fromContent(c){var m=/charset[\t\n\f\r ]*=[\t\n\f\r ]*(?:"([^"]*)"|'([^']*)'|([^\t\n\f\r ;"']+))/i.exec(c);)js"
    R"js(return m?(m[1]||m[2]||m[3]||''):'';})js" "\r\n"
    R"js(function declared(h){var at=/^[\t\n\f\r \/]*([^\t\n\f\r \/>][^\t\n\f\r \/>=]*)(?:[\t\n\f\r ]*=[\t\n\f\r ]*(?:"([^"]*)"|'([^']*)'|([^\t\n\f\r >]*)))?/,)js"
    R"js(inHead=true,q=0,t,m,end,name,attr,v,seen,cs,pragma,need,raw;)js" "\r\n"
    R"js(for (;;){q=h.indexOf('\x3c',q);if (q<0||(!inHead&&q>=1024)) return '';t=h.substring(q);)js" "\r\n"
    R"js(if (t.substring(0,4)=='\x3c!--'){q=h.indexOf('--\x3e',q+2);if (q<0) return '';q+=3;continue;})js" "\r\n"
    R"js(m=/^\x3c(\/?)([a-z][^\t\n\f\r \/>]*)/i.exec(t);)js"
    R"js(if (!m){if (/^\x3c[!\/?]/.test(t)){q=h.indexOf('\x3e',q+1);if (q<0) return '';}q++;continue;})js" "\r\n"
    R"js(end=m[1]=='/';name=m[2].toLowerCase();q+=m[0].length;seen={};cs='';pragma=false;need=0;)js" "\r\n"
    R"js(while ((m=at.exec(h.substring(q)))){q+=m[0].length;attr=m[1].toLowerCase();)js"
    R"js(if (end||name!='meta'||seen['@'+attr]) continue;seen['@'+attr]=1;v=(m[2]||m[3]||m[4]||'').toLowerCase();)js"
    R"js(if (attr=='http-equiv'){if (v=='content-type') pragma=true;})js"
    R"js(else if (attr=='charset'){if (!cs){cs=known(v);if (cs) need=1;}})js"
    R"js(else if (attr=='content'){if (!cs){cs=known(fromContent(v));if (cs) need=2;}}})js" "\r\n"
    R"js(if (need==1||(need==2&&pragma)) return cs;)js" "\r\n"
    R"js(if (!/^(script|noscript|style|link|meta|object|title|base)$/.test(name)&&(end||(name!='html'&&name!='head'))) inHead=false;)js" "\r\n"
    R"js(if (!end&&name=='plaintext') return '';)js"
    R"js(if (!end&&/^(script|style|title|textarea|xmp|iframe|noembed|noframes)$/.test(name)){)js"
    R"js(raw=h.substring(q).search(new RegExp('\x3c/'+name+'[\\t\\n\\f\\r \\/>]','i'));if (raw<0) return '';q+=raw;}}})js" "\r\n"
    R"js(if (a[0]==0xEF&&a[1]==0xBB&&a[2]==0xBF) return new TextDecoder('utf-8').decode(a);)js"
    R"js(if (a[0]==0xFE&&a[1]==0xFF) return new TextDecoder('utf-16be').decode(a);)js"
    R"js(if (a[0]==0xFF&&a[1]==0xFE) return new TextDecoder('utf-16le').decode(a);)js" "\r\n"
    R"js(label=declared(b);if (label) return new TextDecoder(label).decode(a);)js" "\r\n"
    R"js(try{return new TextDecoder('utf-8',{fatal:true}).decode(a);}catch(x){})js"
    R"js(return new TextDecoder('windows-1252').decode(a);})(htmN);)js" "\r\n";

constexpr std::string_view Open = "if (opa==1) {";
// The page itself is rewritten from a task of its own: an "only crypt" page decodes inside its
// load event, and a document opened there never gets a load event of its own.
constexpr std::string_view WriteSameWindow =
    "(function(t){setTimeout(function(){document.write(t);document.close();},0);})(htmN);}";
// `w` is null when the browser refused the window: the content then replaces the page itself.
constexpr std::string_view WriteNewWindow =
    "if (w) {w.document.write(htmN);w.document.close();}"
    "else{(function(t){setTimeout(function(){document.write(t);document.close();},0);})(htmN);}}";

std::string Statement(std::string_view write) {
    std::string text;
    text.reserve(Open.size() + DecodeContent.size() + write.size());
    text.append(Open).append(DecodeContent).append(write);
    return text;
}

}  // namespace

std::string_view OutputStatement(bool newWindow) {
    static const std::string sameWindow = Statement(WriteSameWindow);
    static const std::string newWindowStatement = Statement(WriteNewWindow);
    return newWindow ? newWindowStatement : sameWindow;
}

}  // namespace zor
