#pragma once
// Desktop entries (the freedesktop.org launcher files) stand in for the shell's shortcuts:
// the desktop and Quick Launch icons, and the entry that opens thumbnail caches.

#include <QString>
#include <QStringList>

namespace glintra {

struct DesktopEntry {
    QString name;          // shown under the icon
    QString comment;
    QStringList command;   // the program and its arguments, each one argument; field codes as they are
    QString workingFolder; // Path=
    QString icon;          // a theme name or an absolute path
    QStringList mimeTypes;
    bool hidden = false;   // NoDisplay: offered for its file types, never listed in the menu
};

// One argument of an Exec line, quoted when it needs to be, with '"', '`', '$' and '\' escaped
// inside the quotes and '%' doubled: a path with blanks stays one argument.
QString execArgument(const QString &argument);
// The file's text. Values are escaped as the format asks (\\, \n, \t, \r), so a name read from
// a language file cannot start a line of its own.
QByteArray desktopEntryText(const DesktopEntry &entry);

// "<name>.desktop" for a shortcut named after a text that may come from a language file: a
// separator, a control character or a name of dots would reach outside the folder or hide
// the file, so those fall back to the English product name.
QString shortcutFileName(const QString &productName);

// Writes the file whole or not at all (a new file beside it, then renamed over the old one),
// so a launcher never reads half an entry. Refuses when a symbolic link or anything but a plain
// file is at path. The folder is created when missing. A launcher is made executable when
// asked: desktops want that of one on the desktop before they trust it.
bool writeDesktopEntry(const QString &path, const QByteArray &text, bool executable, QString *error = nullptr);

} // namespace glintra
