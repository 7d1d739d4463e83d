#include "shell/file_association.h"

#include "shell/desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace glintra {

namespace {

QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

void runTool(const QString &tool, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return;
    QProcess process;
    // Its warnings (a data folder the desktop does not search) are no concern of the viewer's.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, arguments);
    // A hung tool must not hold the first run: the caches are rebuilt at the next login too.
    if (!process.waitForFinished(10000))
        process.kill();
}

// Rewritten only when it differs, so that a later first run (a new settings folder) does not
// rebuild the desktop's caches for nothing. True when the file was written.
bool writeWhenChanged(const QString &path, const QByteArray &text)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.size() == text.size() && old.readAll() == text)
        return false;
    return writeDesktopEntry(path, text, false);
}

} // namespace

AssociationFiles AssociationFiles::standard()
{
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
}

QString AssociationFiles::mimePackage() const
{
    return QDir(dataHome).filePath(QStringLiteral("mime/packages/glintra3-thumbnail-cache.xml"));
}

QString AssociationFiles::openEntry() const
{
    return QDir(dataHome).filePath(QStringLiteral("applications/glintra3-thumbnail-cache.desktop"));
}

QString associationCommandLine(const QString &programPath)
{
    return QLatin1Char('"') + programPath + QStringLiteral("\" \"%1\"");
}

QByteArray mimePackageText(const QString &typeName)
{
    // The cache names as Windows writes them; the signatures for caches renamed on copying.
    // The compound-file signature stays below the generic type's priority (50): it only
    // decides between types whose names already matched, never claims a .doc.
    QString out = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"%1\">\n"
        "    <comment>%2</comment>\n"
        "    <glob pattern=\"Thumbs.db\"/>\n"
        "    <glob pattern=\"ehthumbs.db\"/>\n"
        "    <glob pattern=\"thumbcache_*.db\"/>\n"
        "    <glob pattern=\"iconcache_*.db\"/>\n"
        "    <magic priority=\"60\">\n"
        "      <match type=\"string\" offset=\"0\" value=\"CMMM\"/>\n"
        "      <match type=\"string\" offset=\"0\" value=\"IMMM\"/>\n"
        "    </magic>\n"
        "    <magic priority=\"30\">\n"
        "      <match type=\"string\" offset=\"0\" value=\"\\xd0\\xcf\\x11\\xe0\\xa1\\xb1\\x1a\\xe1\"/>\n"
        "    </magic>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
    return out.arg(association::kMimeType.toString(), xmlEscaped(typeName)).toUtf8();
}

bool RegisterFileAssociation(SettingsStore &store, const AssociationFiles &files, const AssociationRequest &request)
{
    using namespace association;
    bool written = false;
    if (!store.keyExists(Hive::HKCR, kExtensionKey.toString())) {
        // Each key written through at once, so a crash in between leaves what was written.
        written = store.writeString(Hive::HKCR, kExtensionKey.toString(), QString(), kClassName.toString())
            && store.writeString(Hive::HKCR, kClassKey.toString(), QString(), request.typeName)
            && store.writeString(Hive::HKCR, kCommandKey.toString(), QString(), associationCommandLine(request.programPath));
    }
    bool changed = writeWhenChanged(files.mimePackage(), mimePackageText(request.typeName));
    DesktopEntry entry;
    entry.name = request.productName;
    entry.comment = request.typeName;
    entry.command = {request.programPath, QStringLiteral("%f")};
    entry.icon = request.icon;
    entry.mimeTypes = {kMimeType.toString()};
    entry.hidden = true;
    changed = writeWhenChanged(files.openEntry(), desktopEntryText(entry)) || changed;
    if (changed)
        notifyAssociationsChanged(files.dataHome);
    return written;
}

void notifyAssociationsChanged(const QString &dataHome)
{
    runTool(QStringLiteral("update-mime-database"), {QDir(dataHome).filePath(QStringLiteral("mime"))});
    runTool(QStringLiteral("update-desktop-database"), {QDir(dataHome).filePath(QStringLiteral("applications"))});
}

} // namespace glintra
