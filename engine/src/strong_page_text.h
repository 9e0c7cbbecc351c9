// SPDX-License-Identifier: MIT
#pragma once
// Texts of the strong page that its writer, its parser and the detector rely on. None of them
// holds a marker text the classic page is recognised by.
#include <string_view>

namespace zor::strong_text {

inline constexpr std::string_view HeaderMagic = "zor-strong";
inline constexpr char HeaderSeparator = ':';

// Everything before the header: a small, accessible prompt that works offline. Its colour
// scheme lives in its own style, which goes with it when the content is written: a meta tag
// would outlive the prompt in Chromium and give the content dark colours its original never had. The form is
// hidden until the script has checked that the browser can decrypt here, and its field has no
// name, so nothing the visitor types can ever be submitted to an address.
// The page is ASCII (texts in other scripts are character references or Base64); it declares
// the content's encoding, so that the document written from it keeps the original's (forms in
// the content submit in it). The prompt's texts stand between these pieces (strong_prompt.cpp).
inline constexpr std::string_view HeadBeforeLanguage = "<!DOCTYPE html>\r\n<html lang=\"";
inline constexpr std::string_view HeadBeforeDirection = "\" dir=\"";
inline constexpr std::string_view HeadBeforeEncoding = "\">\r\n<head>\r\n<meta charset=\"";
inline constexpr std::string_view HeadBeforeTitle =
    "\">\r\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
    "<meta name=\"generator\" content=\"Zor-html\">\r\n";
inline constexpr std::string_view Style =
    "<style>\r\n"
    ":root{color-scheme:light dark}\r\n"
    "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
    "font:16px/1.4 system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;background:#f4f4f5;color:#18181b}\r\n"
    "main{box-sizing:border-box;width:100%;max-width:22rem;margin:1rem;padding:1.5rem;border-radius:.75rem;"
    "background:#fff;box-shadow:0 1px 4px rgba(0,0,0,.2)}\r\n"
    "h1{font-size:1.25rem;margin:0 0 1rem;overflow-wrap:anywhere}\r\n"
    "#zor-instructions{margin:0 0 1rem;overflow-wrap:anywhere}\r\n"
    "label{display:block;font-weight:600;margin-bottom:.5rem}\r\n"
    "input,button{box-sizing:border-box;width:100%;font:inherit;padding:.6rem .75rem;border-radius:.5rem}\r\n"
    "input{border:1px solid #71717a;background:inherit;color:inherit}\r\n"
    "button{margin-top:.75rem;border:0;background:#1d4ed8;color:#fff;cursor:pointer;overflow-wrap:anywhere}\r\n"
    "button:disabled{opacity:.75;cursor:progress}\r\n"
    "p{margin:.75rem 0 0}\r\n"
    "#zor-message{min-height:1.4em;color:#b91c1c;font-weight:600}\r\n"
    "@media (prefers-color-scheme:dark){body{background:#18181b;color:#f4f4f5}"
    "main{background:#27272a;box-shadow:none}input{border-color:#a1a1aa}#zor-message{color:#fca5a5}}\r\n"
    "</style>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<main>\r\n";
inline constexpr std::string_view Field =
    "<input id=\"zor-password\" type=\"password\" autocomplete=\"current-password\" autofocus "
    "aria-describedby=\"zor-message\">\r\n";
inline constexpr std::string_view Message =
    "<p id=\"zor-message\" role=\"status\" aria-live=\"assertive\"></p>\r\n"
    "</form>\r\n";
inline constexpr std::string_view ScriptStart = "</main>\r\n<script>\r\n";

// The texts of every language the page carries when the visitor's browser chooses: Base64 of
// UTF-8 rows "tag US dir US text US text ..." (texts in PromptTextKeys' order, the no-script
// text left out) separated by RS. A page written in one language has neither these nor the script.
inline constexpr std::string_view TextsLineStart = "var zorTexts = \"";
inline constexpr std::string_view TextsLineEnd = "\";\r\n";

// Puts the prompt into the first of the visitor's languages the page carries, else leaves it
// in English (the page's own language, which the table leaves out): the page's lang and dir, every element marked with data-zor-text (the owner's
// words are not marked), and the form's data-opening and data-wrong, which the unlocking reads.
inline constexpr std::string_view LocaliseScript =
    "(function(){if (!zorTexts||typeof TextDecoder=='undefined'||typeof atob=='undefined') return;\r\n"
    "var b=atob(zorTexts),a=new Uint8Array(b.length),i,j,k,e,row=null,rows,"
    "keys=['title','password','open','opening','wrong','remember','link','insecure'],"
    "form=document.getElementById('zor-unlock'),root=document.documentElement,"
    "wants=navigator.languages&&navigator.languages.length?navigator.languages:[navigator.language||''];\r\n"
    "for (i=0;i<b.length;i++) a[i]=b.charCodeAt(i);\r\n"
    "rows=new TextDecoder().decode(a).split('\\u001e');\r\n"
    "function language(t){return String(t).toLowerCase().split('-')[0];}\r\n"
    "for (i=0;i<wants.length&&!row;i++){if (language(wants[i])==language(root.lang)) return;"
    "for (j=0;j<rows.length&&!row;j++) "
    "if (language(rows[j].split('\\u001f')[0])==language(wants[i])) row=rows[j].split('\\u001f');}\r\n"
    "if (!row) return;\r\n"
    "root.lang=row[0];root.dir=row[1];\r\n"
    "for (k=0;k<keys.length;k++){e=document.querySelectorAll('[data-zor-text=\"'+keys[k]+'\"]');"
    "for (j=0;j<e.length;j++) e[j].textContent=row[k+2];"
    "if (form.hasAttribute('data-'+keys[k])) form.setAttribute('data-'+keys[k],row[k+2]);}})();\r\n";

inline constexpr std::string_view HeaderLineStart = "var zorStrong = \"";
inline constexpr std::string_view SealedLineStart = "\";\r\nvar zorSealed = \"";
inline constexpr std::string_view SealedLineEnd = "\";\r\n";
// How the sealed text's line starts, whatever line end stands before it.
inline constexpr std::string_view SealedVariable = "var zorSealed = \"";

// The unlocking: derive the key with PBKDF2, decrypt with AES-GCM (the header as associated
// data), then hand the bytes to zorWrite, which holds the classic page's output statement.
// Enter and the button both submit the form; the submission is always cancelled. The typed
// password leaves the field as soon as the content is shown (an opened window could read it
// through window.opener). `sound` refuses a header not as written (an iteration count that
// would derive for hours above all) and a second header or sealed text, before any
// derivation and with the message a changed page gets; it never spells out the texts it
// counts, which the program itself looks for.
inline constexpr std::string_view UnlockScript =
    "(function(){var form=document.getElementById('zor-unlock'),field=document.getElementById('zor-password'),"
    "button=document.getElementById('zor-open'),message=document.getElementById('zor-message'),"
    "subtle=window.crypto&&window.crypto.subtle,caption=button.textContent;\r\n"
    "if (!subtle||typeof TextEncoder=='undefined'||typeof Promise=='undefined'){"
    "document.getElementById('zor-insecure').hidden=false;return;}\r\n"
    "form.hidden=false;field.focus();\r\n"
    "function bytes(s){var b=atob(s),a=new Uint8Array(b.length),i;for (i=0;i<b.length;i++) a[i]=b.charCodeAt(i);"
    "return a;}\r\n"
    "function working(on){button.disabled=on;button.textContent=on?form.getAttribute('data-opening'):caption;"
    "form.setAttribute('aria-busy',on?'true':'false');}\r\n"
    "function wrong(){working(false);message.textContent=form.getAttribute('data-wrong');field.setAttribute('aria-invalid','true');"
    "field.focus();field.select();}\r\n"
    "function show(p){var t=[],h=new Array(p.length),i;for (i=0;i<256;i++) t[i]=(i<16?'%0':'%')+i.toString(16);"
    "for (i=0;i<p.length;i++) h[i]=t[p[i]];field.value='';zorWrite(h.join(''));}\r\n"
    "function sound(f){var d=document.documentElement.outerHTML,v='var zor';"
    "return f.length==5&&f[0]=='zor-strong'&&f[1]=='1'&&/^[1-9][0-9]{0,7}$/.test(f[2])&&f[2]<=10000000&&"
    "/^[A-Za-z0-9+\\/]{22}==$/.test(f[3])&&/^[A-Za-z0-9+\\/]{16}$/.test(f[4])&&"
    "d.split(v+'Strong = \"').length==2&&d.split(v+'Sealed = \"').length==2;}\r\n"
    "form.addEventListener('submit',function(e){e.preventDefault();if (button.disabled) return;"
    "message.textContent='';field.removeAttribute('aria-invalid');working(true);\r\n"
    "var f=zorStrong.split(':'),text=new TextEncoder();\r\n"
    "if (!sound(f)){wrong();return;}\r\n"
    "subtle.importKey('raw',text.encode(field.value),'PBKDF2',false,['deriveKey']).then(function(k){"
    "return subtle.deriveKey({name:'PBKDF2',salt:bytes(f[3]),iterations:parseInt(f[2],10),hash:'SHA-256'},"
    "k,{name:'AES-GCM',length:256},false,['decrypt']);}).then(function(key){"
    "return subtle.decrypt({name:'AES-GCM',iv:bytes(f[4]),additionalData:text.encode(zorStrong),tagLength:128},"
    "key,bytes(zorSealed));}).then(function(plain){show(new Uint8Array(plain));},wrong);});})();\r\n"
    "function zorWrite(htmN){var opa=1,w=null;\r\n";

inline constexpr std::string_view PageEnd = "}\r\n</script>\r\n</body>\r\n</html>";

}  // namespace zor::strong_text
