#pragma once
// The main thread's side of a folder search: starting the worker, taking each of its events
// into the found-files list, the status bar and the error text, the stop request, and the end
// report with the row to select. The window adds the dialogs and widgets; the CLI and the
// tests drive the same session.

#include "search/search_thread.h"

#include <QElapsedTimer>
#include <QObject>

namespace glintra {

class UiTexts;
struct SearchPanelState;
struct ViewerState;
struct WindowPanels;

// "Files: N, Folders: M,  name" (third status panel, once per folder).
QString folderStatusText(const UiTexts &texts, qint32 fileCount, qint32 folderCount, const QString &name);
// "Files: N. Folders: M" (third status panel at the end).
QString finalCountsText(const UiTexts &texts, qint32 fileCount, qint32 folderCount);
// "Root: R. Thumbs.db files: N. Time: S sec." (the found-files panel's caption at the end).
QString searchReportCaption(const UiTexts &texts, const QString &root, int rows, qint64 seconds);
// The row to select after a search: row 0 when no count was saved, the first new row when
// rows were added, else the row current before (-1: none).
int chooseRowAfterSearch(int rowCount, int savedRowCount, int savedCurrent);

// AddFoundRow on the main thread, with the fourth status panel "Found: N". The row, or -1 for
// a path listed already.
int AddFoundRow(SearchPanelState &panel, WindowPanels &panels, const UiTexts &texts, TdbList row);
// Appends "message: path" to the search error text.
void AddSearchError(SearchPanelState &panel, const QString &path, const QString &message);
// RegisterOpenedDocument's list part: the row of path, added when missing; -1 when the panel is
// hidden or the path names no file.
int RegisterOpenedDocument(SearchPanelState &panel, WindowPanels &panels, const UiTexts &texts, const QString &path);

struct SearchOutcome {
    QString root;
    QString caption;        // the found-files panel's caption
    int rowToSelect = -1;
    bool openChosenRow = false; // the chosen row differs from the one current before
    bool hasErrors = false;
    qint32 fileCount = 0;
    qint32 folderCount = 0;
};

class SearchSession : public QObject {
public:
    // The found files and errors go to panel, the counts to panels' status texts.
    SearchSession(SearchPanelState &panel, WindowPanels &panels, const UiTexts &texts);
    // A running worker is asked to stop and waited for: its events name this session.
    ~SearchSession() override;

    // Clears the stop request, the error text and the third status panel and starts the worker.
    // savedRowCount and savedCurrent are -1 for a fresh list, else what the list had.
    void start(const QString &root, int savedRowCount = -1, int savedCurrent = -1);
    bool running() const { return worker_ != nullptr; }
    // ActionStopSearch after its question: the walk enters no further folder.
    void requestStop();
    // Runs the event loop until the running search has ended (CLI, tests).
    void waitForEnd();

    // Told once per search, on the main thread, after the list and texts are final.
    std::function<void(const SearchOutcome &)> ended;
    // Told after each row added and each folder entered (the CLI's progress, a window's status).
    std::function<void()> progressed;
    // Told for each folder that could not be listed, after its line joined the error text.
    std::function<void(const QString &path, const QString &message)> errorAdded;
    // The counts so far.
    qint32 folderCount() const { return outcome_.folderCount; }
    qint32 fileCount() const { return outcome_.fileCount; }

private:
    void onSearchThreadFinished();

    SearchPanelState &panel_;
    WindowPanels &panels_;
    const UiTexts &texts_;
    TThreadSearch *worker_ = nullptr;
    QElapsedTimer elapsed_;
    SearchOutcome outcome_;
    int savedRowCount_ = -1;
    int savedCurrent_ = -1;
};

} // namespace glintra
