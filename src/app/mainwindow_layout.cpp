// The window's widgets; each one's objectName is its member's name, which the tests find it by.

#include "app/mainwindow.h"

#include "app/picture_widgets.h"
#include "app/report_list.h"
#include "app/thumbnail_model.h"
#include "shell/settings.h"
#include "shell/settings_store.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace glintra {

namespace {

// Calls back after every resize of the widget it watches.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QObject *parent, std::function<void()> resized) : QObject(parent), resized_(std::move(resized)) {}

protected:
    // The callback runs before the watched widget handles the event itself, yet the widget's
    // size() is already the new one. The base class returns false, so the event still goes on to
    // the widget; returning true would swallow it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            resized_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> resized_;
};

// Hands the same pointer back with its own type, so a widget can be made, named and stored in one
// expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Makes the read-only tree used by both details panels. It has no parent yet; the caller puts it
// into a HeaderPanel.
QTreeWidget *detailsTree(const char *name)
{
    auto *tree = named(new QTreeWidget, name);
    // The shown text, then the raw value's field name, offset and length.
    tree->setColumnCount(2);
    tree->setHeaderHidden(true);
    // Not uniform: a wrapped sentence takes the lines it needs (the trees are short).
    tree->setUniformRowHeights(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long values (paths, names) scroll sideways instead of being cut.
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // With a stretched last section Qt would ignore that column's resize mode and fit it to the
    // view, so a long value there would be cut with nothing to scroll to.
    tree->header()->setStretchLastSection(false);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return tree;
}

// The button takes its text, icon, tip and enabled state from the action and triggers it when
// clicked, so enabling or disabling the action is enough for both.
QToolButton *buttonFor(QAction *action, const char *name)
{
    auto *b = named(new QToolButton, name);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    return b;
}

// The names the splitters' positions are saved under: older than the splitters' object
// names, and kept, so that a layout saved before still applies.
constexpr std::pair<const char *, const char *> kSavedSplitterNames[] = {
    {"foundFilesSplitter", "AllDbSplitter"},
    {"mainSplitter", "TeSplitter1"},
    {"listAndStripSplitter", "TeSplitter2"},
    {"detailsSplitter", "RightSplitter"},
};

// Saving and restoring both go through this name, so they agree: mainSplitter is written and
// looked up as TeSplitter1. A splitter without an entry goes by its objectName, which then has to
// be unique among the window's splitters.
QString savedName(const QSplitter *splitter)
{
    for (const auto &[objectName, saved] : kSavedSplitterNames)
        if (splitter->objectName() == QLatin1String(objectName))
            return QLatin1String(saved);
    return splitter->objectName();
}

} // namespace

// Nests the window from the outside in: a vertical splitter holds the found files over
// mainSplitter_, which holds the left part beside the right part. The build methods set the member
// pointers as they go, so code that uses a widget has to come after the method that makes it.
void MainWindow::buildLayout()
{
    setObjectName("mainWindow");
    auto *central = named(new QWidget(this), "centralPanel");
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *vertical = named(new QSplitter(Qt::Vertical, central), "foundFilesSplitter");
    foundFilesPanel_ = new HeaderPanel(QStringLiteral("foundFilesPanel"), vertical);
    foundFilesList_ = named(new QTreeView(foundFilesPanel_), "foundFilesList");
    foundFilesList_->setRootIsDecorated(false);
    foundFilesList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    foundFilesList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    foundFilesList_->setAllColumnsShowFocus(true);
    foundFilesModel_ = new QStandardItemModel(0, 4, foundFilesList_);
    foundFilesList_->setModel(foundFilesModel_);
    foundFilesPanel_->setContent(foundFilesList_);
    foundFilesPanel_->setMinimumHeight(94);
    // A hidden pane takes no room in its splitter, so mainSplitter_ starts with the full height.
    foundFilesPanel_->hide();
    mainSplitter_ = named(new QSplitter(Qt::Horizontal, vertical), "mainSplitter");
    mainSplitter_->addWidget(buildLeftPart());
    mainSplitter_->addWidget(buildRightPart());
    mainSplitter_->setStretchFactor(0, 1);
    // Factor 0 keeps the right part's width when the window is resized; the left part takes up the
    // difference.
    mainSplitter_->setStretchFactor(1, 0);
    mainSplitter_->setSizes({500, 320});
    // The order of these two calls sets the pane indexes: mainSplitter_ is pane 1, the one given
    // the stretch below.
    vertical->addWidget(foundFilesPanel_);
    vertical->addWidget(mainSplitter_);
    vertical->setStretchFactor(1, 1);
    layout->addWidget(vertical);
    setCentralWidget(central);
    buildStatusBar();
    connect(mainSplitter_, &QSplitter::splitterMoved, this, [this] { layoutPageStrip(); });
    // listAndStripSplitter_ is set by buildLeftPart, so this connection has to follow it.
    // splitterMoved tells of a dragged handle; sizes set from code reach the strip through the
    // ResizeWatcher on stripGrid_.
    connect(listAndStripSplitter_, &QSplitter::splitterMoved, this, [this] { layoutPageStrip(); });
}

