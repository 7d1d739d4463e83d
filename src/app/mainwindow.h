#pragma once
// MainWindow, the viewer's main window. It binds widgets to one ViewerState and runs the
// library's routines; the deciding happens in the library. Split by concern across
// mainwindow_*.cpp.

#include "app/action_ids.h"
#include "app/dialogs.h"
#include "formats/searchdb/search_index.h"
#include "model/page_strip.h"
#include "model/viewer_state.h"
#include "shell/hidden_files.h"
#include "shell/shortcuts.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QTranslator>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStandardItemModel;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTextEdit;

class QToolBar;
class QTreeView;

namespace glintra {
class ReportList;
class SearchSession;
struct SearchOutcome;
}
class QTreeWidget;

namespace glintra {

class HeaderPanel;
struct IndexLayout;
struct IndexRowView;
class PictureWidget;
class SettingsStore;
class ThumbnailModel;

struct WindowOptions {
    QString settingsFolder;         // where the settings store keeps its files
    QStringList languageFolders;    // the program's folder, then its data folder
    QLocale locale = QLocale();     // the user's locale, for the first run's language
    DialogHost *dialogs = nullptr;  // null: real dialogs
    QStringList arguments;          // the command line without the program
    int windowsMajorVersion = 0;    // 0 here: no default thumbnail file is proposed
    QString explorerFolder;         // where Vista and later keep thumbcache_idx.db
    QString programPath;            // the viewer's executable; empty: the running one
    QString dataHome;               // where the association's desktop files go; empty: $XDG_DATA_HOME
    // Reads a Windows Search database, on a worker thread; null: the library's reader.
    std::function<SearchIndexLoad(const QString &path, const SearchLoadControl &control)> searchIndexReader;
};

class MainWindow : public QMainWindow, public ViewHost {
    Q_OBJECT
public:
    explicit MainWindow(const WindowOptions &options, QWidget *parent = nullptr);
    ~MainWindow() override;

    ViewerState &state() { return state_; }
    bool firstRun() const { return firstRun_; }
    const QString &languageCode() const { return languageCode_; }
    QAction *action(ActionId id) const { return actions_[std::size_t(id)]; }
    void onFirstShow();

    // Commands and handlers: on<Command> runs a menu command, on<Event> answers a widget.
    void onOpen();
    void openDocument(const QString &path);
    void onCarve();
    void onSearchDatabase();
    void carveDocument(const QString &path);
    void onExit();
    void onBestFit();
    void onActualSize();
    void onRotateLeft();
    void onRotateRight();
    void runCheckCommand(int tag);
    void onCheckAll();
    void onUncheckAll();
    void onInvertChecks();
    void onShowHiddenFiles();
    void onHideHiddenFiles();
    // View > Show Entries Without Image Data: remembered, and an open cache is listed again.
    void onEntriesWithoutImage();
    void onFieldColumn();
    void onAbout();
    void onOnlineSupport();
    void onHelp();
    void onCreateDesktopIcon();
    void onCreateQuickLaunchIcon();
    void registerFileAssociation();
    void onThumbnailSelected();
    void onSizeChosen(int sizeNumber);
    void onMoreDetails();
    // mainwindow_extract.cpp
    void onExtractChecked();
    void onExtractSelected();
    void onThumbnailActivated();
    void onOpenWith();
    void onViewOriginal();
    void onSavePreview();
    void onViewPreview();
    void openOnDesktop(const QString &path);
    // Files handed to the desktop for viewing; the exit offers to shred the temporary files.
    int openedForViewing() const { return openedForViewing_; }
    void onThumbnailColumnClicked(int column);
    void onLanguageChosen(const QString &code);
    void applyLanguage();
    void fillLanguageMenu();
    void updateCommandFlags();
    void onStripPageChanged();
    void onStripPictureClicked(int slot);
    void onResized();
    // mainwindow_search.cpp
    void onSearchFolder();
    void onStopSearch();
    void onFoundFileActivated();
    void onFoundColumnClicked(int column);
    void onCopyFoundFile();
    void onMoveFoundFile();
    void onShredFoundFile();
    bool searchRunning() const;
    // The selected row of the found-files list, or -1.
    int foundCurrentRow() const;
    // RegisterOpenedDocument: the opened or carved file joins the shown found-files list.
    void registerOpenedDocument(const QString &path);

