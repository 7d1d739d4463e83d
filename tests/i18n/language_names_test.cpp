/*
 * Pins the tables that link a locale to a three-letter code, and that code to an English display
 * name and to the language's name for itself. The code is the key between them, so one test walks
 * the locales Qt knows to show that no code produced by the first step lacks a display name in the
 * second.
 */
#include "i18n/language_names.h"

#include <gtest/gtest.h>

using namespace glintra;

TEST(LanguageNames, LocalesMapToTheirThreeLetterCodes)
{
    const std::pair<const char *, const char *> cases[] = {
        {"de_DE", "DEU"}, {"en_US", "ENU"}, {"en_GB", "ENG"}, {"fr_FR", "FRA"}, {"ru_RU", "RUS"},
        {"es_ES", "ESN"}, {"it_IT", "ITA"}, {"pt_BR", "PTB"}, {"pt_PT", "PTG"}, {"nl_NL", "NLD"},
        {"pl_PL", "PLK"}, {"cs_CZ", "CSY"}, {"sv_SE", "SVE"}, {"da_DK", "DAN"}, {"nb_NO", "NOR"},
        {"fi_FI", "FIN"}, {"ja_JP", "JPN"}, {"zh_CN", "CHS"}, {"zh_TW", "CHT"}, {"ko_KR", "KOR"},
        {"tr_TR", "TRK"}, {"hu_HU", "HUN"}, {"el_GR", "ELL"}, {"uk_UA", "UKR"},
        {"de_AT", "DEA"}, {"fr_CA", "FRC"}, {"es_MX", "ESM"},
        // a country not listed falls back to the language's main country, an unlisted language to English
        {"de_BE", "DEU"}, {"fr_SN", "FRA"}, {"en_IN", "ENU"}, {"sw_KE", "ENU"}, {"C", "ENU"},
    };
    for (const auto &[locale, code] : cases)
        EXPECT_EQ(windowsLanguageCode(QLocale(QString::fromLatin1(locale))), QString::fromLatin1(code)) << locale;
}

// Only a whole code matches: "DE" is too short and "DEUX" too long, and both give an empty name
// rather than the nearest one.
TEST(LanguageNames, DisplayNamesIgnoreCaseAndAreEmptyWhenUnknown)
{
    const std::pair<const char *, const char *> cases[] = {
        {"DEU", "German (Germany)"}, {"deu", "German (Germany)"}, {"RUS", "Russian (Russia)"},
        {"ENU", "English (United States)"}, {"ESN", "Spanish (Spain)"}, {"NOR", "Norwegian Bokm\xC3\xA5l (Norway)"},
        {"XYZ", ""}, {"DE", ""}, {"DEUX", ""}, {"", ""},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(languageDisplayName(QString::fromLatin1(code)), QString::fromUtf8(name)) << code;
}

// Guards the two tables against drifting apart: a code added for a locale needs a display name as
// well. The ASSERT stops at the first locale that has none.
TEST(LanguageNames, EveryCodeALocaleGivesHasADisplayName)
{
    for (const QLocale &locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        ASSERT_FALSE(languageDisplayName(windowsLanguageCode(locale)).isEmpty()) << locale.name().toStdString();
}

TEST(LanguageNames, EachShippedLanguageIsNamedInItself)
{
    // The literal is split after \xA7 because a hex escape runs on over following hex digits and
    // would take in the "a" of "ais". ENU and ENG share one native name, since the country is not
    // part of it.
    const std::pair<const char *, const char *> cases[] = {
        {"DEU", "Deutsch"}, {"FRA", "Fran\xC3\xA7" "ais"}, {"RUS", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
        {"ESN", "Espa\xC3\xB1ol"}, {"enu", "English"}, {"ENG", "English"}, {"XYZ", ""}, {"", ""},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(languageNativeName(QString::fromLatin1(code)), QString::fromUtf8(name)) << code;
}
