/*
 * Reports where a document lies, its title, and the direction, language and encoding its HTML
 * seems to name. Nothing is parsed: the page is lowered to small letters and searched for fixed
 * texts, and the language and encoding searches share one helper that walks a table from the top.
 * LoadProperties runs the three searches on the page it gets from the editor and puts a wording of
 * its own in place of a missing path, title or page.
 */
#include "content/PropertiesLoad.h"

#include "components/htmledit/EditorDocument.h"

namespace {

// One table entry: the text to look for and the name to show for it. The search text must be in
// small letters, because the page is lowered before the comparison and a capital would never
// match.
struct Row
{
    const char *search;
    const char *shown;
};

// Alphabetical by the name shown; a code is sought between double quotes.
constexpr Row Languages[] = {
    {"sq", "Albanian"}, {"ar-dz", "Arabic (Algeria)"}, {"ar-bh", "Arabic (Bahrain)"},
    {"ar-eg", "Arabic (Egypt)"}, {"ar-iq", "Arabic (Iraq)"}, {"ar-jo", "Arabic (Jordan)"},
    {"ar-kw", "Arabic (Kuwait)"}, {"ar-lb", "Arabic (Lebanon)"}, {"ar-ly", "Arabic (Libya)"},
    {"ar-ma", "Arabic (Morocco)"}, {"ar-om", "Arabic (Oman)"}, {"ar-qa", "Arabic (Qatar)"},
    {"ar-sa", "Arabic (Saudi Arabia)"}, {"ar-sy", "Arabic (Syria)"},
    {"ar-tn", "Arabic (Tunisia)"}, {"ar-ae", "Arabic (U.A.E.)"}, {"ar-ye", "Arabic (Yemen)"},
    {"hy", "Armenian"}, {"as", "Assamese"}, {"az", "Azeri"}, {"eu", "Basque"},
    {"be", "Belarusian"}, {"bn", "Bengali"}, {"bg", "Bulgarian"}, {"ca", "Catalan"},
    {"zh-hk", "Chinese (Hong Kong SAR)"}, {"zh-cn", "Chinese (PRC)"},
    {"zh-sg", "Chinese (Singapore)"}, {"zh-tw", "Chinese (Taiwan)"}, {"hr", "Croatian"},
    {"cs", "Czech"}, {"da", "Danish"}, {"nl-be", "Dutch (Belgian)"}, {"nl", "Dutch (Standard)"},
    {"en-au", "English (Australian)"}, {"en-bz", "English (Belize)"},
    {"en-gb", "English (British)"}, {"en-ca", "English (Canadian)"},
    {"en-ie", "English (Ireland)"}, {"en-jm", "English (Jamaica)"},
    {"en-nz", "English (New Zealand)"}, {"en-ph", "English (Philippines)"},
    {"en-za", "English (South Africa)"}, {"en-tt", "English (Trinidad)"},
    {"en-us", "English (United States)"}, {"en-zw", "English (Zimbabwe)"}, {"et", "Estonian"},
    {"fo", "Faeroese"}, {"fa", "Farsi"}, {"fi", "Finnish"}, {"fr-be", "French (Belgian)"},
    {"fr-ca", "French (Canadian)"}, {"fr-lu", "French (Luxembourg)"},
    {"fr-mc", "French (Monaco)"}, {"fr", "French (Standard)"}, {"fr-ch", "French (Swiss)"},
    {"mk", "FYRO Macedonian"}, {"ga", "Gaelic"}, {"gd", "Gaelic (Scots)"}, {"gl", "Galician"},
    {"ka", "Georgian"}, {"de-at", "German (Austrian)"}, {"de-li", "German (Liechtenstein)"},
    {"de-lu", "German (Luxembourg)"}, {"de", "German (Standard)"}, {"de-ch", "German (Swiss)"},
    {"el", "Greek"}, {"gu", "Gujarati"}, {"he", "Hebrew"}, {"hi", "Hindi"}, {"hu", "Hungarian"},
    {"is", "Icelandic"}, {"id", "Indonesian"}, {"it", "Italian (Standard)"},
    {"it-ch", "Italian (Swiss)"}, {"ja", "Japanese"}, {"kn", "Kannada"}, {"kk", "Kazakh"},
    {"kok", "Konkani"}, {"ko", "Korean"}, {"lv", "Latvian"}, {"lt", "Lithuanian"},
    {"ml", "Malayalam"}, {"ms", "Malaysian"}, {"mt", "Maltese"}, {"mr", "Marathi"},
    {"ne", "Nepali"}, {"no-bok", "Norwegian (Bokmal)"}, {"no-nyn", "Norwegian (Nynorsk)"},
    {"or", "Oriya"}, {"pl", "Polish"}, {"pt-br", "Portuguese (Brazilian)"},
    {"pt", "Portuguese (Standard)"}, {"pa", "Punjabi"}, {"rm", "Rhaeto-Romantic"},
    {"ro", "Romanian"}, {"ro-mo", "Romanian (Moldavia)"}, {"ru", "Russian"},
    {"ru-mo", "Russian (Moldavia)"}, {"sa", "Sanskrit"}, {"sr", "Serbian"}, {"sk", "Slovak"},
    {"sl", "Slovenian"}, {"sb", "Sorbian"}, {"es-ar", "Spanish (Argentina)"},
    {"es-bo", "Spanish (Bolivia)"}, {"es-cl", "Spanish (Chile)"},
    {"es-co", "Spanish (Colombia)"}, {"es-cr", "Spanish (Costa Rica)"},
    {"es-do", "Spanish (Dominican Republic)"}, {"es-ec", "Spanish (Ecuador)"},
    {"es-sv", "Spanish (El Salvador)"}, {"es-gt", "Spanish (Guatemala)"},
    {"es-hn", "Spanish (Honduras)"}, {"es-mx", "Spanish (Mexican)"},
    {"es-ni", "Spanish (Nicaragua)"}, {"es-pa", "Spanish (Panama)"},
    {"es-py", "Spanish (Paraguay)"}, {"es-pe", "Spanish (Peru)"},
    {"es-pr", "Spanish (Puerto Rico)"}, {"es", "Spanish (Standard)"},
    {"es-uy", "Spanish (Uruguay)"}, {"es-ve", "Spanish (Venezuela)"}, {"sx", "Sutu"},
    {"sw", "Swahili"}, {"sv", "Swedish"}, {"sv-fi", "Swedish (Finland)"}, {"ta", "Tamil"},
    {"tt", "Tatar"}, {"te", "Telugu"}, {"th", "Thai"}, {"ts", "Tsonga"}, {"tn", "Tswana"},
    {"tr", "Turkish"}, {"uk", "Ukrainian"}, {"ur", "Urdu"}, {"uz", "Uzbek"},
    {"vi", "Vietnamese"}, {"cy", "Welsh"}, {"xh", "Xhosa"}, {"ji", "Yiddish"}, {"zu", "Zulu"},
};

// Sought as they stand. "unicode" comes before "utf-8", so a page that names both
// shows "Unicode": the order is the original's and pages may rely on it.
constexpr Row Encodings[] = {
    {"windows-1256", "Arabic"},
    {"windows-1257", "Baltic"},
    {"windows-1250", "Central European"},
    {"iso-8859-2", "Central European (ISO 8859-2)"},
    {"windows-1251", "Cyrillic"},
    {"koi8-r", "Cyrillic (KOI8-R)"},
    {"windows-1253", "Greek"},
    {"windows-1255", "Hebrew"},
    {"euc-jp", "Japanese (EUC)"},
    {"iso-2022-jp", "Japanese (JIS)"},
    {"shift_jis", "Japanese (Shift-JIS)"},
    {"ks_c_5601-1987", "Korean"},
    {"euc-kr", "Korean (EUC)"},
    {"gb2312", "Simplified Chinese (GB2312)"},
    {"windows-874", "Thai"},
    {"big5", "Traditional Chinese (Big5)"},
    {"windows-1254", "Turkish"},
    {"unicodefffe", "Unicode (Big-Endian)"},
    {"unicode", "Unicode"},
    {"utf-8", "Unicode (UTF-8)"},
    {"windows-1252", "US/Western European"},
    {"windows-1258", "Vietnamese"},
};

// Returns the shown name of the first row whose text occurs in html, or "None". The table's order
// decides, not the page's: with "fr" early in the page and "en-us" further down, the result is
// "English (United States)", since that row comes first. The array is taken by reference so that
// its length N is deduced and a new row needs no count.
template <std::size_t N>
QString firstFound(const QString &html, const Row (&rows)[N], bool quoted)
{
    const QString lower = html.toLower();
    for (const Row &row : rows) {
        const QString search = QString::fromLatin1(row.search);
        // The quotes keep short codes from matching inside other words, "as" in class for
        // instance, and keep "fr" from matching "fr-ch", so a general code may stand before its
        // regional ones.
        if (lower.contains(quoted ? u'"' + search + u'"' : search))
            return QString::fromLatin1(row.shown);
    }
    return QStringLiteral("None");
}

} // namespace

