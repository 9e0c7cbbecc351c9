// SPDX-License-Identifier: MIT
// The prompt's texts, one row per language. A new language is one row here; the tests check that
// it has every text, and zor(1) and the shell completions that they name it. The order of each
// row's texts is that of TPromptText. A page left to the visitor's browser carries every row but
// English (the no-script text left out), so the texts are kept short; the insecure text says only
// what to do.
#include "zor/prompt_languages.h"

#include <algorithm>
#include <array>

namespace zor {

namespace {

// Holds the prompt's texts as a constant table and hands it out read-only, either whole or as its
// English row. FindPromptLanguage walks the rows in this order and compares only the first subtag,
// so a second row starting with "zh" would never be found. English must stay first, because
// EnglishPrompt returns the front row. The array's size must follow the number of rows: too small
// does not compile, too large leaves empty rows at the end. Neighbouring string literals without a
// comma form one text, so a lost comma joins two texts and shifts those after it.
constexpr std::array<TPromptLanguage, 16> Languages = {{
    {"en",
     false,
     {"Protected page", "Password", "Open page", "Opening\u2026", "wrong password", "Remember me on this device",
      "This link does not open the page; type the password.",
      "This page cannot be opened here. It is protected by a password, and your browser allows the decryption it needs "
      "only on secure (https) connections and in files opened from your own computer, not on a page loaded over plain "
      "http from another computer. Open it through an https address, or save it and open the saved file.",
      "This page has been changed; it cannot be opened", "This link has expired",
      "This page cannot be opened inside another site. Open it in its own window.",
      "This page cannot run here: the site it is on blocks the script that opens it.",
      "This page is protected by a password and needs JavaScript to open. Turn JavaScript on for this page and reload "
      "it."}},
    {"de",
     false,
     {"Geschützte Seite", "Passwort", "Seite öffnen", "Wird geöffnet\u2026", "Falsches Passwort",
      "Auf diesem Gerät merken", "Dieser Link öffnet die Seite nicht; geben Sie das Passwort ein.",
      "Diese Seite lässt sich nur über https oder als gespeicherte Datei öffnen.",
      "Diese Seite wurde verändert; sie lässt sich nicht öffnen", "Dieser Link ist abgelaufen",
      "Diese Seite lässt sich nicht innerhalb einer anderen Website öffnen. Öffnen Sie sie in einem eigenen Fenster.",
      "Diese Seite kann hier nicht laufen: Die Website, auf der sie liegt, blockiert das Skript, das sie öffnet.",
      "Diese Seite ist mit einem Passwort geschützt und braucht JavaScript. Schalten Sie JavaScript für diese Seite "
      "ein und laden Sie sie neu."}},
    {"fr",
     false,
     {"Page protégée", "Mot de passe", "Ouvrir la page", "Ouverture\u2026", "Mot de passe incorrect",
      "Se souvenir de moi sur cet appareil", "Ce lien n\u2019ouvre pas la page\u202F; saisissez le mot de passe.",
      "Cette page ne s\u2019ouvre que via https ou depuis un fichier enregistré.",
      "Cette page a été modifiée\u202F; elle ne peut pas être ouverte", "Ce lien a expiré",
      "Cette page ne peut pas s\u2019ouvrir dans un autre site. Ouvrez-la dans sa propre fenêtre.",
      "Cette page ne peut pas fonctionner ici\u202F: le site qui l\u2019héberge bloque le script qui l\u2019ouvre.",
      "Cette page est protégée par un mot de passe et nécessite JavaScript. Activez JavaScript pour cette page et "
      "rechargez-la."}},
    {"es",
     false,
     {"Página protegida", "Contraseña", "Abrir página", "Abriendo\u2026", "Contraseña incorrecta",
      "Recordarme en este dispositivo", "Este enlace no abre la página; escriba la contraseña.",
      "Esta página solo se abre por https o desde un archivo guardado.",
      "Esta página ha sido modificada; no se puede abrir", "Este enlace ha caducado",
      "Esta página no se puede abrir dentro de otro sitio. Ábrala en su propia ventana.",
      "Esta página no puede funcionar aquí: el sitio que la aloja bloquea el script que la abre.",
      "Esta página está protegida con contraseña y necesita JavaScript. Active JavaScript para esta página y vuelva a "
      "cargarla."}},
    {"it",
     false,
     {"Pagina protetta", "Password", "Apri la pagina", "Apertura\u2026", "Password errata",
      "Ricordami su questo dispositivo", "Questo link non apre la pagina; digita la password.",
      "Questa pagina si apre solo via https o da un file salvato.",
      "Questa pagina è stata modificata; non può essere aperta", "Questo link è scaduto",
      "Questa pagina non si può aprire all\u2019interno di un altro sito. Aprila in una finestra tutta sua.",
      "Questa pagina non può funzionare qui: il sito che la ospita blocca lo script che la apre.",
      "Questa pagina è protetta da password e richiede JavaScript. Attiva JavaScript per questa pagina e ricaricala."}},
    {"pt",
     false,
     {"Página protegida", "Senha", "Abrir página", "Abrindo\u2026", "Senha incorreta",
      "Lembrar de mim neste dispositivo", "Este link não abre a página; digite a senha.",
      "Esta página só abre via https ou a partir de um arquivo salvo.",
      "Esta página foi alterada; não é possível abri-la", "Este link expirou",
      "Esta página não pode ser aberta dentro de outro site. Abra-a em uma janela própria.",
      "Esta página não pode funcionar aqui: o site que a hospeda bloqueia o script que a abre.",
      "Esta página é protegida por senha e precisa de JavaScript. Ative o JavaScript para esta página e "
      "recarregue-a."}},
    {"nl",
     false,
     {"Beveiligde pagina", "Wachtwoord", "Pagina openen", "Openen\u2026", "Onjuist wachtwoord",
      "Onthoud mij op dit apparaat", "Deze link opent de pagina niet; typ het wachtwoord.",
      "Deze pagina opent alleen via https of als opgeslagen bestand.",
      "Deze pagina is gewijzigd en kan niet worden geopend", "Deze link is verlopen",
      "Deze pagina kan niet binnen een andere website worden geopend. Open haar in een eigen venster.",
      "Deze pagina kan hier niet werken: de website waarop ze staat, blokkeert het script dat haar opent.",
      "Deze pagina is beveiligd met een wachtwoord en heeft JavaScript nodig. Zet JavaScript aan voor deze pagina en "
      "laad haar opnieuw."}},
    {"pl",
     false,
     {"Strona chroniona", "Hasło", "Otwórz stronę", "Otwieranie\u2026", "Nieprawidłowe hasło",
      "Zapamiętaj mnie na tym urządzeniu", "Ten link nie otwiera strony; wpisz hasło.",
      "Ta strona otwiera się tylko przez https lub z zapisanego pliku.",
      "Ta strona została zmieniona; nie można jej otworzyć", "Ten link wygasł",
      "Tej strony nie można otworzyć wewnątrz innej witryny. Otwórz ją w osobnym oknie.",
      "Ta strona nie może tu działać: witryna, na której się znajduje, blokuje skrypt, który ją otwiera.",
      "Ta strona jest chroniona hasłem i wymaga JavaScriptu. Włącz JavaScript dla tej strony i załaduj ją ponownie."}},
    {"ru",
     false,
     {"Защищённая страница", "Пароль", "Открыть страницу", "Открываем\u2026", "Неверный пароль",
      "Запомнить меня на этом устройстве", "Эта ссылка не открывает страницу; введите пароль.",
      "Эта страница открывается только по https или из сохранённого файла.",
      "Эта страница была изменена; её невозможно открыть", "Срок действия этой ссылки истёк",
      "Эту страницу нельзя открыть внутри другого сайта. Откройте её в отдельном окне.",
      "Эта страница не может работать здесь: сайт, на котором она размещена, блокирует открывающий её скрипт.",
      "Эта страница защищена паролем, и для её открытия нужен JavaScript. Включите JavaScript для этой страницы и "
      "перезагрузите её."}},
    {"uk",
     false,
     {"Захищена сторінка", "Пароль", "Відкрити сторінку", "Відкриваємо\u2026", "Неправильний пароль",
      "Запам\u2019ятати мене на цьому пристрої", "Це посилання не відкриває сторінку; введіть пароль.",
      "Ця сторінка відкривається лише через https або зі збереженого файлу.",
      "Цю сторінку було змінено; її неможливо відкрити", "Термін дії цього посилання минув",
      "Цю сторінку не можна відкрити всередині іншого сайту. Відкрийте її в окремому вікні.",
      "Ця сторінка не може працювати тут: сайт, на якому вона розміщена, блокує скрипт, що її відкриває.",
      "Ця сторінка захищена паролем, і для її відкриття потрібен JavaScript. Увімкніть JavaScript для цієї сторінки й "
      "перезавантажте її."}},
    {"tr",
     false,
     {"Korumalı sayfa", "Parola", "Sayfayı aç", "Açılıyor\u2026", "Yanlış parola", "Bu cihazda beni hatırla",
      "Bu bağlantı sayfayı açmaz; parolayı yazın.",
      "Bu sayfa yalnızca https üzerinden veya kaydedilmiş bir dosyadan açılır.", "Bu sayfa değiştirilmiş; açılamaz",
      "Bu bağlantının süresi dolmuş", "Bu sayfa başka bir sitenin içinde açılamaz. Kendi penceresinde açın.",
      "Bu sayfa burada çalışamaz: bulunduğu site, sayfayı açan betiği engelliyor.",
      "Bu sayfa parolayla korunuyor ve açılmak için JavaScript gerektiriyor. Bu sayfa için JavaScript'i açın ve "
      "sayfayı yeniden yükleyin."}},
    {"ja",
     false,
     {"保護されたページ", "パスワード", "ページを開く", "開いています\u2026", "パスワードが違います",
      "このデバイスで記憶する", "このリンクではページは開きません。パスワードを入力してください。",
      "このページは https 経由か、保存したファイルからのみ開けます。", "このページは変更されているため、開けません",
      "このリンクは有効期限が切れています",
      "このページは他のサイトの中では開けません。単独のウィンドウで開いてください。",
      "このページはここでは動作しません。置かれているサイトが、ページを開くスクリプトをブロックしています。",
      "このページはパスワードで保護されており、開くには JavaScript が必要です。このページで JavaScript "
      "を有効にして再読み込みしてください。"}},
    {"zh-Hans",
     false,
     {"受保护的页面", "密码", "打开页面", "正在打开\u2026", "密码错误", "在此设备上记住我",
      "此链接无法打开页面；请输入密码。", "此页面只能通过 https 或从已保存的文件打开。", "此页面已被更改，无法打开",
      "此链接已过期", "此页面无法在其他网站中打开。请在单独的窗口中打开。",
      "此页面无法在此运行：所在网站阻止了打开它的脚本。",
      "此页面受密码保护，需要 JavaScript 才能打开。请为此页面启用 JavaScript 并重新加载。"}},
    {"ko",
     false,
     {"보호된 페이지", "비밀번호", "페이지 열기", "여는 중\u2026", "비밀번호가 틀렸습니다", "이 기기에서 기억하기",
      "이 링크로는 페이지가 열리지 않습니다. 비밀번호를 입력하세요.",
      "이 페이지는 https 또는 저장된 파일에서만 열 수 있습니다.", "이 페이지는 변경되어 열 수 없습니다",
      "이 링크는 만료되었습니다", "이 페이지는 다른 사이트 안에서 열 수 없습니다. 별도의 창에서 여세요.",
      "이 페이지는 여기에서 실행될 수 없습니다. 페이지가 있는 사이트가 페이지를 여는 스크립트를 차단합니다.",
      "이 페이지는 비밀번호로 보호되어 있으며 JavaScript가 필요합니다. 이 페이지에서 JavaScript를 켜고 다시 "
      "불러오세요."}},
    {"ar",
     true,
     {"صفحة محمية", "كلمة المرور", "فتح الصفحة", "جارٍ الفتح\u2026", "كلمة المرور غير صحيحة", "تذكرني على هذا الجهاز",
      "هذا الرابط لا يفتح الصفحة؛ اكتب كلمة المرور.", "لا تُفتح هذه الصفحة إلا عبر https أو من ملف محفوظ.",
      "تم تغيير هذه الصفحة؛ لا يمكن فتحها", "انتهت صلاحية هذا الرابط",
      "لا يمكن فتح هذه الصفحة داخل موقع آخر. افتحها في نافذة مستقلة.",
      "لا يمكن تشغيل هذه الصفحة هنا: الموقع الذي يستضيفها يحظر البرنامج النصي الذي يفتحها.",
      "هذه الصفحة محمية بكلمة مرور وتحتاج إلى JavaScript. فعّل JavaScript لهذه الصفحة ثم أعد تحميلها."}},
    {"he",
     true,
     {"דף מוגן", "סיסמה", "פתיחת הדף", "פותח\u2026", "סיסמה שגויה", "לזכור אותי במכשיר הזה",
      "הקישור הזה לא פותח את הדף; יש להקליד את הסיסמה.", "הדף הזה נפתח רק דרך https או מקובץ שמור.",
      "הדף הזה שונה; אי אפשר לפתוח אותו", "תוקף הקישור הזה פג",
      "אי אפשר לפתוח את הדף הזה בתוך אתר אחר. יש לפתוח אותו בחלון משלו.",
      "הדף הזה לא יכול לפעול כאן: האתר שבו הוא נמצא חוסם את הסקריפט שפותח אותו.",
      "הדף הזה מוגן בסיסמה ודורש JavaScript. יש להפעיל JavaScript לדף הזה ולטעון אותו מחדש."}},
}};

// FindPromptLanguage turns private-use tags away before it looks at the table, so a row with such
// a tag could never be chosen. Checking the rows at compile time makes that mistake stop the
// build.
static_assert(std::ranges::none_of(Languages, [](const TPromptLanguage& row) { return IsPrivateUseTag(row.Tag); }),
              "a private-use tag names no language of the prompt");

}  // namespace

// The span covers an array with static storage, so pointers to its rows, such as those
// FindPromptLanguage returns, stay valid as long as the program runs.
std::span<const TPromptLanguage> PromptLanguages() { return Languages; }

// Depends on the position and not on the tag: a row put before "en" would silently become the
// English prompt. Unlike a lookup by tag it cannot come back empty, as the table has a fixed size
// above zero.
const TPromptLanguage& EnglishPrompt() { return Languages.front(); }

}  // namespace zor