// Builds the tabs with the thumbnail list above the page strip. The splitter comes back without a
// parent, and buildLayout adds it to mainSplitter_.
QWidget *MainWindow::buildLeftPart()
{
    listAndStripSplitter_ = named(new QSplitter(Qt::Vertical), "listAndStripSplitter");
    thumbnailPanel_ = new HeaderPanel(QStringLiteral("thumbnailPanel"), listAndStripSplitter_);
    documentTabs_ = named(new QTabWidget(thumbnailPanel_), "documentTabs");
    thumbnailPage_ = named(new QWidget, "thumbnailPage");
    auto *mainLayout = new QVBoxLayout(thumbnailPage_);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    thumbnailList_ = named(new ReportList(thumbnailPage_), "thumbnailList");
    thumbnailModel_ = new ThumbnailModel(state_, state_, this);
    // setModel gives the view a new selection model. It has to come before the currentRowChanged
    // connection below; a later call would leave that connection on the old one, and
    // onCurrentRowChanged would no longer run.
    thumbnailList_->setModel(thumbnailModel_);
    thumbnailList_->setSelectionMode(QAbstractItemView::SingleSelection);
    thumbnailList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    thumbnailList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(thumbnailList_, &QAbstractItemView::doubleClicked, this, [this] { onThumbnailActivated(); });
    thumbnailList_->setContextMenuPolicy(Qt::CustomContextMenu);
    thumbnailList_->horizontalHeader()->setSectionsClickable(true);
    thumbnailList_->horizontalHeader()->setSortIndicatorShown(false);
    // The third column, the date, fills what the other two leave; fitListColumns sizes it itself
    // once a fourth column follows it.
    thumbnailList_->horizontalHeader()->setStretchLastSection(true);
    mainLayout->addWidget(thumbnailList_);
    toolsPage_ = named(new QWidget, "toolsPage");
    searchErrorsPage_ = named(new QWidget, "searchErrorsPage");
    auto *errorsLayout = new QVBoxLayout(searchErrorsPage_);
    searchErrorsText_ = named(new QTextEdit(searchErrorsPage_), "searchErrorsText");
    searchErrorsText_->setReadOnly(true);
    errorsLayout->addWidget(searchErrorsText_);
    // The tabs are addressed by index: 0 is the thumbnail list, 1 the tools, 2 the search errors.
    // openDocument hides tab 2 by its number too, so a tab put in between would shift it.
    documentTabs_->addTab(thumbnailPage_, QString());
    documentTabs_->addTab(toolsPage_, QString());
    documentTabs_->addTab(searchErrorsPage_, QString());
    documentTabs_->setTabVisible(1, false);
    documentTabs_->setTabVisible(2, false);
    documentTabs_->setCurrentWidget(thumbnailPage_);
    thumbnailPanel_->setContent(documentTabs_);
    connect(thumbnailPanel_, &HeaderPanel::rolled, this, [this] { layoutPageStrip(); });
    listAndStripSplitter_->addWidget(thumbnailPanel_);
    listAndStripSplitter_->addWidget(buildPageStrip());
    listAndStripSplitter_->setStretchFactor(0, 1);
    listAndStripSplitter_->setStretchFactor(1, 1);
    listAndStripSplitter_->setSizes({330, 270});

    connect(thumbnailList_->horizontalHeader(), &QHeaderView::sectionClicked, this, &MainWindow::onThumbnailColumnClicked);
    connect(thumbnailList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { onCurrentRowChanged(); });
    // An item view reports this position in its viewport's coordinates, so the viewport maps it to
    // the screen; mapping from the view itself would be off by the header. With an empty list no
    // menu opens.
    connect(thumbnailList_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!state_.list.isEmpty())
            thumbnailListMenu_->popup(thumbnailList_->viewport()->mapToGlobal(at));
    });
    // A click on the row that is already current runs no selection handler, so the commands' state
    // is brought up to date here.
    connect(thumbnailList_, &QAbstractItemView::clicked, this, [this] { updateCommandFlags(); });
    return listAndStripSplitter_;
}

