#include "carve/carving_command.h"

#include "core/byte_source.h"
#include "formats/thumbcache/file_kind.h"
#include "model/viewer_state.h"
#include "viewer/document_reader.h"
#include "viewer/item_selection.h"
#include "viewer/open_document.h"
#include "viewer/thumbsdb_document.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace glintra {

namespace {

// Every later step reads the rows as plain ranges of the scanned file.
void startCarving(ViewerState &state, const QString &path)
{
    state.carvedList = false;
    state.errors.clear();
    state.fileDetails.clear();
    state.fileDetails.changed();
    state.documentPath = path;
    // Whatever the list held, nothing of the last document (its reason for an empty list, its
    // details, its reader) may be left to the carved rows.
    ResetDocumentView(state);
    CloseCatalogStorage(state);
    state.reader = &documentReader(ThumbFileKind::NotRecognised);
    state.headerPanelCaption.clear();
    state.headerPanelHint.clear();
}

void presentResult(ViewerState &state, const QString &path, bool found, bool stopped)
{
    if (found) {
        state.headerPanelCaption = state.headerPanelHint = path;
        ShowCarvedFileDetails(state, state.texts, path);
    } else if (state.errors.isEmpty()) {
        // The user stopped it: no news to give.
        if (stopped)
            return;
        state.host->messageBox(state.ui(TxtSorry), MessageIcon::Question, MessageButtons::Ok);
    } else {
        ShowErrorSummary(state, state);
    }
}

void finishCarving(ViewerState &state, const QElapsedTimer &timer)
{
    ViewHost &host = *state.host;
    state.progress->end();
    const int rows = state.list.rowCount();
    state.statusPanels[0] = QString::number(timer.elapsed() / 1000) + QLatin1Char(' ') + state.ui(TxtSec) + QStringLiteral(". ")
        + state.ui(TxtFiles) + QStringLiteral(": ") + QString::number(rows);
    state.list.flushAppends();
    host.setListUpdatesSuspended(false);
    if (host.documentPageInFront())
        host.focusList();
    if (rows > 0)
        host.selectRow(0);
    LayoutPageNavigation(state.pageNav, state.list.rowCount(), host);
    RefreshCommandState(state);
}

QString folderText(const QFileInfo &info)
{
    QString folder = info.absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return QDir::toNativeSeparators(folder);
}

} // namespace

bool CarveDocument(ViewerState &state, const QString &path, const CarveOptions &options, CarveOutcome *outcome)
{
    ViewHost &host = *state.host;
    host.setListUpdatesSuspended(true);
    host.setBusyCursor(true);
    QElapsedTimer timer;
    timer.start();
    startCarving(state, path);
    state.progress->begin(0, 100);
    host.repaint();
    CarveOutcome local;
    CarveOutcome &out = outcome ? *outcome : local;
    bool found = BruteForceScan(state, path, options, &out);
    // A stopped scan keeps the rows found so far, as carved rows like any others.
    if (out.stopped && !state.list.isEmpty() && state.errors.isEmpty()) {
        state.carvedList = true;
        found = true;
    }
    host.setBusyCursor(false);
    presentResult(state, path, found, out.stopped);
    finishCarving(state, timer);
    return found;
}

void ShowCarvedFileDetails(DocumentState &document, const UiTexts &texts, const QString &path)
{
    const QFileInfo info(path);
    const QString sep = QStringLiteral(": ");
    DetailsTree &tree = document.fileDetails;
    tree.clear();
    tree.addRoot(texts.text(TxtFileName) + sep + info.fileName());
    tree.addRoot(texts.text(TxtDirectoryName) + sep + folderText(info));
    // Through the byte source, which knows a disk's size as well as a file's.
    const ByteSource file(path, ByteSource::Access::PlainReads);
    if (file.isOpen())
        tree.addRoot(texts.text(TxtSize) + sep + QString::number(file.size()));
    tree.changed();
}

} // namespace glintra
