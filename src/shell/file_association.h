#pragma once
// The ".db" association: the classes-root keys the uninstaller knows, and, since the desktop
// asks the file's type rather than its extension, a MIME type of thumbnail caches with a
// launcher that opens it. Only the caches' own names and signatures make the type, so an
// ordinary SQLite ".db" file is never taken over.

#include "shell/settings_store.h"

#include <QString>

namespace glintra {

namespace association {
inline constexpr QStringView kExtensionKey = u"\\.db";
inline constexpr QStringView kClassKey = u"\\Glintra3";
inline constexpr QStringView kCommandKey = u"\\Glintra3\\shell\\open\\command";
inline constexpr QStringView kClassName = u"Glintra3";
inline constexpr QStringView kMimeType = u"application/x-glintra3-thumbnail-cache";
} // namespace association

// Where the desktop's files go: $XDG_DATA_HOME, or a folder tests choose.
struct AssociationFiles {
    QString dataHome;
    static AssociationFiles standard();
    QString mimePackage() const;   // <dataHome>/mime/packages/glintra3-thumbnail-cache.xml
    QString openEntry() const;     // <dataHome>/applications/glintra3-thumbnail-cache.desktop
};

// The classes-root command: the program in quotes, a blank, "%1" in quotes.
QString associationCommandLine(const QString &programPath);
QByteArray mimePackageText(const QString &typeName);

struct AssociationRequest {
    QString programPath;
    QString typeName;    // UI text 66
    QString productName; // UI text 0, the launcher's name
    QString icon;
};

// Writes the three keys when "\.db" is not in the classes root yet (true when it did), and
// the MIME type and its launcher in any case; then tells the desktop that types changed
// (when one of those files changed: nothing else is ours to announce).
// A failed write is not reported.
bool RegisterFileAssociation(SettingsStore &store, const AssociationFiles &files, const AssociationRequest &request);

// Rebuilds the desktop's MIME and launcher caches under dataHome when the tools are there.
void notifyAssociationsChanged(const QString &dataHome);

} // namespace glintra