// Builds the page slider and spin box above a grid of kStripSlots tiles. Tile k, picture k and
// strip_.cells[k] are one slot, so the three arrays have to stay in step. The panel comes back
// without a parent for buildLeftPart to add.
QWidget *MainWindow::buildPageStrip()
{
    stripPanel_ = new HeaderPanel(QStringLiteral("stripPanel"));
    pageNavigator_ = named(new QWidget(stripPanel_), "pageNavigator");
    auto *nav = new QHBoxLayout(pageNavigator_);
    nav->setContentsMargins(4, 0, 4, 0);
    pageSlider_ = named(new QSlider(Qt::Horizontal, pageNavigator_), "pageSlider");
    pageSlider_->setPageStep(1);
    pageSlider_->setTickPosition(QSlider::TicksBelow);
    pageSpinBox_ = named(new QSpinBox(pageNavigator_), "pageSpinBox");
    nav->addWidget(pageSlider_, 1);
    nav->addWidget(pageSpinBox_);
    stripPanel_->addContent(pageNavigator_);
    stripGrid_ = named(new QWidget(stripPanel_), "stripGrid");
    // Three rows of captions and pictures, whatever the splitter is dragged to.
    stripGrid_->setMinimumHeight(3 * 62);
    for (int k = 0; k < kStripSlots; ++k) {
        // Names count from 1 with two digits, slots from 0: slot 0 is stripTile01 and slot 9 is
        // stripTile10. The grid has no Qt layout; layoutPageStrip sets each tile's geometry.
        auto *panel = new HeaderPanel(QStringLiteral("stripTile%1").arg(k + 1, 2, 10, QLatin1Char('0')), stripGrid_, false);
        auto *image = new PictureWidget(panel);
        image->setObjectName(QStringLiteral("stripPicture%1").arg(k + 1, 2, 10, QLatin1Char('0')));
        panel->setContent(image);
        panel->hide();
        // The slot number is captured by value, since the loop variable is gone by the time of a
        // click.
        connect(image, &PictureWidget::clicked, this, [this, k] { onStripPictureClicked(k); });
        connect(image, &PictureWidget::doubleClicked, this, [this, k] { onStripPictureClicked(k); });
        // The menu acts on the selected row; opening it leaves the selection alone.
        image->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(image, &QWidget::customContextMenuRequested, this,
                [this, image](const QPoint &at) { stripPictureMenu_->popup(image->mapToGlobal(at)); });
        stripTiles_[size_t(k)] = panel;
        stripPictures_[size_t(k)] = image;
    }
    stripPanel_->addContent(stripGrid_, 1);
    // The grid follows its own size, which changes after the window's resize step: when the
    // page slider appears above it, when the panel is first laid out, when a saved layout is
    // restored. Placed from an older size, the tiles came out squashed or cut.
    stripGrid_->installEventFilter(new ResizeWatcher(this, [this] { layoutPageStrip(); }));
    // The slider and the spin box both turn the page through strip_.setPosition.
    // onStripPageChanged ends in showStripState, which sets both controls with their signals
    // blocked, so neither sets off the other.
    connect(pageSlider_, &QSlider::valueChanged, this, [this](int value) {
        if (value != strip_.position && strip_.setPosition(value))
            onStripPageChanged();
    });
    connect(pageSpinBox_, &QSpinBox::valueChanged, this, [this](int value) {
        if (strip_.setPosition(value))
            onStripPageChanged();
    });
    connect(stripPanel_, &HeaderPanel::rolled, this, [this] { layoutPageStrip(); });
    return stripPanel_;
}

