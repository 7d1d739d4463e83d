/*
 * Checks the text format of the settings files from both ends. One test writes a hive with awkward
 * names out with serializeSettingsIni and reads it back with parseSettingsIni. The others feed
 * hand-written text to the parser, or compare key paths as splitKeyPath cuts them. Lookups go
 * through find and textOf, which compare paths and names with the same functions the tests
 * examine, so a fault in those comparisons can show up in the parser's tests as well.
 */
#include "shell/settings_ini.h"

#include <gtest/gtest.h>

using namespace glintra;

namespace {

// Returns the first match, as a pointer into the hive: the hive must outlive it, so callers that
// keep the result need a named hive. Because the first match wins, the duplicate case below also
// proves merging: were [K] with "v"="1" and [k] with "V"="2" kept apart, this would find "1" and
// not the expected "2".
const SettingsEntry *find(const SettingsHive &hive, const QString &keyPath, const QString &name)
{
    for (const SettingsKey &key : hive) {
        if (!sameKeyPath(key.path, splitKeyPath(keyPath)))
            continue;
        for (const SettingsEntry &entry : key.values)
            if (sameSettingsName(entry.name, name))
                return &entry;
    }
    return nullptr;
}

QString textOf(const SettingsHive &hive, const QString &keyPath, const QString &name)
{
    const SettingsEntry *entry = find(hive, keyPath, name);
    return entry && std::holds_alternative<QString>(entry->data) ? std::get<QString>(entry->data) : QStringLiteral("<none>");
}

} // namespace

TEST(SettingsIni, AwkwardNamesAndValuesRoundTripExactly)
{
    // Keys and values are compared by position further down, so the order written here is part of
    // what must survive the round trip.
    const SettingsHive hive = {
        {{QStringLiteral("Software"), QStringLiteral("Corvane"), QStringLiteral("Glintra3"), QStringLiteral("Sys")},
         {{QStringLiteral("Language"), QStringLiteral("DEU")}, {QStringLiteral("Version"), QStringLiteral("ver. 3.1")}}},
        {{QStringLiteral("[odd]"), QStringLiteral("a=b;c"), QStringLiteral("%41 100%"), QStringLiteral(" spaced ")},
         {{QStringLiteral("path\\with \"quotes\""), QStringLiteral("C:\\Temp\\")},
          {QString(), QString()},
          {QStringLiteral("=;[x]"), QStringLiteral(" lead and trail ")},
          {QStringLiteral("lines"), QStringLiteral("one\ntwo\r\n\tthree\x01")},
          {QStringLiteral("dword:1"), QStringLiteral("dword:00000001")}}},
        {{QString::fromUtf8("Программа"), QStringLiteral("line\nbreak"), QString::fromUtf8("日本 ✓")},
         {{QString::fromUtf8("Ключ"), QString::fromUtf8("значение 😀")},
          {QStringLiteral("zero"), quint32(0)},
          {QStringLiteral("max"), quint32(0xFFFFFFFF)}}},
        {{}, {{QStringLiteral("at root"), quint32(7)}}},
    };
    const QByteArray text = serializeSettingsIni(hive);
    const SettingsHive back = parseSettingsIni(text);
    // The sizes are asserted, not just expected, because the loops index both hives with the same
    // counters.
    ASSERT_EQ(back.size(), hive.size()) << text.constData();
    for (size_t k = 0; k < hive.size(); ++k) {
        EXPECT_EQ(back[k].path, hive[k].path) << k;
        ASSERT_EQ(back[k].values.size(), hive[k].values.size()) << k;
        for (size_t v = 0; v < hive[k].values.size(); ++v) {
            EXPECT_EQ(back[k].values[v].name, hive[k].values[v].name);
            // This compares the kind of data as well as its content: the string "dword:00000001"
            // must come back as a string, not as the number 1.
            EXPECT_EQ(back[k].values[v].data, hive[k].values[v].data) << back[k].values[v].name.toStdString();
        }
    }
    EXPECT_TRUE(text.contains("[Software\\Corvane\\Glintra3\\Sys]\n\"Language\"=\"DEU\"\n"));
    EXPECT_TRUE(text.contains("\"max\"=dword:ffffffff"));
}

TEST(SettingsIni, DamagedTextYieldsWhatCanBeRead)
{
    struct Case {
        const char *what;
        // Bytes, not a C string: the noise case begins with a zero byte, which would end a literal
        // at length 0, so it states its length of 6.
        QByteArray text;
        const char *key;
        const char *name;
        const char *expected; // "<none>" when nothing may be read
    } cases[] = {
        {"binary noise before a good section", QByteArray("\x00\xff\x01[\x02\n", 6) + "[K]\n\"v\"=\"ok\"\n", "K", "v", "ok"},
        {"value before any section", "\"v\"=\"x\"\n[K]\n", "K", "v", "<none>"},
        {"unterminated quote skips only its line", "[K]\n\"v\"=\"cut\n\"w\"=\"ok\"\n", "K", "w", "ok"},
        {"unterminated quote", "[K]\n\"v\"=\"cut\n", "K", "v", "<none>"},
        {"cut header does not hand values to the key above", "[K]\n[L\n\"v\"=\"x\"\n", "K", "v", "<none>"},
        {"text after the closing quote", "[K]\n\"v\"=\"x\" junk\n", "K", "v", "<none>"},
        {"missing equals sign", "[K]\n\"v\" \"x\"\n", "K", "v", "<none>"},
        {"later duplicate wins, sections merge, case ignored", "[K]\n\"v\"=\"1\"\n[k]\n\"V\"=\"2\"\n", "K", "v", "2"},
        {"CR LF endings and blanks", "; c\r\n  [K]  \r\n  \"v\" = \"ok\"  \r\n", "K", "v", "ok"},
        {"an unknown escape keeps the escaped character", "[K]\n\"v\"=\"\\q\\x4\"\n", "K", "v", "qx4"},
        {"invalid UTF-8 is replaced, not fatal", "[K]\n\"v\"=\"a\xff\"\n", "K", "v", "a\xEF\xBF\xBD"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textOf(parseSettingsIni(c.text), QString::fromUtf8(c.key), QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.what;
}

TEST(SettingsIni, NumbersTakeAtMostEightHexDigits)
{
    // The value b has nine digits and must be dropped whole, not cut to its first eight; c has no
    // hex digits and d has none at all.
    const SettingsHive hive = parseSettingsIni("[K]\n\"a\"=dword:0000000A\n\"b\"=dword:123456789\n\"c\"=dword:zz\n\"d\"=dword:\n");
    const SettingsEntry *a = find(hive, QStringLiteral("K"), QStringLiteral("a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(std::get<quint32>(a->data), 10u);
    for (const char *bad : {"b", "c", "d"})
        EXPECT_FALSE(find(hive, QStringLiteral("K"), QString::fromLatin1(bad))) << bad;
}

TEST(SettingsIni, KeyPathsIgnoreEmptyNamesAndCase)
{
    EXPECT_EQ(splitKeyPath(QStringLiteral("\\Software\\\\Corvane\\")), (QStringList{QStringLiteral("Software"), QStringLiteral("Corvane")}));
    EXPECT_TRUE(sameKeyPath(splitKeyPath(QStringLiteral("SOFTWARE\\corvane")), splitKeyPath(QStringLiteral("Software\\Corvane"))));
    // A path that is only the beginning of another one is a different key.
    EXPECT_FALSE(sameKeyPath(splitKeyPath(QStringLiteral("Software")), splitKeyPath(QStringLiteral("Software\\Corvane"))));
}
