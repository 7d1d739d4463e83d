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

qint64 QueryFileSize(SessionState &session, const QString &path)
{
    // Through the byte source, so that a FIFO or a device answers at once instead of waiting.
    const ByteSource file(path);
    return QueryFileSize(session, file, path);
}

qint64 QueryFileSize(SessionState &session, const ByteSource &file, const QString &path)
{
    if (!file.isOpen()) {
        // The reason tells a missing file, a folder, a file we may not read and a FIFO apart.
        session.errors.logError(code::Open, path, openFailureReason(file.errorNumber(), session.texts));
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

void ShowErrorSummary(DocumentState &document, SessionState &session)
{
    DetailsNode &root = document.fileDetails.addRoot(session.ui(TxtErrorsList));
    for (const QString &line : session.errors.lines())
        root.addChild(line);
    root.expanded = true;
    document.fileDetails.focusRoot = int(document.fileDetails.roots().size()) - 1;
    document.fileDetails.changed();
    session.host->messageBox(session.ui(TxtSomeErrors), MessageIcon::Error, MessageButtons::Ok);
    session.host->showErrorSummary();
}

namespace {

void addFileFacts(DocumentState &document, SessionState &session, const ByteSource &file, const QString &path)
{
    const QFileInfo info(path);
    const QString sep = QStringLiteral(": ");
    document.fileDetailsLines << session.ui(TxtFileName) + sep + info.fileName()
                              << session.ui(TxtDirectoryName) + sep + QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/'))
                              << session.ui(TxtSize) + sep + QString::number(QueryFileSize(session, file, path));
}

} // namespace

void LayoutPageNavigation(PageNavigation &navigation, int rows, ViewHost &host)
{
    const bool wasVisible = navigation.visible;
    navigation.minimum = 1;
    navigation.visible = rows > kPageStripSize;
    navigation.maximum = navigation.visible ? (rows + kPageStripSize - 1) / kPageStripSize : 1;
    navigation.position = 1;
    if (wasVisible != navigation.visible)
        host.layoutPageStrip();
}

namespace {

// A list left empty says why: on the row-count line of the file details (the reader's own, or
// one added here) and in the status panel.
void explainEmptyList(DocumentState &document, const UiTexts &texts, QString &statusPanel)
{
    if (document.list.rowCount() > 0) {
        document.emptyList = EmptyListReason{};
        return;
    }
    if (document.emptyList.text.isEmpty())
        return;
    const QString because = QStringLiteral(" (") + document.emptyList.text + QLatin1Char(')');
    const QString countLine = texts(TxtThumbnails) + QStringLiteral(": 0");
    const qsizetype at = document.fileDetailsLines.lastIndexOf(countLine);
    if (at >= 0)
        document.fileDetailsLines[at] += because;
    else
        document.fileDetailsLines << countLine + because;
    statusPanel += because;
}

void showFileDetails(DocumentState &document, SessionState &session)
{
    if (!session.errors.isEmpty()) {
        ShowErrorSummary(document, session);
        return;
    }
    DetailsNode &root = document.fileDetails.addRoot(session.ui(TxtFileInfo));
    for (const QString &line : document.fileDetailsLines)
        root.addChild(line);
    root.expanded = true; // the facts are what the user opened the file for
    document.fileDetails.changed();
    ShowSearchSummary(document, session.texts);
}

// The kind's reader lists the document under its own caption of the name column; a file that
// turns out to be none after all (a cache without a whole header) goes to the plain reader,
// under its caption. Returns the kind it was read as.
ThumbFileKind listDocument(DocumentState &document, SessionState &session, QString &nameColumnCaption, ThumbFileKind kind,
                           const OpenedDocument &opened)
{
    const DocumentReader &reader = documentReader(kind);
    nameColumnCaption = session.ui(reader.nameColumnCaption());
    if (reader.readDocument(document, session, opened))
        return kind;
    const DocumentReader &plain = documentReader(ThumbFileKind::NotRecognised);
    nameColumnCaption = session.ui(plain.nameColumnCaption());
    plain.readDocument(document, session, opened);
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

    // Opened once: its size, its kind and its rows all come from this one open.
    const ByteSource file(path);
    addFileFacts(state, state, file, path);
    const ThumbFileKind kind = listDocument(state, state, state.columnCaptions[1], DetectThumbnailFile(state, state.texts, file),
                                            {file, path, onListedCacheEntry});
    const DocumentReader &reader = documentReader(kind);
    state.list.flushAppends();

    host.setBusyCursor(false);
    const int rows = state.list.rowCount();
    state.statusPanels[0] = QString::number(timer.elapsed() / 1000) + QLatin1Char(' ') + state.ui(TxtSec) + QStringLiteral(". ")
        + state.ui(TxtThumbnails) + QStringLiteral(": ") + QString::number(rows);
    explainEmptyList(state, state.texts, state.statusPanels[0]);
    host.setListUpdatesSuspended(false);

    state.reader = &reader;
    if (host.documentPageInFront())
        host.focusList();
    state.documentTabCaption = rows > 0 ? QFileInfo(path).fileName() : state.ui(TxtFile);
    state.headerPanelCaption = rows > 0 ? path : QString();
    state.headerPanelHint = state.headerPanelCaption;
    if (rows > 0)
        host.selectRow(0);
    LayoutPageNavigation(state.pageNav, state.list.rowCount(), host);
    showFileDetails(state, state);
    RefreshCommandState(state);
    return kind;
}

} // namespace glintra