// Stacks three panes whose order gives their indexes: 0 the file's details, 1 the preview tabs, 2
// the thumbnail's details. The stretch factors and the starting heights follow that order.
QWidget *MainWindow::buildRightPart()
{
    auto *right = named(new QSplitter(Qt::Vertical), "detailsSplitter");
    fileDetailsPanel_ = new HeaderPanel(QStringLiteral("fileDetailsPanel"), right);
    progressBar_ = named(new QProgressBar(fileDetailsPanel_), "progressBar");
    progressBar_->setRange(0, 100);
    progressBar_->setTextVisible(false);
    fileDetailsPanel_->addContent(progressBar_);
    fileDetailsTree_ = detailsTree("fileDetailsTree");
    fileDetailsPanel_->addContent(fileDetailsTree_, 1);
    right->addWidget(fileDetailsPanel_);
    previewTabs_ = named(new QTabWidget(right), "previewTabs");
    previewTabs_->addTab(buildPreviewPage(), QString());
    right->addWidget(previewTabs_);
    thumbnailDetailsPanel_ = new HeaderPanel(QStringLiteral("thumbnailDetailsPanel"), right);
    thumbnailDetailsTree_ = detailsTree("thumbnailDetailsTree");
    // The viewport is watched rather than the tree, because its width is what the text really has:
    // it also changes when a vertical scroll bar comes or goes while the tree keeps its size.
    thumbnailDetailsTree_->viewport()->installEventFilter(
        new ResizeWatcher(this, [this] { wrapProseLines(thumbnailDetailsTree_); }));
    thumbnailDetailsPanel_->setContent(thumbnailDetailsTree_);
    thumbnailDetailsPanel_->setMinimumHeight(110);
    right->addWidget(thumbnailDetailsPanel_);
    right->setStretchFactor(0, 2);
    right->setStretchFactor(1, 3);
    right->setStretchFactor(2, 1);
    right->setSizes({220, 330, 170});
    return right;
}

