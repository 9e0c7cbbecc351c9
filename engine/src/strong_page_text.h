#pragma once
// Texts of the strong page that its writer, its parser and the detector rely on. None of them
// holds a marker text the classic page is recognised by.
#include <string_view>

namespace zor::strong_text {

inline constexpr std::string_view HeaderMagic = "zor-strong";
inline constexpr char HeaderSeparator = ':';

// Everything before the header: a small, accessible prompt that works offline. The form is
// hidden until the script has checked that the browser can decrypt here, and its field has no
// name, so nothing the visitor types can ever be submitted to an address.
// The page is ASCII; it declares the content's encoding, so that the document written from it
// keeps the original's (forms in the content submit in it).
inline constexpr std::string_view HeadBeforeEncoding =
    "<!DOCTYPE html>\r\n"
    "<html lang=\"en\">\r\n"
    "<head>\r\n"
    "<meta charset=\"";
inline constexpr std::string_view Head =
    "\">\r\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
    "<meta name=\"color-scheme\" content=\"light dark\">\r\n"
    "<meta name=\"generator\" content=\"Zor-html\">\r\n"
    "<title>Protected page</title>\r\n"
    "<style>\r\n"
    "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
    "font:16px/1.4 system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;background:#f4f4f5;color:#18181b}\r\n"
    "main{box-sizing:border-box;width:100%;max-width:22rem;margin:1rem;padding:1.5rem;border-radius:.75rem;"
    "background:#fff;box-shadow:0 1px 4px rgba(0,0,0,.2)}\r\n"
    "label{display:block;font-weight:600;margin-bottom:.5rem}\r\n"
    "input,button{box-sizing:border-box;width:100%;font:inherit;padding:.6rem .75rem;border-radius:.5rem}\r\n"
    "input{border:1px solid #71717a;background:inherit;color:inherit}\r\n"
    "button{margin-top:.75rem;border:0;background:#1d4ed8;color:#fff;cursor:pointer}\r\n"
    "button:disabled{opacity:.75;cursor:progress}\r\n"
    "p{margin:.75rem 0 0}\r\n"
    "#zor-message{min-height:1.4em;color:#b91c1c;font-weight:600}\r\n"
    "@media (prefers-color-scheme:dark){body{background:#18181b;color:#f4f4f5}"
    "main{background:#27272a;box-shadow:none}input{border-color:#a1a1aa}#zor-message{color:#fca5a5}}\r\n"
    "</style>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<main>\r\n"
    "<noscript><p>This page is protected by a password and needs JavaScript to open. "
    "Turn JavaScript on for this page and reload it.</p></noscript>\r\n"
    "<form id=\"zor-unlock\" hidden>\r\n"
    "<label for=\"zor-password\">Password</label>\r\n"
    "<input id=\"zor-password\" type=\"password\" autocomplete=\"current-password\" autofocus "
    "aria-describedby=\"zor-message\">\r\n"
    "<button id=\"zor-open\" type=\"submit\">Open page</button>\r\n"
    "<p id=\"zor-message\" role=\"status\" aria-live=\"assertive\"></p>\r\n"
    "</form>\r\n"
    "<p id=\"zor-insecure\" role=\"alert\" hidden>This page cannot be opened here. It is protected by a password, "
    "and your browser allows the decryption it needs only on secure (https) connections and in files opened "
    "from your own computer, not on a page loaded over plain http from another computer. Open it through an "
    "https address, or save it and open the saved file.</p>\r\n"
    "</main>\r\n"
    "<script>\r\n";

inline constexpr std::string_view HeaderLineStart = "var zorStrong = \"";
inline constexpr std::string_view SealedLineStart = "\";\r\nvar zorSealed = \"";
inline constexpr std::string_view SealedLineEnd = "\";\r\n";
// How the sealed text's line starts, whatever line end stands before it.
inline constexpr std::string_view SealedVariable = "var zorSealed = \"";

// The unlocking: derive the key with PBKDF2, decrypt with AES-GCM (the header as associated
// data), then hand the bytes to zorWrite, which holds the classic page's output statement.
// Enter and the button both submit the form; the submission is always cancelled.
inline constexpr std::string_view UnlockScript =
    "(function(){var form=document.getElementById('zor-unlock'),field=document.getElementById('zor-password'),"
    "button=document.getElementById('zor-open'),message=document.getElementById('zor-message'),"
    "subtle=window.crypto&&window.crypto.subtle,caption=button.textContent;\r\n"
    "if (!subtle||typeof TextEncoder=='undefined'||typeof Promise=='undefined'){"
    "document.getElementById('zor-insecure').hidden=false;return;}\r\n"
    "form.hidden=false;field.focus();\r\n"
    "function bytes(s){var b=atob(s),a=new Uint8Array(b.length),i;for (i=0;i<b.length;i++) a[i]=b.charCodeAt(i);"
    "return a;}\r\n"
    "function working(on){button.disabled=on;button.textContent=on?'Opening\\u2026':caption;"
    "form.setAttribute('aria-busy',on?'true':'false');}\r\n"
    "function wrong(){working(false);message.textContent='wrong password';field.setAttribute('aria-invalid','true');"
    "field.focus();field.select();}\r\n"
    "function show(p){var t=[],h=new Array(p.length),i;for (i=0;i<256;i++) t[i]=(i<16?'%0':'%')+i.toString(16);"
    "for (i=0;i<p.length;i++) h[i]=t[p[i]];zorWrite(h.join(''));}\r\n"
    "form.addEventListener('submit',function(e){e.preventDefault();if (button.disabled) return;"
    "message.textContent='';field.removeAttribute('aria-invalid');working(true);\r\n"
    "var f=zorStrong.split(':'),text=new TextEncoder();\r\n"
    "subtle.importKey('raw',text.encode(field.value),'PBKDF2',false,['deriveKey']).then(function(k){"
    "return subtle.deriveKey({name:'PBKDF2',salt:bytes(f[3]),iterations:parseInt(f[2],10),hash:'SHA-256'},"
    "k,{name:'AES-GCM',length:256},false,['decrypt']);}).then(function(key){"
    "return subtle.decrypt({name:'AES-GCM',iv:bytes(f[4]),additionalData:text.encode(zorStrong),tagLength:128},"
    "key,bytes(zorSealed));}).then(function(plain){show(new Uint8Array(plain));},wrong);});})();\r\n"
    "function zorWrite(htmN){var opa=1,w=null;\r\n";

inline constexpr std::string_view PageEnd = "}\r\n</script>\r\n</body>\r\n</html>";

}  // namespace zor::strong_text
