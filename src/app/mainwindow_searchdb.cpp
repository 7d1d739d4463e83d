// The Windows Search database command: the rows of caches, indexes and network-share
// Thumbs.db files named after the files Windows indexed, remembered per document folder. The
// database is read on a worker thread; a large or hostile one shows a progress dialog with
// Cancel while the window goes on answering.

#include "app/mainwindow.h"

#include "app/thumbnail_model.h"
#include "shell/settings_store.h"
#include "viewer/search_names.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace glintra {

namespace {

// One value per document folder, named by the folder's percent-encoded path so that no
// character of a path can reach the settings file's syntax.
const QString kSearchDbKey = QStringLiteral("Software\\Corvane\\Glintra3\\SearchDatabase");

QString folderValueName(const QString &documentPath)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(documentPath).absolutePath()));
}

// A read that ends sooner shows no dialog.
constexpr int kDialogDelayMs = 300;
constexpr int kDialogRefreshMs = 100;

// What the worker and the window share while a read runs.
struct ReadShared {
    std::atomic<bool> cancel{false};
    std::atomic<qint64> done{0}, total{0};
};

void showReadProgress(QProgressDialog &dialog, const ReadShared &shared)
{
    const qint64 total = shared.total, done = shared.done;
    if (total <= 0) {
        dialog.setRange(0, 0);
        return;
    }
    dialog.setRange(0, 100);
    dialog.setValue(int(std::clamp<qint64>(done * 100 / total, 0, 99)));
}

// Runs loop until the read finishes, with a modal progress dialog (nothing else of the window
// runs meanwhile, but it repaints and answers) whose Cancel asks the read to stop.
void waitInProgressDialog(QWidget *window, const QString &title, const QString &path, QEventLoop &loop, const bool &finished,
                          const std::shared_ptr<ReadShared> &shared)
{
    QProgressDialog dialog(window);
    dialog.setObjectName(QStringLiteral("searchDatabaseProgress"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(QDir::toNativeSeparators(path));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(0);
    dialog.setRange(0, 0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [shared] { shared->cancel = true; });
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &dialog, [&] { showReadProgress(dialog, *shared); });
    refresh.start(kDialogRefreshMs);
    dialog.show();
    if (!finished)
        loop.exec();
}

} // namespace

SearchIndexLoad MainWindow::readSearchDatabase(const QString &path)
{
    auto shared = std::make_shared<ReadShared>();
    auto reader = options_.searchIndexReader;
    if (!reader)
        reader = ReadSearchIndex;
    SearchIndexLoad load;
    std::unique_ptr<QThread> worker(QThread::create([shared, reader, path, &load] {
        SearchLoadControl control;
        control.cancelled = [shared] { return shared->cancel.load(); };
        control.progress = [shared](qint64 done, qint64 total) {
            shared->done = done;
            shared->total = total;
        };
        load = reader(path, control);
    }));
    QEventLoop loop;
    bool finished = false;
    connect(worker.get(), &QThread::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    worker->start();
    // Until the dialog shows, the window's input waits, so that no other command starts.
    QTimer delay;
    delay.setSingleShot(true);
    connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
    delay.start(kDialogDelayMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    delay.stop();
    if (!finished)
        waitInProgressDialog(this, QString(state_.ui(TxtSearchDatabase)).remove(QStringLiteral("...")), path, loop, finished, shared);
    worker->wait();
    return load;
}

bool MainWindow::attachSearchDatabase(const QString &path)
{
    const SearchIndexLoad load = readSearchDatabase(path);
    if (!load.index) {
        // The document stays as it was, named by the database attached before, if any; a read
        // the user cancelled needs no message.
        if (!load.cancelled)
            messageBox(QDir::toNativeSeparators(path) + QStringLiteral(" : ") + load.error, MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    state_.searchIndex = load.index;
    thumbnailModel_->columnsChanged();
    fitListColumns();
    ShowSearchSummary(state_, state_.texts);
    showState();
    if (!state_.list.isEmpty())
        onThumbnailSelected();
    return true;
}

void MainWindow::attachRememberedSearchDatabase(const QString &documentPath)
{
    const auto remembered = settings_->readString(Hive::HKCU, kSearchDbKey, folderValueName(documentPath));
    if (!remembered || remembered->isEmpty() || (state_.searchIndex && state_.searchIndex->sourcePath == *remembered))
        return;
    // Quietly: the database may have been moved since; the command can be given again.
    const SearchIndexLoad load = readSearchDatabase(*remembered);
    if (!load.index)
        return;
    state_.searchIndex = load.index;
    thumbnailModel_->columnsChanged();
}

void MainWindow::onSearchDatabase()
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
