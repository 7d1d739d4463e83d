#pragma once
// The Language menu's entries, built from the language files found, and loading a language
// from the first folder that has its file.

#include <QString>
#include <QStringList>

#include <vector>

namespace glintra {

class UiTexts;

struct LanguageMenuEntry {
    QString code;     // the item's hint
    QString caption;  // languageNativeName(code), empty for an unknown code
    bool checked = false;
    QString menuText; // the caption, or the code when it has none, with an accelerator of its own
};

// Marks in each text the first letter no earlier text of the list has as its accelerator
// ("&Deutsch", "&English", "E&spañol"); a text with no such letter gets none. A '&' already in
// a text is doubled, so it shows as itself.
QStringList withAccelerators(const QStringList &texts);

// One entry per "*.lang" file of the folders (earlier folders win for the same file name),
// sorted by name, coded by the file name's first three characters; then English ("ENU").
// The current code gets the check mark (exact comparison). Empty when there is no language
// file: the window then hides the menu.
std::vector<LanguageMenuEntry> buildLanguageMenu(const QStringList &folders, const QString &currentCode);

// A code names a file "<code>.lang" in a language folder; one with a separator or ".." would
// reach outside it, and one starting with '.' names a hidden file.
bool isSafeLanguageCode(const QString &code);

// English for "ENU" (any case), an unsafe code or when no folder has "<code>.lang"; otherwise
// the texts of the first folder's file. True when a language file was read.
bool loadLanguageFromFolders(UiTexts &texts, const QString &code, const QStringList &folders);

} // namespace glintra