// Stacks the rotate and fit buttons, the size selector, the picture and the commands. Radio
// buttons exclude one another only under the same parent, so the fit pair, the five sizes in
// sizeSelector_ and the buttons in moreSizesPanel_ are three separate groups: choosing a size
// leaves the fit buttons as they were.
QWidget *MainWindow::buildPreviewPage()
{
    previewPage_ = named(new QWidget, "previewPage");
    auto *layout = new QVBoxLayout(previewPage_);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    auto *previewTools = named(new QWidget, "previewTools");
    auto *previewToolsLayout = new QHBoxLayout(previewTools);
    previewToolsLayout->setContentsMargins(0, 0, 0, 0);
    previewToolsLayout->addWidget(buttonFor(action(ActionId::LeftRotate), "rotateLeftButton"));
    previewToolsLayout->addWidget(buttonFor(action(ActionId::RightRotate), "rotateRightButton"));
    top->addWidget(previewTools, 0, Qt::AlignTop);
    // The two fit buttons one above the other: their captions run long in some languages.
    auto *fit = new QVBoxLayout;
    fit->setSpacing(0);
    actualSizeRadio_ = named(new QRadioButton, "actualSizeRadio");
    bestFitRadio_ = named(new QRadioButton, "bestFitRadio");
    // The handlers below listen to clicked, which setChecked does not send, so checking a button
    // from code does not run them.
    bestFitRadio_->setChecked(true);
    fit->addWidget(actualSizeRadio_);
    fit->addWidget(bestFitRadio_);
    top->addLayout(fit);
    top->addStretch(1);
    layout->addLayout(top);
    connect(bestFitRadio_, &QRadioButton::clicked, this, &MainWindow::onBestFit);
    connect(actualSizeRadio_, &QRadioButton::clicked, this, &MainWindow::onActualSize);

    sizeSelector_ = named(new QWidget, "sizeSelector");
    // Three to a row, so the five sizes fit the panel's width.
    auto *sizeGrid = new QGridLayout(sizeSelector_);
    sizeGrid->setContentsMargins(0, 0, 0, 0);
    sizeGrid->setVerticalSpacing(0);
    // A button's place in this table is its size number: onSizeChosen gets it, and
    // showSizeSelector uses it as the index into the row's offsets and paths. Reordering the
    // entries would put captions on the wrong sizes.
    const std::pair<const char *, const char *> sizes[] = {
        {"sizeButton32", "32x32"}, {"sizeButton96", "96x96"}, {"sizeButton256", "256x256"}, {"sizeButton1024", "1024x1024"}, {"sizeButtonSR", "SR"}};
    int n = 0;
    for (const auto &[name, caption] : sizes) {
        auto *radio = named(new QRadioButton(QLatin1String(caption)), name);
        radio->setEnabled(false);
        // Number 4, the last, lands in row 4 / 3 = 1 and column 4 % 3 = 1.
        sizeGrid->addWidget(radio, n / 3, n % 3);
        connect(radio, &QRadioButton::clicked, this, [this, n] { onSizeChosen(n); });
        sizeButtons_[size_t(n++)] = radio;
    }
    // The later generations' sizes: their buttons are made for the layout of the open index.
    moreSizesPanel_ = named(new QWidget, "moreSizesPanel");
    auto *moreSizes = new QGridLayout(moreSizesPanel_);
    moreSizes->setContentsMargins(0, 0, 0, 0);
    moreSizes->setVerticalSpacing(0);
    moreSizesPanel_->hide();
    // The fixed buttons use rows 0 and 1, so this panel goes in row 2, across the three button
    // columns and the empty fourth, which takes the spare width.
    sizeGrid->addWidget(moreSizesPanel_, 2, 0, 1, 4);
    sizeGrid->setColumnStretch(3, 1);
    sizeSelector_->hide();
    layout->addWidget(sizeSelector_);

    previewPicture_ = named(new PictureWidget, "previewPicture");
    layout->addWidget(previewPicture_, 1);

    auto *bottom = named(new QWidget, "previewCommands");
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(buttonFor(action(ActionId::ExtractfromImage), "savePreviewButton"));
    bottomLayout->addWidget(buttonFor(action(ActionId::ViewfromImage), "viewPreviewButton"));
    auto *more = buttonFor(action(ActionId::MoreDetails), "moreDetailsButton");
    moreDetailsButton_ = more;
    more->hide();
    bottomLayout->addWidget(more);
    auto *orig = buttonFor(action(ActionId::OrigView), "originalFileButton");
    originalFileButton_ = orig;
    orig->setToolButtonStyle(Qt::ToolButtonTextOnly);
    orig->hide();
    bottomLayout->addWidget(orig, 1);
    bottomLayout->addStretch(1);
    layout->addWidget(bottom);
    return previewPage_;
}

// Makes four framed labels with minimum widths; the last has the stretch and takes the rest of the
// bar. Their names count from 0, as statusPanels_ does, unlike the strip's tiles.
void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName("statusBar");
    bar->setSizeGripEnabled(true);
    const int widths[4] = {150, 50, 50, 50};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(panel, i == 3 ? 1 : 0);
        statusPanels_[size_t(i)] = panel;
    }
}

// Searches the whole widget tree below the window, so nested splitters are found too, and one
// added later is saved and restored without more code.
QList<QSplitter *> MainWindow::splitters() const
{
    return findChildren<QSplitter *>();
}