// The two checks are independent and the second overwrites the first, so a page holding both texts
// is reported as right to left. The attribute must be written with double quotes and without
// blanks around the equals sign; upper case is fine.
QString PropertiesLoad::FindPageDirection(const QString &html)
{
    const QString lower = html.toLower();
    QString direction = QStringLiteral("None");
    if (lower.contains(QLatin1String("dir=\"ltr\"")))
        direction = QStringLiteral("Left to Right");
    if (lower.contains(QLatin1String("dir=\"rtl\"")))
        direction = QStringLiteral("Right to Left");
    return direction;
}

// A code without a row of its own gives "None": "en" alone is not found, as the table lists
// English only by country.
QString PropertiesLoad::FindPageLanguage(const QString &html)
{
    return firstFound(html, Languages, true);
}

// Encoding names are searched without quotes because they can stand inside a longer value, as in
// content="text/html; charset=utf-8". So a name that contains another must come first:
// "unicodefffe" stands above "unicode", which would otherwise match it as well.
QString PropertiesLoad::FindHtmlEncoding(const QString &html)
{
    return firstFound(html, Encodings, false);
}

DocumentProperties PropertiesLoad::LoadProperties(const EditorDocument &document)
{
    DocumentProperties properties;
    const QString path = document.CurrentDocumentPath();
    properties.location = path.isEmpty() ? QStringLiteral("Unsaved") : path;
    const QString title = document.title();
    properties.title = title.isEmpty() ? QStringLiteral("Not Available") : title;
    // A page the editor did not hand over has no direction, language or encoding
    // that could be told: "None" would be a claim about it.
    const std::optional<QString> html = document.DocumentHTML();
    if (!html) {
        properties.direction = properties.language = properties.encoding =
            QStringLiteral("Not Available");
        return properties;
    }
    // An empty page does get here; the searches then find nothing and all three say "None".
    properties.direction = FindPageDirection(*html);
    properties.language = FindPageLanguage(*html);
    properties.encoding = FindHtmlEncoding(*html);
    return properties;
}