    // ViewHost
    MessageAnswer messageBox(const QString &text, MessageIcon icon, MessageButtons buttons) override;
    void setBusyCursor(bool busy) override;
    void repaint() override;
    void setListUpdatesSuspended(bool suspended) override;
    void focusList() override;
    void selectRow(int row) override;
    void layoutPageStrip() override;
    void showErrorSummary() override;
    void refreshCommandState() override;
    bool documentPageInFront() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // mainwindow_layout.cpp
    void buildLayout();
    QWidget *buildLeftPart();
    QWidget *buildRightPart();
    QWidget *buildPreviewPage();
    QWidget *buildPageStrip();
    void buildStatusBar();
    void saveWindowLayout();
    void layoutStatusBar();
    bool restoreWindowLayout();
    void fitListColumns();
    QList<QSplitter *> splitters() const;
    // mainwindow_actions.cpp
    void createActions();
    void buildMenus();
    void buildToolBar();
    void applyCommandFlags();
    // mainwindow_list.cpp
    int currentRow() const;
    void setCurrentRow(int row);
    void attachSelectionHandler();
    void onCurrentRowChanged();
    void showSizeSelector(const IndexLayout &layout, const IndexRowView &view);
    // One button per size of a layout beyond the five fixed ones, made when its rows are first shown.
    void makeSizeButtons(const IndexLayout &layout);
    // mainwindow_search.cpp
    void buildFoundList();
    void onSearchEnded(const SearchOutcome &outcome);
    void setDocumentCommandsEnabled(bool enabled);
    void setFoundCurrentRow(int row);
    void showSearchStatus();
    void showFoundCounts();
    void fitFoundColumns();
    // Copy or move: asks for the folder, then runs the library's command on the selected row.
    void runFoundFileCommand(ActionId caption, const std::function<bool(int row, const QString &folder)> &command);
    // mainwindow_details.cpp
    void showTree(QTreeWidget *view, const DetailsTree &tree);
    void wrapProseLines(QTreeWidget *view);
    void showFieldColumn();
    void showState();
    void showPreview();
    void showProgress();
    // mainwindow_preview.cpp
    void setFitMode(bool bestFit);
    void rotatePreview(int quarterTurns);
    // mainwindow_pagestrip.cpp
    void resetPageStrip();
    void syncPageToSelection();
    void loadPagePictures();
    void markStripRow(int rowIndex);
    void showStripState();
    // mainwindow_language.cpp / settings
    void startSettings(const WindowOptions &options);
    void updateHiddenFileActions();
    // Before a file dialog: offers to show hidden files, so that swap files are listed too.
    void offerHiddenFiles();
    // Runs fill, which puts new rows into the list, with the selection handler detached; then
    // shows the state, the page strip and the first row.
    void fillList(const std::function<void()> &fill);
    // mainwindow_searchdb.cpp
    bool attachSearchDatabase(const QString &path);
    void attachRememberedSearchDatabase(const QString &documentPath);
    SearchIndexLoad readSearchDatabase(const QString &path);
    void runHiddenFilesCommand(int tag);
    void applyLanguageLocale();
    // mainwindow_shell.cpp
    QString programPath() const;
    QString programFolder() const;
    void createShortcut(ShortcutPlace place, int failureText);
    // mainwindow_extract.cpp
    // The folder picker: a typed folder is made; the chosen folder with its separator, empty
    // when cancelled.
    QString chooseFolder(int caption);
    void enableBatchCommands(bool enabled);
    void askToOpenFolder(const QString &folder);
    // The highlighted row's image into the temporary folder; empty when nothing was written.
    QString writeForViewing();
    QString savePreview(const QString &folder);
    void openWithDialog(const QString &path);

