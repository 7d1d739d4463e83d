/*
 * Collects language file names from the folders, turns them into menu entries with a check mark
 * and an accelerator, and loads a chosen language's texts. Building the menu and loading a
 * language apply the same test to a code, so a code that loading would refuse gets no entry from a
 * file. Folder order matters for loading: the first folder with a readable file is used.
 */
#include "i18n/language_menu.h"

#include "i18n/language_names.h"
#include "i18n/ui_texts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace glintra {

namespace {

const QString kEnglishCode = QStringLiteral("ENU");
const QString kLanguageSuffix = QStringLiteral(".lang");

QStringList languageFileNames(const QStringList &folders)
{
    QStringList names;
    for (const QString &folder : folders) {
        // Case-sensitive so that every listed file is the one "<code>.lang" opens.
        const QStringList found = QDir(folder).entryList({QStringLiteral("*.lang")}, QDir::Files | QDir::CaseSensitive);
        for (const QString &name : found)
            if (!names.contains(name))
                names << name;
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in case are both kept, so the exact comparison breaks the tie and
        // gives them a fixed order.
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

} // namespace

bool isSafeLanguageCode(const QString &code)
{
    if (code.isEmpty() || code.startsWith(QLatin1Char('.')) || code.contains(QLatin1String("..")))
        return false;
    // Both slash characters are refused on every platform, and so are control characters.
    return std::none_of(code.begin(), code.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}

QStringList withAccelerators(const QStringList &texts)
{
    QStringList out;
    QString taken;
    for (QString text : texts) {
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QString letter = text.mid(i, 1).toLower();
            // Letters are compared in lower case: after "&Deutsch" has taken d, "Dansk" becomes
            // "D&ansk". A doubled '&' is passed over, being neither letter nor digit.
            if (text[i].isLetterOrNumber() && !taken.contains(letter)) {
                taken += letter;
                text.insert(i, QLatin1Char('&'));
                break;
            }
        }
        out << text;
    }
    return out;
}

std::vector<LanguageMenuEntry> buildLanguageMenu(const QStringList &folders, const QString &currentCode)
{
    std::vector<LanguageMenuEntry> entries;
    for (const QString &name : languageFileNames(folders)) {
        const QString code = name.left(3);
        if (isSafeLanguageCode(code))
            entries.push_back({code, languageNativeName(code), code == currentCode, {}});
    }
    // English is added only after this test, so it never makes up a menu alone.
    if (entries.empty())
        return entries;
    entries.push_back({kEnglishCode, languageNativeName(kEnglishCode), kEnglishCode == currentCode, {}});
    QStringList shown;
    for (const LanguageMenuEntry &entry : entries)
        shown << (entry.caption.isEmpty() ? entry.code : entry.caption);
    // Marked in one call over the whole list, since accelerators must differ between entries; the
    // result keeps the order, so index i matches entry i.
    const QStringList marked = withAccelerators(shown);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].menuText = marked[qsizetype(i)];
    return entries;
}

bool loadLanguageFromFolders(UiTexts &texts, const QString &code, const QStringList &folders)
{
    // Reset before any test, so that the early return and a search that finds no file both leave
    // the English texts.
    texts.resetToEnglish();
    if (code.toUpper() == kEnglishCode || !isSafeLanguageCode(code))
        return false;
    for (const QString &folder : folders) {
        const QFileInfo file(QDir(folder).filePath(code + kLanguageSuffix));
        // An unreadable file lets the search go on to the next folder, but once a readable one is
        // found its load result is final, even when it is false.
        if (file.isFile() && file.isReadable())
            return texts.loadLanguage(code, folder);
    }
    return false;
}

} // namespace glintra
