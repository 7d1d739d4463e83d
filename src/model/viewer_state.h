#pragma once
// The viewer's whole state without a window: the window binds its widgets to one instance,
// the CLI and the tests own theirs.

#include "formats/searchdb/search_index.h"
#include "i18n/ui_texts.h"
#include "model/command_state.h"
#include "model/details_tree.h"
#include "model/error_log.h"
#include "model/found_files.h"
#include "model/item_records.h"
#include "model/progress.h"
#include "model/thumbnail_list.h"
#include "model/view_host.h"

#include <QImage>

#include <array>
#include <functional>
#include <memory>

namespace glintra {

class DocumentReader;
struct CatalogStorage;
struct CacheLayout;

struct PageNavigation {
    bool visible = false;
    int minimum = 1;
    int maximum = 1;
    int position = 1;
};

// Why the open document lists no rows. The reader that knows says it; the open shows it in the
// file details and the status bar, and the CLI prints it.
struct EmptyListReason {
    QString text;          // "no Catalog stream", "index holds no used entries", ...; empty when none
    bool unreadable = false; // the file could not be read as a thumbnail file at all (not only empty)
};

struct ViewerState {
    ViewerState();
    explicit ViewerState(std::unique_ptr<Progress> progressDisplay);
    ~ViewerState();

    UiTexts texts;
    ErrorLog errors{texts};
    std::unique_ptr<Progress> progress;
    ViewHost defaultHost;
    ViewHost *host = &defaultHost;

    ThumbnailList list;
    DetailsTree fileDetails;
    DetailsTree thumbDetails;
    QStringList fileDetailsLines;

    QString documentPath; // the current document; range readers and extraction read from it
    TthmbFileInfo document;
    // The reader of the open document's kind, which the selection, the page strip and the CLI
    // go through (viewer/document_reader.h); null before the first document.
    const DocumentReader *reader = nullptr;
    // The open compound file and Catalog between OpenCatalogStorage and CloseCatalogStorage.
    std::shared_ptr<CatalogStorage> catalog;
    quint32 lastCatalogKey = 0; // key of the catalog read last, consulted when decoding streams
    bool carvedList = false;
    bool firstRun = false;
    TAList *currentItem = nullptr; // non-owning
    QString lastEntryName;         // name of the cache entry read last by a lookup
    EmptyListReason emptyList;     // set by the open when the document lists no rows
    // A Windows Search database that names the files behind rows' cache ids; kept across
    // documents, since one database serves every cache of its machine.
    std::shared_ptr<const SearchIndex> searchIndex;
    // Cache entries the listing passes over (Windows keeps a hash and a name for files it could
    // not picture; Vista and 7 pass nameless entries over too): listed when set, those without a
    // picture marked noImageData. Their count, listed or not, is the open cache's
    // entriesWithoutImage.
    bool listEntriesWithoutImage = false;
    int entriesWithoutImage = 0;

    QImage preview;
    QImage extrImage;

    std::array<QString, 4> columnCaptions; // the fourth shows while a search database is attached
    std::array<QString, 4> statusPanels;
    QString documentTabCaption;
    QString previewTabCaption;
    bool errorsPageVisible = false;
    QString headerPanelCaption;
    QString headerPanelHint;
    PageNavigation pageNav;

    int selectedRow = -1;
    bool searchRunning = false;
    bool foundPanelShown = false;
    FoundFilesList found;     // ListView2's rows, sort state and their records
    QString searchErrorText;  // the search's error lines (RichEdit2), one per line
    QStringList temporaryFiles; // every temporary file written for viewing, shredded on request at exit
    bool bestFit = true; // the preview's fit mode
    CommandFlags commands;

    const QString &ui(int n) const { return texts.text(n); }
};

} // namespace glintra
