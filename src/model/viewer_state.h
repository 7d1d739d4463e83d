#pragma once
// The viewer's state without a window, in named parts: the window binds its widgets to one
// instance, the CLI and the tests own theirs.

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

// The viewer's state is four parts; a routine takes the part (or the two) it uses, so that its
// signature says what it may change. ViewerState joins them for the window, the CLI and the
// tests, and for the few routines that span them (opening and resetting a document).

// The program's run rather than any one document: the texts of the chosen language, the error
// log, progress, the window's host, and the temporary files written for viewing.
struct SessionState {
    SessionState();
    explicit SessionState(std::unique_ptr<Progress> progressDisplay);
    ~SessionState();
    // The error log and progress hold references to the texts, and the log calls back into
    // the host: the session stays where it was made.
    SessionState(const SessionState &) = delete;
    SessionState &operator=(const SessionState &) = delete;

    UiTexts texts;
    ErrorLog errors{texts};
    std::unique_ptr<Progress> progress;
    ViewHost defaultHost;
    ViewHost *host = &defaultHost;
    bool firstRun = false;
    QStringList temporaryFiles; // every temporary file written for viewing, shredded on request at exit

    const QString &ui(int n) const { return texts.text(n); }
};

// The open document: its reader, its rows and details, and what its selected row shows.
struct DocumentState {
    DocumentState();
    ~DocumentState();
    DocumentState(const DocumentState &) = delete;
    DocumentState &operator=(const DocumentState &) = delete;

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

    int selectedRow = -1;
    QImage preview;   // the selected row's picture
    QImage extrImage; // a Thumbs.db stream's picture as decoded for the preview
};

// The window's texts and switches outside the lists: column and tab captions, status panels,
// the header panel, the page strip's navigation, the command flags and the preview's fit mode.
struct WindowPanels {
    explicit WindowPanels(const UiTexts &texts);

    std::array<QString, 4> columnCaptions; // the fourth shows while a search database is attached
    std::array<QString, 4> statusPanels;
    QString documentTabCaption;
    QString previewTabCaption;
    bool errorsPageVisible = false;
    QString headerPanelCaption;
    QString headerPanelHint;
    PageNavigation pageNav;
    bool bestFit = true; // the preview's fit mode
    CommandFlags commands;
};

// The folder search's panel: its found files and its errors.
struct SearchPanelState {
    bool searchRunning = false;
    bool foundPanelShown = false;
    FoundFilesList found;    // the found-files list's rows, sort state and their records
    QString searchErrorText; // the search's error lines for the search errors page, one per line
};

// The session comes first: the panels' captions are made from its texts.
struct ViewerState : SessionState, DocumentState, WindowPanels, SearchPanelState {
    ViewerState();
    explicit ViewerState(std::unique_ptr<Progress> progressDisplay);
    ~ViewerState();
};

} // namespace glintra
