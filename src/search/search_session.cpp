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

int chooseRowAfterSearch(int rowCount, int savedRowCount, int savedCurrent)
{
    if (rowCount <= 0)
        return -1;
    if (savedRowCount < 0)
        return 0;
    if (rowCount > savedRowCount)
        return savedRowCount;
    return savedCurrent < rowCount ? savedCurrent : -1;
}

int AddFoundRow(ViewerState &state, TdbList row)
{
    int at = state.found.add(std::move(row));
    if (at >= 0)
        state.statusPanels[3] = state.ui(Found) + QStringLiteral(": ") + QString::number(state.found.rowCount());
    return at;
}

void AddSearchError(ViewerState &state, const QString &path, const QString &message)
{
    if (!state.searchErrorText.isEmpty())
        state.searchErrorText += u'\n';
    state.searchErrorText += message + QStringLiteral(": ") + path;
}

int RegisterOpenedDocument(ViewerState &state, const QString &path)
{
    if (!state.foundPanelShown)
        return -1;
    int row = state.found.find(path);
    if (row >= 0)
        return row;
    auto record = foundFileRecord(path);
    if (!record)
        return -1;
    AddFoundRow(state, std::move(*record));
    return state.found.rowCount() - 1;
}

SearchSession::SearchSession(ViewerState &state) : state_(state) {}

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
    if (worker_)
        return;
    savedRowCount_ = savedRowCount;
    savedCurrent_ = savedCurrent;
    outcome_ = SearchOutcome();
    outcome_.root = root;
    state_.statusPanels[2].clear();
    state_.searchErrorText.clear();
    state_.searchRunning = true;
    elapsed_.start();
    SearchEvents events;
    events.folderEntered = [this](qint32 files, qint32 folders, const QString &name) {
        state_.statusPanels[2] = folderStatusText(state_.texts, files, folders, name);
        outcome_.fileCount = files;
        outcome_.folderCount = folders;
        if (progressed)
            progressed();
    };
    events.found = [this](TdbList row) {
        if (AddFoundRow(state_, std::move(row)) >= 0 && progressed)
            progressed();
    };
    events.error = [this](const QString &path, const QString &message) {
        AddSearchError(state_, path, message);
        if (errorAdded)
            errorAdded(path, message);
    };
    auto counts = [this](qint32 files, qint32 folders) {
        outcome_.fileCount = files;
        outcome_.folderCount = folders;
        state_.statusPanels[2] = finalCountsText(state_.texts, files, folders);
        state_.statusPanels[3] = state_.ui(Found) + QStringLiteral(": ") + QString::number(state_.found.rowCount());
    };
    worker_ = new TThreadSearch(root, this, std::move(events), counts);
    // The counts are queued before the thread ends, so they are taken before this runs.
    connect(worker_, &QThread::finished, this, [this] { SearchThreadTerminate(); }, Qt::QueuedConnection);
    worker_->start();
}

void SearchSession::requestStop()
{
    if (worker_)
        searchStopRequest().store(true);
}

void SearchSession::SearchThreadTerminate()
{
    // A second end notification for the same worker finds the reference cleared.
    if (!worker_)
        return;
    worker_->wait();
    worker_->deleteLater();
    worker_ = nullptr;
    state_.searchRunning = false;
    int rows = state_.found.rowCount();
    outcome_.caption = searchReportCaption(state_.texts, outcome_.root, rows, elapsed_.elapsed() / 1000);
    outcome_.rowToSelect = chooseRowAfterSearch(rows, savedRowCount_, savedCurrent_);
    outcome_.openChosenRow = outcome_.rowToSelect >= 0 && outcome_.rowToSelect != savedCurrent_;
    outcome_.hasErrors = !state_.searchErrorText.isEmpty();
    if (ended)
        ended(outcome_);
}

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