// Writes the three settings that restoreWindowLayout reads back. Binary states go in as Base64,
// whose characters don't include a semicolon, so the joined splitter states can be split at it
// again.
void MainWindow::saveWindowLayout()
{
    writeSetting(*settings_, settings::WindowGeometry, QString::fromLatin1(saveGeometry().toBase64()));
    QStringList states;
    // An entry is the saved name, an equals sign and the state. Base64 may end in equals signs as
    // well; that does no harm, because reading takes off just the name and the first one.
    for (const QSplitter *splitter : splitters())
        states << savedName(splitter) + QLatin1Char('=') + QString::fromLatin1(splitter->saveState().toBase64());
    writeSetting(*settings_, settings::WindowSplitters, states.join(QLatin1Char(';')));
    QStringList widths;
    // Three columns, however many the model has: reading back accepts a list of exactly three
    // widths, such as 120,240,150.
    for (int c = 0; c < 3; ++c)
        widths << QString::number(thumbnailList_->columnWidth(c));
    writeSetting(*settings_, settings::ListColumns, widths.join(QLatin1Char(',')));
}

// Returns false when there is no geometry or Qt rejects it; splitters and columns are then left
// alone. True tells only that the geometry was applied: missing splitter states or widths don't
// change the result.
bool MainWindow::restoreWindowLayout()
{
    const QByteArray geometry = QByteArray::fromBase64(readSetting(*settings_, settings::WindowGeometry).value_or(QString()).toLatin1());
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        return false;
    const QStringList states = readSetting(*settings_, settings::WindowSplitters).value_or(QString()).split(QLatin1Char(';'));
    for (QSplitter *splitter : splitters()) {
        // With the equals sign in it the prefix fits one name only: TeSplitter1 does not match an
        // entry for a TeSplitter10. A missing setting splits into one empty text, which matches
        // nothing.
        const QString name = savedName(splitter) + QLatin1Char('=');
        for (const QString &state : states)
            if (state.startsWith(name))
                splitter->restoreState(QByteArray::fromBase64(state.mid(name.size()).toLatin1()));
    }
    const QStringList widths = readSetting(*settings_, settings::ListColumns).value_or(QString()).split(QLatin1Char(','));
    if (widths.size() == 3) {
        // A width that is no number reads as 0 and becomes 20, so no column can vanish.
        for (int c = 0; c < 3; ++c)
            thumbnailList_->setColumnWidth(c, std::max(20, widths[c].toInt()));
        columnsSized_ = true;
    }
    return true;
}

void MainWindow::fitListColumns()
{
    // No caption is cut: each column is at least as wide as its caption; the name column takes
    // the width of the names shown, as far as the list leaves room for the date beside it.
    QHeaderView *header = thumbnailList_->horizontalHeader();
    const QAbstractItemView *view = thumbnailList_; // public there
    // At this step the two columns only grow, so a wider width is kept; the name column is set
    // anew below once there are rows.
    for (int c = 0; c < 2; ++c)
        thumbnailList_->setColumnWidth(c, std::max(thumbnailList_->columnWidth(c), header->sectionSizeHint(c)));
    if (state_.list.isEmpty())
        return;
    // With a viewport of 600 pixels, 100 for the first column and 140 for the date, room is 360:
    // names 500 wide get 360, names 200 wide get 200. In a narrow window room can fall below zero,
    // and then the caption's width counts.
    const int room = thumbnailList_->viewport()->width() - thumbnailList_->columnWidth(0)
        - std::max(header->sectionSizeHint(2), view->sizeHintForColumn(2));
    const int names = std::max(header->sectionSizeHint(1), view->sizeHintForColumn(1));
    thumbnailList_->setColumnWidth(1, std::max(header->sectionSizeHint(1), std::min(names, room)));
    // With the original paths beside it, the date column gives up the room it stretched over.
    if (thumbnailList_->model()->columnCount() > 3)
        thumbnailList_->setColumnWidth(2, std::max(header->sectionSizeHint(2), view->sizeHintForColumn(2)));
}

} // namespace glintra
