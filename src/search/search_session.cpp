/*
 * Turns the events of a folder search into list rows, status texts and error lines, and closes the
 * search with a report. start() resets the shared texts, wraps the handling of each event in a
 * lambda and gives these to a worker, which queues them back to this object's thread, so panel and
 * status texts need no lock. The non-null worker pointer is what marks a search as running. Both
 * the events and the end handler need a turning event loop on that thread. The free functions hold
 * the wording and row rules, and work without a session.
 */
#include "search/search_session.h"

#include "model/viewer_state.h"
#include "search/search_texts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace glintra {

namespace {
using namespace search_text;
}

QString folderStatusText(const UiTexts &t, qint32 fileCount, qint32 folderCount, const QString &name)
{
    return t(TxtFiles) + QStringLiteral(": ") + QString::number(fileCount) + QStringLiteral(", ") + t(Folders) + QStringLiteral(": ")
        + QString::number(folderCount) + QStringLiteral(",  ") + name;
}

QString finalCountsText(const UiTexts &t, qint32 fileCount, qint32 folderCount)
{
    return t(TxtFiles) + QStringLiteral(": ") + QString::number(fileCount) + QStringLiteral(". ") + t(Folders) + QStringLiteral(": ")
        + QString::number(folderCount);
}

QString searchReportCaption(const UiTexts &t, const QString &root, int rows, qint64 seconds)
{
    return t(Root) + QStringLiteral(": ") + root + QStringLiteral(". ") + t(ThumbsDbFiles) + QStringLiteral(": ") + QString::number(rows) + QStringLiteral(". ")
        + t(Time) + QStringLiteral(": ") + QString::number(seconds) + QStringLiteral(" ") + t(TxtSec) + QStringLiteral(".");
}

// Relies on new rows being appended. With 5 rows saved and 8 now, the answer is 5, the first new
// row. With 5 saved, 5 now and row 2 current before, it stays 2.
int chooseRowAfterSearch(int rowCount, int savedRowCount, int savedCurrent)
{
    if (rowCount <= 0)
        return -1;
    if (savedRowCount < 0)
        return 0;
    if (rowCount > savedRowCount)
        return savedRowCount;
    // Without new rows the old selection stays if it still exists: current row 4 in a list now 3
    // rows long gives -1.
    return savedCurrent < rowCount ? savedCurrent : -1;
}

int AddFoundRow(SearchPanelState &panel, WindowPanels &panels, const UiTexts &texts, TdbList row)
{
    int at = panel.found.add(std::move(row));
    // A negative index means nothing was added, so the shown total is still right.
    if (at >= 0)
        panels.statusPanels[3] = texts.text(Found) + QStringLiteral(": ") + QString::number(panel.found.rowCount());
    return at;
}

void AddSearchError(SearchPanelState &panel, const QString &path, const QString &message)
{
    // The line break goes before each later entry, so the text never ends in an empty line.
    if (!panel.searchErrorText.isEmpty())
        panel.searchErrorText += u'\n';
    panel.searchErrorText += message + QStringLiteral(": ") + path;
}

int RegisterOpenedDocument(SearchPanelState &panel, WindowPanels &panels, const UiTexts &texts, const QString &path)
{
    if (!panel.foundPanelShown)
        return -1;
    int row = panel.found.find(path);
    if (row >= 0)
        return row;
    auto record = foundFileRecord(path);
    if (!record)
        return -1;
    AddFoundRow(panel, panels, texts, std::move(*record));
    return panel.found.rowCount() - 1;
}

SearchSession::SearchSession(SearchPanelState &panel, WindowPanels &panels, const UiTexts &texts)
    : panel_(panel), panels_(panels), texts_(texts)
{
}

// The wait must come before the delete and before this object goes, since the thread posts to it.
// The stop flag is read at folders, so the wait can last until the walk reaches the next one.
SearchSession::~SearchSession()
{
    if (worker_) {
        searchStopRequest().store(true);
        worker_->wait();
        delete worker_;
    }
}

