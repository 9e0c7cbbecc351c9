// SPDX-License-Identifier: MIT
#pragma once
// Texts of the strong page that its writer, its parser and the detector rely on. None of them
// holds a marker text the classic page is recognised by.
#include <string_view>

namespace zor::strong_text {

inline constexpr std::string_view HeaderMagic = "zor-strong";
inline constexpr char HeaderSeparator = ':';
inline constexpr std::string_view RememberOff = "off";
inline constexpr std::string_view RememberSession = "session";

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
// The store of kept keys, opened from the head, so that opening it (the slowest step of a page
// that opens with a kept key) runs while the browser is still reading the sealed text. Only a page
// that keeps keys opens it on load (KeysOpenOnLoad); the unlocking opens it later otherwise.
// One connection serves the page's whole life; it gives way to a newer version of the store.
inline constexpr std::string_view KeysScript =
    "<script>\r\n"
    "function zorOpenKeys(){return new Promise(function(done,fail){var r=indexedDB.open('zor-html',1);"
    "r.onupgradeneeded=function(){r.result.createObjectStore('keys');};"
    "r.onerror=function(e){e.preventDefault();fail(r.error);};"
    "r.onsuccess=function(){var d=r.result;d.onversionchange=function(){d.close();};done(d);};});}\r\n"
    "var zorKeys=null;\r\n";
inline constexpr std::string_view KeysOpenOnLoad =
    "if (window.Promise&&window.indexedDB&&window.crypto&&window.crypto.subtle) "
    "try{zorKeys=zorOpenKeys();zorKeys.then(null,function(){});}catch(x){zorKeys=null;}\r\n";
inline constexpr std::string_view KeysScriptEnd = "</script>\r\n";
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
    "#zor-keep{display:flex;align-items:center;gap:.5rem;font-weight:400;margin:.75rem 0 0}"
    "#zor-keep input{width:auto;margin:0}\r\n"
    "#zor-message{min-height:1.4em;color:#b91c1c;font-weight:600}\r\n"
    "@media (prefers-color-scheme:dark){body{background:#18181b;color:#f4f4f5}"
    "main{background:#27272a;box-shadow:none}input{border-color:#a1a1aa}#zor-message{color:#fca5a5}}\r\n"
    "</style>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<main>\r\n";
// The field becomes a password field only when the prompt is shown, and is a hidden one until then:
// a page that opens with a kept key or a share link then never has a field a visitor could type
// into, and Firefox's password manager, which examines every form that gains a password field or a
// text field that could hold a user name (some 50 ms and 25 ms on this page), is left out of the
// way to the content.
inline constexpr std::string_view Field =
    "<input id=\"zor-password\" type=\"hidden\" autocomplete=\"current-password\" autofocus "
    "aria-describedby=\"zor-message\">\r\n";
// The box a page that remembers for days offers; its text follows in a marked span.
inline constexpr std::string_view RememberBoxStart =
    "<label id=\"zor-keep\"><input id=\"zor-remember\" type=\"checkbox\"> ";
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
// in English (the page's own language, which the table leaves out): the page's lang and dir, every element marked with
// data-zor-text (the owner's words are not marked), and the form's data-opening and data-wrong, which the unlocking
// reads.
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
// Versions 1 and 2: the sealed text in a string literal on the line after the header's.
inline constexpr std::string_view SealedLineStart = "\";\r\nvar zorSealed = \"";
inline constexpr std::string_view SealedLineEnd = "\";\r\n";
// How the sealed text's line starts, whatever line end stands before it.
inline constexpr std::string_view SealedVariable = "var zorSealed = \"";
// Version 3 on: the sealed text in a data block (several from version 4) between the header's
// script and the unlocking script, which browsers read far faster than a string literal of the same size (Firefox above
// all). Base64 holds no '<', so nothing in it can end the block early.
inline constexpr std::string_view SealedBlockStart =
    "\";\r\n</script>\r\n<script type=\"text/plain\" id=\"zor-sealed\">";
inline constexpr std::string_view SealedBlockEnd = "</script>\r\n<script>\r\n";
// Version 4 on: the sealed text in several data blocks one after the other, this between them.
inline constexpr std::string_view SealedPieceBreak = "</script><script type=\"text/plain\">";
// The parts of the above that are looked for whatever line ends stand between them.
inline constexpr std::string_view HeaderScriptEnd = "</script>";
inline constexpr std::string_view SealedBlockTag = "<script type=\"text/plain\" id=\"zor-sealed\">";
inline constexpr std::string_view SealedBlockId = "id=\"zor-sealed\"";
inline constexpr std::string_view SealedBlockClose = "</script>";
inline constexpr std::string_view ScriptTag = "<script>";

// The unlocking. A right password derives the key with PBKDF2 and opens the content with AES-GCM
// (the header as associated data); zorWrite, which holds the classic page's output statement, then
// shows it. What the page keeps is that key as a non-extractable CryptoKey in IndexedDB under the
// site's salt and iteration count, never the password: for the browser session (an id in a session
// cookie, or in the tab's sessionStorage where the browser keeps no cookie) or, with "Remember me"
// ticked on a page that offers it, until an expiry. On load a kept key that opens the page shows it
// without a derivation; one that does not is dropped. A page that keeps keys for the session only
// has none to look for while the session has no id: it asks at once (looking put the prompt off by
// some 6 ms in Chromium and 9 ms in Firefox, in a browser that had not seen the site). A share link
// (#zor-key= and the raw key in base64url) and #zor-forget leave the address before anything is
// shown; followed within the page (a fragment only), they load it again. Enter and the button both
// submit the form; the submission is always cancelled. Base64 is decoded by the browser itself
// where it can (far faster than atob and a loop over a page's worth of text), each piece of the
// sealed text straight into one array where it can (joining the pieces first costs Firefox some 10
// ms more on the largest page). The typed password leaves the field as soon as the content is shown
// (an opened window could read it through window.opener). `sound` refuses a header not as written
// (an iteration count that would derive for hours above all) and a second header or sealed text, or
// one carried as another version carries it, before anything else and with the message a changed
// page gets; it never spells out the texts it counts, which the program itself looks for. It counts
// them in the sealed text's blocks apart from the rest of the page, whose serialisation it takes
// with those blocks emptied for a moment (serialising the sealed text as well cost Chromium some 2
// ms of a 30 ms page); no text counted can run from a block's text into the tags around it. The
// sealed text is decoded once, while the browser opens the store of kept keys or imports a link's
// key.
inline constexpr std::string_view UnlockScript =
    "(function(){var "
    "form=document.getElementById('zor-unlock'),field=document.getElementById('zor-password'),button=document."
    "getElementById('zor-open'),message=document.getElementById('zor-message'),subtle=window.crypto&&window.crypto."
    "subtle,caption=button.textContent;\r\n"
    "if (!subtle||typeof TextEncoder=='undefined'||typeof "
    "Promise=='undefined'){document.getElementById('zor-insecure').hidden=false;return;}\r\n"
    "var f=zorStrong.split(':'),text=new "
    "TextEncoder(),ok=sound(f),sealedBytes=null,mode=ok&&f[1]!='1'?f[5]:'off',site=f[3]+':'+f[2],hash=location.hash;"
    "\r\n"
    "function bytes(s){if (Uint8Array.fromBase64) return Uint8Array.fromBase64(s);var b=atob(s),a=new "
    "Uint8Array(b.length),i;for (i=0;i<b.length;i++) a[i]=b.charCodeAt(i);return a;}\r\n"
    "function "
    "working(on){button.disabled=on;button.textContent=on?form.getAttribute('data-opening'):caption;form.setAttribute('"
    "aria-busy',on?'true':'false');}\r\n"
    "function ask(t){field.type='password';form.hidden=false;if (t) message.textContent=t;field.focus();}\r\n"
    "function "
    "wrong(){working(false);message.textContent=form.getAttribute('data-wrong');field.setAttribute('aria-invalid','"
    "true');field.focus();field.select();}\r\n"
    "function show(p){field.value='';sealedBytes=null;zorWrite(p);setTimeout(listen,0);}\r\n"
    "function listen(){window.addEventListener('hashchange',function(){var h=location.hash;if "
    "(h=='#zor-forget'||h.indexOf('#zor-key=')==0) location.reload();});}\r\n"
    "function sound(f){var v='var zor',c=counts([v+'Strong = \"',v+'Sealed = \"','id=\"zor'+'-sealed\"']);return "
    "f[0]=='zor-strong'&&(f[1]=='1'&&f.length==5||/^[234]$/.test(f[1])&&f.length==7&&/^(off|session|[1-9][0-9]{0,2})$/"
    ".test(f[5])&&!(f[5]>365)&&/^(0|[1-9][0-9]{0,6})$/.test(f[6])&&f[6]<=655360)&&/^[1-9][0-9]{0,7}$/"
    ".test(f[2])&&f[2]<=10000000&&/^[A-Za-z0-9+\\/]{22}==$/.test(f[3])&&/^[A-Za-z0-9+\\/]{16}$/"
    ".test(f[4])&&c[0]==1&&c[1]==(f[1]<3?1:0)&&c[2]==(f[1]<3?0:1);}\r\n"
    "function blocks(){var e=document.getElementById('zor-sealed'),b=[];for "
    "(;e&&e.type=='text/plain';e=e.nextElementSibling) b.push(e);return b;}\r\n"
    "function counts(n){var h=blocks(),t=[],c=[],i,j;for "
    "(i=0;i<h.length;i++){t.push(h[i].textContent);h[i].textContent='';}"
    "t.push(document.documentElement.outerHTML);for (i=0;i<h.length;i++) h[i].textContent=t[i];for "
    "(j=0;j<n.length;j++) for (c[j]=0,i=0;i<t.length;i++) c[j]+=t[i].split(n[j]).length-1;return c;}\r\n"
    "function unseal(key){return "
    "subtle.decrypt({name:'AES-GCM',iv:bytes(f[4]),additionalData:text.encode(zorStrong),tagLength:128},key,cipher());}"
    "\r\n"
    "function cipher(){return sealedBytes||(sealedBytes=f[1]<3?bytes(zorSealed):sealed());}\r\n"
    "function early(){try{cipher();}catch(x){}}\r\n"
    "function sealed(){var b=blocks(),s=[],n=0,i,a,o=0;for "
    "(i=0;i<b.length;i++){s.push(b[i].textContent);n+=s[i].length;}"
    "if (!Uint8Array.prototype.setFromBase64) return bytes(s.join(''));a=new Uint8Array(Math.ceil(n/4)*3);for "
    "(i=0;i<s.length;i++) o+=a.subarray(o).setFromBase64(s[i]).written;return a.subarray(0,o);}\r\n"
    "function clean(){var "
    "here=location.href.split('#')[0];try{history.replaceState(history.state,'',here);}catch(x){location.replace('#');}"
    "}\r\n"
    "function store(how,job){return (zorKeys||(zorKeys=zorOpenKeys())).then(function(d){return new "
    "Promise(function(done,fail){var "
    "t,q;try{t=d.transaction('keys',how);q=job(t.objectStore('keys'));}catch(x){fail(x);return;}t.oncomplete=function()"
    "{done(q&&q.result);};t.onabort=function(e){e.preventDefault();fail(t.error);};});});}\r\n"
    "function cookie(){try{var m=/(?:^|;\\s*)zor-session=([0-9a-f]{32})(?:;|$)/.exec(document.cookie);return "
    "m?m[1]:'';}catch(x){return '';}}\r\n"
    "function session(make){var s=cookie(),a,i;try{s=s||sessionStorage.getItem('zor-session')||'';}catch(x){}if "
    "(s||!make) return s;a=new Uint8Array(16);crypto.getRandomValues(a);for (i=0;i<16;i++) "
    "s+=(a[i]<16?'0':'')+a[i].toString(16);try{document.cookie='zor-session='+s+'; path=/; "
    "SameSite=Strict';}catch(x){}if (cookie()!=s) try{sessionStorage.setItem('zor-session',s);}catch(x){}return s;}\r\n"
    "function forget(){return store('readwrite',function(s){s['delete'](site);});}\r\n"
    "function kept(){return store('readonly',function(s){return s.get(site);}).then(function(e){if (!e||!e.key) return "
    "null;if (e.expires&&e.expires<=Date.now()) return forget().then(function(){return null;});return "
    "e.session&&e.session==session(false)||e.expires&&/^[0-9]+$/.test(mode)?e.key:null;});}\r\n"
    "function keep(key){var box=document.getElementById('zor-remember'),e;if (mode=='off') return "
    "Promise.resolve();e={key:key,session:session(true),expires:0};if (box&&box.checked&&/^[0-9]+$/.test(mode)) "
    "e.expires=Date.now()+mode*864e5;return "
    "store('readwrite',function(s){s.put(e,site);}).then(null,function(){});}\r\n"
    "function unlockWith(key){return unseal(key).then(function(p){return keep(key).then(function(){show(new "
    "Uint8Array(p));});});}\r\n"
    "function fromLink(k){var told=function(){ask(form.getAttribute('data-link'));};if "
    "(!/^[A-Za-z0-9_-]{43}$/.test(k)){told();return;}var "
    "p=subtle.importKey('raw',bytes(k.replace(/-/g,'+').replace(/_/g,'/"
    "')+'='),{name:'AES-GCM'},false,['decrypt']);early();p.then(unlockWith).then(null,told);}\r\n"
    "listen();\r\n"
    "if (!ok) ask();\r\n"
    "else if (hash=='#zor-forget'){clean();forget().then(function(){ask();},function(){ask();});}\r\n"
    "else if (hash.indexOf('#zor-key=')==0){clean();fromLink(hash.slice(9));}\r\n"
    "else if (mode=='off'||mode=='session'&&!session(false)) ask();\r\n"
    "else {var waiting=kept();early();waiting.then(function(key){if (!key){ask();return;}return "
    "unseal(key).then(function(p){show(new Uint8Array(p));},function(){return "
    "forget().then(function(){ask();});});}).then(null,function(){ask();});}\r\n"
    "form.addEventListener('submit',function(e){e.preventDefault();if (button.disabled) "
    "return;message.textContent='';field.removeAttribute('aria-invalid');working(true);\r\n"
    "if (!ok){wrong();return;}\r\n"
    "subtle.importKey('raw',text.encode(field.value),'PBKDF2',false,['deriveKey']).then(function(k){return "
    "subtle.deriveKey({name:'PBKDF2',salt:bytes(f[3]),iterations:parseInt(f[2],10),hash:'SHA-256'},k,{name:'AES-GCM',"
    "length:256},false,['decrypt']);}).then(function(key){return unseal(key).then(function(p){return "
    "keep(key).then(function(){return p;});});}).then(function(p){show(new Uint8Array(p));},wrong);});})();\r\n"
    "function zorWrite(htmN){var opa=1,w=null;\r\n";

inline constexpr std::string_view PageEnd = "}\r\n</script>\r\n</body>\r\n</html>";

}  // namespace zor::strong_text
