#include "viewer/open_document.h"

#include "viewer/search_names.h"

#include "core/byte_source.h"
#include "model/viewer_state.h"
#include "viewer/detect_file.h"
#include "viewer/document_reader.h"
#include "viewer/item_selection.h"
#include "viewer/thumbsdb_document.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>

namespace glintra {

qint64 QueryFileSize(ViewerState &state, const QString &path)
{
    // Through the byte source, so that a FIFO or a device answers at once instead of waiting.
    const ByteSource file(path);
    return QueryFileSize(state, file, path);
}

qint64 QueryFileSize(ViewerState &state, const ByteSource &file, const QString &path)
{
    if (!file.isOpen()) {
        // The reason tells a missing file, a folder, a file we may not read and a FIFO apart.
        state.errors.logError(code::Open, path, openFailureReason(file.errorNumber(), state.texts));
        return -1;
    }
    return file.size();
}

void ResetDocumentView(ViewerState &state)
{
    state.currentItem = nullptr;
    ThumbnailList::Rows previous = state.list.takeRows();
    state.list.sort = SortState{};
    state.columnCaptions = {state.ui(TxtNumber), state.ui(TxtOriginalName), state.ui(TxtModified), state.ui(TxtOriginalPath)};
    state.statusPanels[0].clear();
    state.statusPanels[1].clear();
    state.documentTabCaption = state.ui(TxtFile);
    state.previewTabCaption = state.ui(TxtImageView);
    state.errorsPageVisible = false;
    state.preview = QImage();
    state.errors.clear();
    state.emptyList = EmptyListReason{};
    state.entriesWithoutImage = 0;
    state.fileDetailsLines.clear();
    state.fileDetails.clear();
    state.thumbDetails.clear();
    state.fileDetails.changed();
    state.thumbDetails.changed();
    state.pageNav = PageNavigation{};
    state.selectedRow = -1;
    state.commands.moreDetails = false;
    // No item is shown: the view, rotate and fit commands go off with the preview.
    ShowItemDetails(state, PreviewState::Loaded, {});
    RefreshCommandState(state);
    state.host->repaint();
    // The view already shows the empty list; the last document's rows go in runs (a million
    // take some 50 ms), with the window's events let through between.
    constexpr size_t kRowsPerRun = 1 << 16;
    while (previous.size() > kRowsPerRun) {
        previous.resize(previous.size() - kRowsPerRun);
        state.progress->pump();
    }
}

void ShowErrorSummary(ViewerState &state)
{
    DetailsNode &root = state.fileDetails.addRoot(state.ui(TxtErrorsList));
    for (const QString &line : state.errors.lines())
        root.addChild(line);
    root.expanded = true;
    state.fileDetails.focusRoot = int(state.fileDetails.roots().size()) - 1;
    state.fileDetails.changed();
    state.host->messageBox(state.ui(TxtSomeErrors), MessageIcon::Error, MessageButtons::Ok);
    state.host->showErrorSummary();
}

namespace {

void addFileFacts(ViewerState &state, const ByteSource &file, const QString &path)
{
    const QFileInfo info(path);
    const QString sep = QStringLiteral(": ");
    state.fileDetailsLines << state.ui(TxtFileName) + sep + info.fileName()
                           << state.ui(TxtDirectoryName) + sep + QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/'))
                           << state.ui(TxtSize) + sep + QString::number(QueryFileSize(state, file, path));
}

} // namespace

void LayoutPageNavigation(ViewerState &state)
{
    const bool wasVisible = state.pageNav.visible;
    const int rows = state.list.rowCount();
    state.pageNav.minimum = 1;
    state.pageNav.visible = rows > kPageStripSize;
    state.pageNav.maximum = state.pageNav.visible ? (rows + kPageStripSize - 1) / kPageStripSize : 1;
    state.pageNav.position = 1;
    if (wasVisible != state.pageNav.visible)
        state.host->layoutPageStrip();
}

namespace {

// A list left empty says why: on the row-count line of the file details (the reader's own, or
// one added here) and in the status bar.
void explainEmptyList(ViewerState &state)
{
    if (state.list.rowCount() > 0) {
        state.emptyList = EmptyListReason{};
        return;
    }
    if (state.emptyList.text.isEmpty())
        return;
    const QString because = QStringLiteral(" (") + state.emptyList.text + QLatin1Char(')');
    const QString countLine = state.ui(TxtThumbnails) + QStringLiteral(": 0");
    const qsizetype at = state.fileDetailsLines.lastIndexOf(countLine);
    if (at >= 0)
        state.fileDetailsLines[at] += because;
    else
        state.fileDetailsLines << countLine + because;
    state.statusPanels[0] += because;
}

void showFileDetails(ViewerState &state)
{
    if (!state.errors.isEmpty()) {
        ShowErrorSummary(state);
        return;
    }
    DetailsNode &root = state.fileDetails.addRoot(state.ui(TxtFileInfo));
    for (const QString &line : state.fileDetailsLines)
        root.addChild(line);
    root.expanded = true; // the facts are what the user opened the file for
    state.fileDetails.changed();
    ShowSearchSummary(state, state.texts);
}

// The kind's reader lists the document; a file that turns out to be none after all (a cache
// without a whole header) goes to the plain reader. Returns the kind it was read as.
ThumbFileKind listDocument(ViewerState &state, ThumbFileKind kind, const OpenedDocument &document)
{
    if (documentReader(kind).readDocument(state, document))
        return kind;
    documentReader(ThumbFileKind::NotRecognised).readDocument(state, document);
    return ThumbFileKind::NotRecognised;
}

} // namespace

ThumbFileKind OpenDocument(ViewerState &state, const QString &path, const ListedEntryBytes &onListedCacheEntry)
{
    ViewHost &host = *state.host;
    state.errors.clear();
    state.headerPanelHint.clear();
    state.documentPath = path;
    host.setListUpdatesSuspended(true);
    ResetDocumentView(state);
    state.reader = &documentReader(ThumbFileKind::NotRecognised);
    CloseCatalogStorage(state);
    state.document.path = path;
    host.setBusyCursor(true);
    QElapsedTimer timer;
    timer.start();

    state.columnCaptions[1] = state.ui(TxtOriginalName);
    // Opened once: its size, its kind and its rows all come from this one open.
    const ByteSource file(path);
    addFileFacts(state, file, path);
    const ThumbFileKind kind = listDocument(state, DetectThumbnailFile(state, file), {file, path, onListedCacheEntry});
    const DocumentReader &reader = documentReader(kind);
    state.list.flushAppends();

    host.setBusyCursor(false);
    const int rows = state.list.rowCount();
    state.statusPanels[0] = QString::number(timer.elapsed() / 1000) + QLatin1Char(' ') + state.ui(TxtSec) + QStringLiteral(". ")
        + state.ui(TxtThumbnails) + QStringLiteral(": ") + QString::number(rows);
    explainEmptyList(state);
    host.setListUpdatesSuspended(false);

    state.reader = &reader;
    if (host.documentPageInFront())
        host.focusList();
    state.documentTabCaption = rows > 0 ? QFileInfo(path).fileName() : state.ui(TxtFile);
    state.headerPanelCaption = rows > 0 ? path : QString();
    state.headerPanelHint = state.headerPanelCaption;
    if (rows > 0)
        host.selectRow(0);
    LayoutPageNavigation(state);
    showFileDetails(state);
    RefreshCommandState(state);
    return kind;
}

} // namespace glintra