void SearchSession::start(const QString &root, int savedRowCount, int savedCurrent)
{
    // This check must come before the worker is built: its constructor clears the process-wide
    // stop flag, which would cancel a stop already requested for the running search.
    if (worker_)
        return;
    savedRowCount_ = savedRowCount;
    savedCurrent_ = savedCurrent;
    outcome_ = SearchOutcome();
    outcome_.root = root;
    // The found list is not cleared here. Rows of an earlier search stay, which is why the saved
    // row count is needed to tell old from new at the end.
    panels_.statusPanels[2].clear();
    panel_.searchErrorText.clear();
    panel_.searchRunning = true;
    elapsed_.start();
    SearchEvents events;
    events.folderEntered = [this](qint32 files, qint32 folders, const QString &name) {
        panels_.statusPanels[2] = folderStatusText(texts_, files, folders, name);
        outcome_.fileCount = files;
        outcome_.folderCount = folders;
        if (progressed)
            progressed();
    };
    events.found = [this](TdbList row) {
        if (AddFoundRow(panel_, panels_, texts_, std::move(row)) >= 0 && progressed)
            progressed();
    };
    events.error = [this](const QString &path, const QString &message) {
        AddSearchError(panel_, path, message);
        if (errorAdded)
            errorAdded(path, message);
    };
    // Replaces the last folder's name with the closing totals. The found text is set again because
    // a search that added no row would otherwise leave the fourth panel as it was before.
    auto counts = [this](qint32 files, qint32 folders) {
        outcome_.fileCount = files;
        outcome_.folderCount = folders;
        panels_.statusPanels[2] = finalCountsText(texts_, files, folders);
        panels_.statusPanels[3] = texts_.text(Found) + QStringLiteral(": ") + QString::number(panel_.found.rowCount());
    };
    worker_ = new TThreadSearch(root, this, std::move(events), counts);
    // The counts are queued before the thread ends, so they are taken before this runs.
    connect(worker_, &QThread::finished, this, [this] { onSearchThreadFinished(); }, Qt::QueuedConnection);
    // Started only after the connection is made, so even a walk that ends at once is noticed.
    worker_->start();
}

// Only raises the flag. The worker stays in place until its finished signal is handled, so ended
// is still told and the rows found so far remain.
void SearchSession::requestStop()
{
    if (worker_)
        searchStopRequest().store(true);
}

void SearchSession::onSearchThreadFinished()
{
    // A second end notification for the same worker finds the reference cleared.
    if (!worker_)
        return;
    // The finished signal is sent from the thread while it is still winding down, so its real end
    // is awaited before it is given up for deletion.
    worker_->wait();
    worker_->deleteLater();
    // Cleared before ended is told, so that callback sees running() as false and may start the
    // next search.
    worker_ = nullptr;
    panel_.searchRunning = false;
    int rows = panel_.found.rowCount();
    // Whole seconds, rounded down: 2999 ms is reported as 2. The row count covers the full list,
    // earlier rows included.
    outcome_.caption = searchReportCaption(texts_, outcome_.root, rows, elapsed_.elapsed() / 1000);
    outcome_.rowToSelect = chooseRowAfterSearch(rows, savedRowCount_, savedCurrent_);
    outcome_.openChosenRow = outcome_.rowToSelect >= 0 && outcome_.rowToSelect != savedCurrent_;
    outcome_.hasErrors = !panel_.searchErrorText.isEmpty();
    if (ended)
        ended(outcome_);
}

// Does not ask the search to stop. The 20 ms timer bounds each pass so that the worker pointer is
// looked at again; if ended starts another search, the wait goes on for that one too.
void SearchSession::waitForEnd()
{
    // A loop that sleeps in the event dispatcher until the worker's events come, never spinning.
    while (worker_) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace glintra