    ViewerState state_;
    WindowOptions options_;
    DialogHost defaultDialogs_;
    DialogHost *dialogs_;
    std::unique_ptr<SettingsStore> settings_;
    QString languageCode_;
    bool firstRun_ = false;
    bool fieldColumn_ = true;
    bool activated_ = false;
    bool columnsSized_ = false;
    bool batchRunning_ = false; // an extraction or a carving runs: no other run may start
    bool handlerAttached_ = true;
    int busyDepth_ = 0;
    QString openFolder_, openFileName_;
    PageStrip strip_;
    QString baseCaption_;
    QString webAddress_;
    // Read once at start: options that could not be read stay hidden for the run.
    HiddenFilesMenu hiddenMenu_;
    std::unique_ptr<QTranslator> qtTranslator_;

    std::array<QAction *, kActionCount> actions_{};
    QMenu *fileMenu_ = nullptr, *actionsMenu_ = nullptr, *viewMenu_ = nullptr, *helpMenu_ = nullptr;
    QMenu *languageMenu_ = nullptr;
    QMenu *thumbnailListMenu_ = nullptr;
    QMenu *stripPictureMenu_ = nullptr;
    QToolBar *toolBar_ = nullptr;
    QLabel *webAddressLink_ = nullptr;

    HeaderPanel *foundFilesPanel_ = nullptr;
    HeaderPanel *thumbnailPanel_ = nullptr;
    QTabWidget *documentTabs_ = nullptr;
    QWidget *thumbnailPage_ = nullptr, *toolsPage_ = nullptr, *searchErrorsPage_ = nullptr;
    ReportList *thumbnailList_ = nullptr;
    QTreeView *foundFilesList_ = nullptr;
    QStandardItemModel *foundFilesModel_ = nullptr;
    ThumbnailModel *thumbnailModel_ = nullptr;
    QTextEdit *searchErrorsText_ = nullptr;
    QSplitter *mainSplitter_ = nullptr, *listAndStripSplitter_ = nullptr;
    HeaderPanel *stripPanel_ = nullptr;
    QWidget *pageNavigator_ = nullptr, *stripGrid_ = nullptr;
    QSlider *pageSlider_ = nullptr;
    QSpinBox *pageSpinBox_ = nullptr;
    std::array<HeaderPanel *, kStripSlots> stripTiles_{};
    std::array<PictureWidget *, kStripSlots> stripPictures_{};
    HeaderPanel *fileDetailsPanel_ = nullptr;
    QProgressBar *progressBar_ = nullptr;
    QTreeWidget *fileDetailsTree_ = nullptr;
    QTabWidget *previewTabs_ = nullptr;
    QWidget *previewPage_ = nullptr;
    QRadioButton *bestFitRadio_ = nullptr, *actualSizeRadio_ = nullptr;
    QWidget *sizeSelector_ = nullptr;
    std::array<QRadioButton *, 5> sizeButtons_{};
    // Windows 8.1 and later: their own sizes, only those found for the row shown.
    QWidget *moreSizesPanel_ = nullptr;
    std::vector<QRadioButton *> moreSizeButtons_;
    const IndexLayout *moreSizesLayout_ = nullptr;
    PictureWidget *previewPicture_ = nullptr;
    QWidget *moreDetailsButton_ = nullptr, *originalFileButton_ = nullptr;
    HeaderPanel *thumbnailDetailsPanel_ = nullptr;
    QTreeWidget *thumbnailDetailsTree_ = nullptr;
    std::array<QLabel *, 4> statusPanels_{};
    int openedForViewing_ = 0;
    QString originalFilePath_; // the original image of the row shown, when known

    // The folder search: the session while the window lives, the list as it was before a
    // search that appends (-1: a fresh list), the root shown as the panel's hint.
    std::unique_ptr<SearchSession> search_;
    std::unique_ptr<ListObserver> foundMirror_;
    int savedFoundRows_ = -1;
    int savedFoundCurrent_ = -1;
    bool foundActivationAttached_ = true;
    QMenu *foundFilesMenu_ = nullptr;
    QElapsedTimer searchStatusClock_;
};

} // namespace glintra
