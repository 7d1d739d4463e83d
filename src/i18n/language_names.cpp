/*
 * Maps between three-letter language codes, Qt locales and display names, all from the table
 * kLanguages. Three functions start from a code: they turn it to upper case and scan the table for
 * it. The fourth goes the other way, from a locale to the nearest code. Rows are tried in table
 * order and the first fit wins, so a row's place matters as well as its content. An unknown code
 * gives an empty name but a usable locale, and nothing is kept between calls.
 */
#include "i18n/language_names.h"

#include <utility>

namespace glintra {

namespace {

// Codes are written here in upper case, since the lookups raise only the caller's code and then
// compare exactly.
struct LanguageRow {
    const char *code;
    QLocale::Language language;
    // Together with the language this is the key for the search by locale. ESN and ESP share
    // Spanish and Spain, so that search gives ESN, the earlier row, while ESP is still found by
    // its code.
    QLocale::Territory territory;
    // It has to be read with fromUtf8: taken as Latin-1, the two bytes for the "å" of "Bokmål"
    // would come out as two characters.
    const char *name; // UTF-8
};

// A language's first row is its main country: a locale whose country is not listed gets it.
constexpr LanguageRow kLanguages[] = {
    {"ENU", QLocale::English, QLocale::UnitedStates, "English (United States)"},
    {"ENG", QLocale::English, QLocale::UnitedKingdom, "English (United Kingdom)"},
    {"ENA", QLocale::English, QLocale::Australia, "English (Australia)"},
    {"ENC", QLocale::English, QLocale::Canada, "English (Canada)"},
    {"ENZ", QLocale::English, QLocale::NewZealand, "English (New Zealand)"},
    {"ENI", QLocale::English, QLocale::Ireland, "English (Ireland)"},
    {"ENS", QLocale::English, QLocale::SouthAfrica, "English (South Africa)"},
    {"DEU", QLocale::German, QLocale::Germany, "German (Germany)"},
    {"DEA", QLocale::German, QLocale::Austria, "German (Austria)"},
    {"DES", QLocale::German, QLocale::Switzerland, "German (Switzerland)"},
    {"DEL", QLocale::German, QLocale::Luxembourg, "German (Luxembourg)"},
    {"DEC", QLocale::German, QLocale::Liechtenstein, "German (Liechtenstein)"},
    {"FRA", QLocale::French, QLocale::France, "French (France)"},
    {"FRB", QLocale::French, QLocale::Belgium, "French (Belgium)"},
    {"FRC", QLocale::French, QLocale::Canada, "French (Canada)"},
    {"FRS", QLocale::French, QLocale::Switzerland, "French (Switzerland)"},
    {"FRL", QLocale::French, QLocale::Luxembourg, "French (Luxembourg)"},
    {"ESN", QLocale::Spanish, QLocale::Spain, "Spanish (Spain)"},
    {"ESP", QLocale::Spanish, QLocale::Spain, "Spanish (Spain, Traditional Sort)"},
    {"ESM", QLocale::Spanish, QLocale::Mexico, "Spanish (Mexico)"},
    {"ESS", QLocale::Spanish, QLocale::Argentina, "Spanish (Argentina)"},
    {"ESL", QLocale::Spanish, QLocale::Chile, "Spanish (Chile)"},
    {"ESO", QLocale::Spanish, QLocale::Colombia, "Spanish (Colombia)"},
    {"ITA", QLocale::Italian, QLocale::Italy, "Italian (Italy)"},
    {"ITS", QLocale::Italian, QLocale::Switzerland, "Italian (Switzerland)"},
    {"PTB", QLocale::Portuguese, QLocale::Brazil, "Portuguese (Brazil)"},
    {"PTG", QLocale::Portuguese, QLocale::Portugal, "Portuguese (Portugal)"},
    {"NLD", QLocale::Dutch, QLocale::Netherlands, "Dutch (Netherlands)"},
    {"NLB", QLocale::Dutch, QLocale::Belgium, "Dutch (Belgium)"},
    {"RUS", QLocale::Russian, QLocale::Russia, "Russian (Russia)"},
    {"PLK", QLocale::Polish, QLocale::Poland, "Polish (Poland)"},
    {"CSY", QLocale::Czech, QLocale::CzechRepublic, "Czech (Czech Republic)"},
    {"SVE", QLocale::Swedish, QLocale::Sweden, "Swedish (Sweden)"},
    {"SVF", QLocale::Swedish, QLocale::Finland, "Swedish (Finland)"},
    {"DAN", QLocale::Danish, QLocale::Denmark, "Danish (Denmark)"},
    {"NOR", QLocale::NorwegianBokmal, QLocale::Norway, "Norwegian Bokm\xC3\xA5l (Norway)"},
    {"NON", QLocale::NorwegianNynorsk, QLocale::Norway, "Norwegian Nynorsk (Norway)"},
    {"FIN", QLocale::Finnish, QLocale::Finland, "Finnish (Finland)"},
    {"JPN", QLocale::Japanese, QLocale::Japan, "Japanese (Japan)"},
    {"CHS", QLocale::Chinese, QLocale::China, "Chinese (China)"},
    {"CHT", QLocale::Chinese, QLocale::Taiwan, "Chinese (Taiwan)"},
    {"ZHH", QLocale::Chinese, QLocale::HongKong, "Chinese (Hong Kong)"},
    {"ZHI", QLocale::Chinese, QLocale::Singapore, "Chinese (Singapore)"},
    {"KOR", QLocale::Korean, QLocale::SouthKorea, "Korean (Korea)"},
    {"TRK", QLocale::Turkish, QLocale::Turkey, "Turkish (Turkey)"},
    {"HUN", QLocale::Hungarian, QLocale::Hungary, "Hungarian (Hungary)"},
    {"ELL", QLocale::Greek, QLocale::Greece, "Greek (Greece)"},
    {"UKR", QLocale::Ukrainian, QLocale::Ukraine, "Ukrainian (Ukraine)"},
    {"BEL", QLocale::Belarusian, QLocale::Belarus, "Belarusian (Belarus)"},
    {"BGR", QLocale::Bulgarian, QLocale::Bulgaria, "Bulgarian (Bulgaria)"},
    {"ROM", QLocale::Romanian, QLocale::Romania, "Romanian (Romania)"},
    {"HRV", QLocale::Croatian, QLocale::Croatia, "Croatian (Croatia)"},
    {"SKY", QLocale::Slovak, QLocale::Slovakia, "Slovak (Slovakia)"},
    {"SLV", QLocale::Slovenian, QLocale::Slovenia, "Slovenian (Slovenia)"},
    {"LTH", QLocale::Lithuanian, QLocale::Lithuania, "Lithuanian (Lithuania)"},
    {"LVI", QLocale::Latvian, QLocale::Latvia, "Latvian (Latvia)"},
    {"ETI", QLocale::Estonian, QLocale::Estonia, "Estonian (Estonia)"},
    {"ISL", QLocale::Icelandic, QLocale::Iceland, "Icelandic (Iceland)"},
    {"CAT", QLocale::Catalan, QLocale::Spain, "Catalan (Spain)"},
    {"EUQ", QLocale::Basque, QLocale::Spain, "Basque (Spain)"},
    {"ARA", QLocale::Arabic, QLocale::SaudiArabia, "Arabic (Saudi Arabia)"},
    {"HEB", QLocale::Hebrew, QLocale::Israel, "Hebrew (Israel)"},
    {"FAR", QLocale::Persian, QLocale::Iran, "Persian (Iran)"},
    {"HIN", QLocale::Hindi, QLocale::India, "Hindi (India)"},
    {"THA", QLocale::Thai, QLocale::Thailand, "Thai (Thailand)"},
    {"VIT", QLocale::Vietnamese, QLocale::Vietnam, "Vietnamese (Vietnam)"},
    {"IND", QLocale::Indonesian, QLocale::Indonesia, "Indonesian (Indonesia)"},
};

// This must be the code of a row in kLanguages, or the other lookups would not find what
// windowsLanguageCode returns. localeOfLanguageCode spells out the same default as a locale, so
// the two change together.
constexpr const char *kFallbackCode = "ENU";

// Searched by language alone, so ENU, ENG and the other English rows share one name. The French
// literal is in two pieces because a hex escape takes in every hex digit after it: in one piece,
// the "a" of "ais" would join \xA7.
constexpr std::pair<QLocale::Language, const char *> kPlainNames[] = {
    {QLocale::English, "English"},
    {QLocale::German, "Deutsch"},
    {QLocale::French, "Fran\xC3\xA7" "ais"},
    {QLocale::Spanish, "Espa\xC3\xB1ol"},
    {QLocale::Russian, "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
};

} // namespace

// The whole code must match, in either case: "deu" finds "German (Germany)", while "DE" finds
// nothing.
QString languageDisplayName(const QString &code)
{
    const QString upper = code.toUpper();
    for (const LanguageRow &row : kLanguages)
        if (upper == QLatin1String(row.code))
            return QString::fromUtf8(row.name);
    return {};
}

// Finds the row first, then takes the name from kPlainNames if the language is there, else from
// Qt. "DEA" gives "Deutsch" with no mention of Austria; "ITA" goes on to Qt.
QString languageNativeName(const QString &code)
{
    const QString upper = code.toUpper();
    for (const LanguageRow &row : kLanguages) {
        if (upper != QLatin1String(row.code))
            continue;
        // The languages shipped, by their plain names: Qt's own add the country to some
        // ("American English", "espa\u00F1ol de Espa\u00F1a").
        for (const auto &[language, name] : kPlainNames)
            if (row.language == language)
                return QString::fromUtf8(name);
        // The territory goes in too, because Qt chooses its locale data by both: Chinese with
        // Taiwan means the traditional script, with China the simplified one.
        const QLocale locale(row.language, row.territory);
        const QString name = locale.nativeLanguageName();
        // Only the first letter is raised, so "italiano" becomes "Italiano". The locale's own
        // toUpper is used since case rules can differ by language, as with the Turkish dotted i.
        return name.isEmpty() ? name : locale.toUpper(name.left(1)) + name.mid(1);
    }
    return {};
}

// One pass looks for the exact country and notes a substitute on the way. French of Switzerland
// returns "FRS" from its own row; German of Belgium has no row, so the loop runs out and gives
// "DEU". A language with no row gives kFallbackCode.
QString windowsLanguageCode(const QLocale &locale)
{
    const LanguageRow *sameLanguage = nullptr;
    for (const LanguageRow &row : kLanguages) {
        if (row.language != locale.language())
            continue;
        if (row.territory == locale.territory())
            return QLatin1String(row.code);
        // Set once, so later rows of the language cannot replace its main country: Spanish of Peru
        // stays with ESN although ESM and ESS follow.
        if (!sameLanguage)
            sameLanguage = &row;
    }
    return QLatin1String(sameLanguage ? sameLanguage->code : kFallbackCode);
}

// Undoes windowsLanguageCode, but the round trip from a code can end elsewhere: "ESP" gives
// Spanish of Spain, which maps back to "ESN".
QLocale localeOfLanguageCode(const QString &code)
{
    const QString upper = code.toUpper();
    for (const LanguageRow &row : kLanguages)
        if (upper == QLatin1String(row.code))
            return QLocale(row.language, row.territory);
    // A caller cannot tell an unknown code from "ENU" by this result; languageDisplayName, empty
    // for an unknown code, can.
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace glintra
