// The Windows Search database command: the rows of caches, indexes and network-share
// Thumbs.db files named after the files Windows indexed, remembered per document folder.

#include "app/mainwindow.h"

#include "app/thumbnail_model.h"
#include "shell/settings_store.h"
#include "viewer/search_names.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace glintra {

namespace {

// One value per document folder, named by the folder's percent-encoded path so that no
// character of a path can reach the settings file's syntax.
const QString kSearchDbKey = QStringLiteral("Software\\Corvane\\Glintra3\\SearchDatabase");

QString folderValueName(const QString &documentPath)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(documentPath).absolutePath()));
}

} // namespace

bool TForm1::attachSearchDatabase(const QString &path)
{
    const QString failure = AttachSearchIndex(state_, path);
    if (!failure.isEmpty()) {
        // The document stays as it was, named by the database attached before, if any.
        messageBox(QDir::toNativeSeparators(path) + QStringLiteral(" : ") + failure, MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    model_->columnsChanged();
    fitListColumns();
    ShowSearchSummary(state_);
    showState();
    if (!state_.list.isEmpty())
        ListView1Change14();
    return true;
}

void TForm1::attachRememberedSearchDatabase(const QString &documentPath)
{
    const auto remembered = settings_->readString(Hive::HKCU, kSearchDbKey, folderValueName(documentPath));
    if (!remembered || remembered->isEmpty() || (state_.searchIndex && state_.searchIndex->sourcePath == *remembered))
        return;
    // Quietly: the database may have been moved since; the command can be given again.
    const QString failure = AttachSearchIndex(state_, *remembered);
    if (failure.isEmpty())
        model_->columnsChanged();
}

void TForm1::ActionSearchDatabaseExecute()
{
    const QList<FileFilter> filters = {{QStringLiteral("Windows Search (Windows.db, Windows.edb)"),
                                        {QStringLiteral("Windows.db"), QStringLiteral("Windows.edb"), QStringLiteral("*.db"), QStringLiteral("*.edb")}},
                                       {state_.ui(TxtAllFiles) + QStringLiteral(" (*.*)"), {QStringLiteral("*")}}};
    const QString folder = state_.documentPath.isEmpty() ? QString() : QFileInfo(state_.documentPath).absolutePath();
    const QString chosen = dialogs_->openFileName(this, QString(state_.ui(TxtSearchDatabase)).remove(QStringLiteral("...")), folder, QString(), filters, true);
    if (chosen.isEmpty())
        return;
    const QString path = QFileInfo(chosen).absoluteFilePath();
    if (attachSearchDatabase(path) && !state_.documentPath.isEmpty())
        settings_->writeString(Hive::HKCU, kSearchDbKey, folderValueName(state_.documentPath), path);
}

} // namespace glintra
