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

constexpr std::array<TPromptLanguage, 16> Languages = {{
    {"en",
     false,
     {"Protected page", "Password", "Open page", "Opening\u2026", "wrong password", "Remember me on this device",
      "This link does not open the page; type the password.",
      "This page cannot be opened here. It is protected by a password, and your browser allows the decryption it "
      "needs only on secure (https) connections and in files opened from your own computer, not on a page loaded "
      "over plain http from another computer. Open it through an https address, or save it and open the saved file.",
      "This page is protected by a password and needs JavaScript to open. Turn JavaScript on for this page and "
      "reload it."}},
    {"de",
     false,
     {"Geschützte Seite", "Passwort", "Seite öffnen", "Wird geöffnet\u2026", "Falsches Passwort",
      "Auf diesem Gerät merken", "Dieser Link öffnet die Seite nicht; geben Sie das Passwort ein.",
      "Diese Seite lässt sich nur über https oder als gespeicherte Datei öffnen.",
      "Diese Seite ist mit einem Passwort geschützt und braucht JavaScript. Schalten Sie JavaScript für diese Seite "
      "ein und laden Sie sie neu."}},
    {"fr",
     false,
     {"Page protégée", "Mot de passe", "Ouvrir la page", "Ouverture\u2026", "Mot de passe incorrect",
      "Se souvenir de moi sur cet appareil", "Ce lien n\u2019ouvre pas la page\u202F; saisissez le mot de passe.",
      "Cette page ne s\u2019ouvre que via https ou depuis un fichier enregistré.",
      "Cette page est protégée par un mot de passe et nécessite JavaScript. Activez JavaScript pour cette page et "
      "rechargez-la."}},
    {"es",
     false,
     {"Página protegida", "Contraseña", "Abrir página", "Abriendo\u2026", "Contraseña incorrecta",
      "Recordarme en este dispositivo", "Este enlace no abre la página; escriba la contraseña.",
      "Esta página solo se abre por https o desde un archivo guardado.",
      "Esta página está protegida con contraseña y necesita JavaScript. Active JavaScript para esta página y vuelva "
      "a cargarla."}},
    {"it",
     false,
     {"Pagina protetta", "Password", "Apri la pagina", "Apertura\u2026", "Password errata",
      "Ricordami su questo dispositivo", "Questo link non apre la pagina; digita la password.",
      "Questa pagina si apre solo via https o da un file salvato.",
      "Questa pagina è protetta da password e richiede JavaScript. Attiva JavaScript per questa pagina e "
      "ricaricala."}},
    {"pt",
     false,
     {"Página protegida", "Senha", "Abrir página", "Abrindo\u2026", "Senha incorreta",
      "Lembrar de mim neste dispositivo", "Este link não abre a página; digite a senha.",
      "Esta página só abre via https ou a partir de um arquivo salvo.",
      "Esta página é protegida por senha e precisa de JavaScript. Ative o JavaScript para esta página e "
      "recarregue-a."}},
    {"nl",
     false,
     {"Beveiligde pagina", "Wachtwoord", "Pagina openen", "Openen\u2026", "Onjuist wachtwoord",
      "Onthoud mij op dit apparaat", "Deze link opent de pagina niet; typ het wachtwoord.",
      "Deze pagina opent alleen via https of als opgeslagen bestand.",
      "Deze pagina is beveiligd met een wachtwoord en heeft JavaScript nodig. Zet JavaScript aan voor deze pagina en "
      "laad haar opnieuw."}},
    {"pl",
     false,
     {"Strona chroniona", "Hasło", "Otwórz stronę", "Otwieranie\u2026", "Nieprawidłowe hasło",
      "Zapamiętaj mnie na tym urządzeniu", "Ten link nie otwiera strony; wpisz hasło.",
      "Ta strona otwiera się tylko przez https lub z zapisanego pliku.",
      "Ta strona jest chroniona hasłem i wymaga JavaScriptu. Włącz JavaScript dla tej strony i załaduj ją "
      "ponownie."}},
    {"ru",
     false,
     {"Защищённая страница", "Пароль", "Открыть страницу", "Открываем\u2026", "Неверный пароль",
      "Запомнить меня на этом устройстве", "Эта ссылка не открывает страницу; введите пароль.",
      "Эта страница открывается только по https или из сохранённого файла.",
      "Эта страница защищена паролем, и для её открытия нужен JavaScript. Включите JavaScript для этой страницы и "
      "перезагрузите её."}},
    {"uk",
     false,
     {"Захищена сторінка", "Пароль", "Відкрити сторінку", "Відкриваємо\u2026", "Неправильний пароль",
      "Запам\u2019ятати мене на цьому пристрої", "Це посилання не відкриває сторінку; введіть пароль.",
      "Ця сторінка відкривається лише через https або зі збереженого файлу.",
      "Ця сторінка захищена паролем, і для її відкриття потрібен JavaScript. Увімкніть JavaScript для цієї сторінки "
      "й перезавантажте її."}},
    {"tr",
     false,
     {"Korumalı sayfa", "Parola", "Sayfayı aç", "Açılıyor\u2026", "Yanlış parola", "Bu cihazda beni hatırla",
      "Bu bağlantı sayfayı açmaz; parolayı yazın.",
      "Bu sayfa yalnızca https üzerinden veya kaydedilmiş bir dosyadan açılır.",
      "Bu sayfa parolayla korunuyor ve açılmak için JavaScript gerektiriyor. Bu sayfa için JavaScript'i açın ve "
      "sayfayı yeniden yükleyin."}},
    {"ja",
     false,
     {"保護されたページ", "パスワード", "ページを開く", "開いています\u2026", "パスワードが違います",
      "このデバイスで記憶する", "このリンクではページは開きません。パスワードを入力してください。",
      "このページは https 経由か、保存したファイルからのみ開けます。",
      "このページはパスワードで保護されており、開くには JavaScript が必要です。このページで JavaScript "
      "を有効にして再読み込みしてください。"}},
    {"zh-Hans",
     false,
     {"受保护的页面", "密码", "打开页面", "正在打开\u2026", "密码错误", "在此设备上记住我",
      "此链接无法打开页面；请输入密码。", "此页面只能通过 https 或从已保存的文件打开。",
      "此页面受密码保护，需要 JavaScript 才能打开。请为此页面启用 JavaScript 并重新加载。"}},
    {"ko",
     false,
     {"보호된 페이지", "비밀번호", "페이지 열기", "여는 중\u2026", "비밀번호가 틀렸습니다", "이 기기에서 기억하기",
      "이 링크로는 페이지가 열리지 않습니다. 비밀번호를 입력하세요.",
      "이 페이지는 https 또는 저장된 파일에서만 열 수 있습니다.",
      "이 페이지는 비밀번호로 보호되어 있으며 JavaScript가 필요합니다. 이 페이지에서 JavaScript를 켜고 다시 "
      "불러오세요."}},
    {"ar",
     true,
     {"صفحة محمية", "كلمة المرور", "فتح الصفحة", "جارٍ الفتح\u2026", "كلمة المرور غير صحيحة", "تذكرني على هذا الجهاز",
      "هذا الرابط لا يفتح الصفحة؛ اكتب كلمة المرور.", "لا تُفتح هذه الصفحة إلا عبر https أو من ملف محفوظ.",
      "هذه الصفحة محمية بكلمة مرور وتحتاج إلى JavaScript. فعّل JavaScript لهذه الصفحة ثم أعد تحميلها."}},
    {"he",
     true,
     {"דף מוגן", "סיסמה", "פתיחת הדף", "פותח\u2026", "סיסמה שגויה", "לזכור אותי במכשיר הזה",
      "הקישור הזה לא פותח את הדף; יש להקליד את הסיסמה.", "הדף הזה נפתח רק דרך https או מקובץ שמור.",
      "הדף הזה מוגן בסיסמה ודורש JavaScript. יש להפעיל JavaScript לדף הזה ולטעון אותו מחדש."}},
}};

static_assert(std::ranges::none_of(Languages, [](const TPromptLanguage& row) { return IsPrivateUseTag(row.Tag); }),
              "a private-use tag names no language of the prompt");

}  // namespace

std::span<const TPromptLanguage> PromptLanguages() { return Languages; }

const TPromptLanguage& EnglishPrompt() { return Languages.front(); }

}  // namespace zor
