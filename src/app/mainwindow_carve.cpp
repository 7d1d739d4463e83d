// The Brute Force Attack command: its file dialog, and the window's side of the carving: a
// dialog with Cancel, the images found so far and the time left.

#include "app/mainwindow.h"

#include "carve/carving_command.h"
#include "shell/hidden_files.h"
#include "shell/special_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>

#include <atomic>

namespace glintra {

namespace {

// A scan of a disk takes minutes: the dialog is redrawn, and a Cancel click taken, at most
// this often, so that a scan of small blocks is not slowed by the event loop.
constexpr qint64 kCarveRedrawMs = 100;

// Window-modal: the events it lets through while the scan runs reach only the dialog, so
// Cancel works and nothing else in the window starts.
class CarveProgressDialog : public QProgressDialog {
public:
    // The texts come from session, the count of images found from document's list.
    CarveProgressDialog(QWidget *parent, const SessionState &session, const DocumentState &document)
        : QProgressDialog(parent), session_(session), document_(document)
    {
        setObjectName("CarveProgressDialog");
        setWindowTitle(session.ui(TxtBruteForceAttack));
        setCancelButtonText(session.ui(TxtCancel));
        setWindowModality(Qt::WindowModal);
        setAutoClose(false);
        setAutoReset(false);
        setMinimumDuration(0);
        setMinimumWidth(360);
        setRange(0, 100);
        connect(this, &QProgressDialog::canceled, this, [this] { stop.store(true); });
        clock_.start();
    }

    void blockDone(qint64 scanned, qint64 size)
    {
        if (shownAt_ >= 0 && clock_.elapsed() - shownAt_ < kCarveRedrawMs)
            return;
        shownAt_ = clock_.elapsed();
        setLabelText(session_.ui(TxtImagesFound) + QStringLiteral(": ") + QString::number(document_.list.rowCount()) + QLatin1Char('\n')
                     + session_.ui(TxtTimeLeft) + QStringLiteral(": ") + remainingTimeText(scanned, size, shownAt_));
        show();
        setValue(size > 0 ? int(scanned * 100 / size) : 100);
        // The dialog is window-modal: of the input events let through here only its own
        // arrive, the Cancel click among them.
        QCoreApplication::processEvents();
    }

    std::atomic<bool> stop{false};

private:
    const SessionState &session_;
    const DocumentState &document_;
    QElapsedTimer clock_;
    qint64 shownAt_ = -1;
};

} // namespace

void MainWindow::onCarve()
{
    state_.carvedList = false;
    // Swap and hibernation files are hidden system files on their disks.
    offerHiddenFiles();
    const QList<FileFilter> filters = {
        {state_.ui(TxtThumbnailCacheFiles) + QStringLiteral(" (*.db)"), {QStringLiteral("*.db")}},
        {state_.ui(TxtSwapAndHibernationFiles) + QLatin1Char(' '),
         {QStringLiteral("pagefile.sys"), QStringLiteral("win386.swp"), QStringLiteral("hiber*.sys")}},
        {state_.ui(TxtAllFiles) + QStringLiteral(" (*.*)"), {QStringLiteral("*")}}};
    const QString folder = openFolder_.isEmpty() ? SpecialFolder(FolderPictures) : openFolder_;
    const QString chosen = dialogs_->openFileName(this, state_.ui(TxtBruteForceAttack), folder, QString(), filters,
                                                  fileDialogsShowHidden(*settings_));
    if (chosen.isEmpty())
        return;
    openFolder_ = QFileInfo(chosen).absolutePath();
    update();
    carveDocument(QFileInfo(chosen).absoluteFilePath());
}

void MainWindow::carveDocument(const QString &path)
{
    CarveProgressDialog dialog(this, state_, state_);
    CarveOptions options;
    options.stop = &dialog.stop;
    options.afterBlock = [&dialog](qint64 scanned, qint64 size) { dialog.blockDone(scanned, size); };
    enableBatchCommands(false);
    bool found = false;
    fillList([&] { found = CarveDocument(state_, path, options); });
    dialog.hide();
    enableBatchCommands(true);
    // A file without images, or one that could not be read, is no file of thumbnails to list.
    if (found)
        registerOpenedDocument(path);
}

} // namespace glintra
