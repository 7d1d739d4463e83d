// The window's widgets, named as the layout names them.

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
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            resized_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> resized_;
};

template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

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
    tree->header()->setStretchLastSection(false);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return tree;
}

QToolButton *buttonFor(QAction *action, const char *name)
{
    auto *b = named(new QToolButton, name);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    return b;
}

} // namespace

void TForm1::buildLayout()
{
    setObjectName("Form1");
    auto *central = named(new QWidget(this), "ClientPanel");
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *vertical = named(new QSplitter(Qt::Vertical, central), "AllDbSplitter");
    allDbPanel_ = new HeaderPanel(QStringLiteral("AllDbPanel"), vertical);
    listView2_ = named(new QTreeView(allDbPanel_), "ListView2");
    listView2_->setRootIsDecorated(false);
    listView2_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView2_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView2_->setAllColumnsShowFocus(true);
    foundModel_ = new QStandardItemModel(0, 4, listView2_);
    listView2_->setModel(foundModel_);
    allDbPanel_->setContent(listView2_);
    allDbPanel_->setMinimumHeight(94);
    allDbPanel_->hide();
    teSplitter1_ = named(new QSplitter(Qt::Horizontal, vertical), "TeSplitter1");
    teSplitter1_->addWidget(buildLeftPart());
    teSplitter1_->addWidget(buildRightPart());
    teSplitter1_->setStretchFactor(0, 1);
    teSplitter1_->setStretchFactor(1, 0);
    teSplitter1_->setSizes({500, 320});
    vertical->addWidget(allDbPanel_);
    vertical->addWidget(teSplitter1_);
    vertical->setStretchFactor(1, 1);
    layout->addWidget(vertical);
    setCentralWidget(central);
    buildStatusBar();
    connect(teSplitter1_, &QSplitter::splitterMoved, this, [this] { LayoutPageStrip(); });
    connect(teSplitter2_, &QSplitter::splitterMoved, this, [this] { LayoutPageStrip(); });
}

QWidget *TForm1::buildLeftPart()
{
    teSplitter2_ = named(new QSplitter(Qt::Vertical), "TeSplitter2");
    listViewPanel_ = new HeaderPanel(QStringLiteral("ListViewPanel"), teSplitter2_);
    pageControl1_ = named(new QTabWidget(listViewPanel_), "PageControl1");
    mainTabSheet_ = named(new QWidget, "mainTabSheet");
    auto *mainLayout = new QVBoxLayout(mainTabSheet_);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    listView1_ = named(new ReportList(mainTabSheet_), "ListView1");
    model_ = new ThumbnailModel(state_, this);
    listView1_->setModel(model_);
    listView1_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(listView1_, &QAbstractItemView::doubleClicked, this, [this] { ListView1DblClick(); });
    listView1_->setContextMenuPolicy(Qt::CustomContextMenu);
    listView1_->horizontalHeader()->setSectionsClickable(true);
    listView1_->horizontalHeader()->setSortIndicatorShown(false);
    listView1_->horizontalHeader()->setStretchLastSection(true);
    mainLayout->addWidget(listView1_);
    toolsTabSheet_ = named(new QWidget, "ToolsTabSheet");
    errorsTabSheet_ = named(new QWidget, "ErrorsTabSheet");
    auto *errorsLayout = new QVBoxLayout(errorsTabSheet_);
    richEdit2_ = named(new QTextEdit(errorsTabSheet_), "RichEdit2");
    richEdit2_->setReadOnly(true);
    errorsLayout->addWidget(richEdit2_);
    pageControl1_->addTab(mainTabSheet_, QString());
    pageControl1_->addTab(toolsTabSheet_, QString());
    pageControl1_->addTab(errorsTabSheet_, QString());
    pageControl1_->setTabVisible(1, false);
    pageControl1_->setTabVisible(2, false);
    pageControl1_->setCurrentWidget(mainTabSheet_);
    listViewPanel_->setContent(pageControl1_);
    connect(listViewPanel_, &HeaderPanel::rolled, this, [this] { LayoutPageStrip(); });
    teSplitter2_->addWidget(listViewPanel_);
    teSplitter2_->addWidget(buildPageStrip());
    teSplitter2_->setStretchFactor(0, 1);
    teSplitter2_->setStretchFactor(1, 1);
    teSplitter2_->setSizes({330, 270});

    connect(listView1_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm1::ListView1ColumnClick);
    connect(listView1_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { onCurrentRowChanged(); });
    connect(listView1_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!state_.list.isEmpty())
            listPopup_->popup(listView1_->viewport()->mapToGlobal(at));
    });
    connect(listView1_, &QAbstractItemView::clicked, this, [this] { RefreshCommandState(); });
    return teSplitter2_;
}

QWidget *TForm1::buildPageStrip()
{
    smallThHPanel_ = new HeaderPanel(QStringLiteral("smallThHPanel"));
    pageNavPanel_ = named(new QWidget(smallThHPanel_), "pageNavPanel");
    auto *nav = new QHBoxLayout(pageNavPanel_);
    nav->setContentsMargins(4, 0, 4, 0);
    smallTrackBar_ = named(new QSlider(Qt::Horizontal, pageNavPanel_), "smallTrackBar");
    smallTrackBar_->setPageStep(1);
    smallTrackBar_->setTickPosition(QSlider::TicksBelow);
    pageSpinButton_ = named(new QSpinBox(pageNavPanel_), "pageSpinButton");
    nav->addWidget(smallTrackBar_, 1);
    nav->addWidget(pageSpinButton_);
    smallThHPanel_->addContent(pageNavPanel_);
    smallPanel_ = named(new QWidget(smallThHPanel_), "smallPanel");
    // Three rows of captions and pictures, whatever the splitter is dragged to.
    smallPanel_->setMinimumHeight(3 * 62);
    for (int k = 0; k < kStripSlots; ++k) {
        auto *panel = new HeaderPanel(QStringLiteral("smHPanel%1").arg(k + 1, 2, 10, QLatin1Char('0')), smallPanel_, false);
        auto *image = new PictureWidget(panel);
        image->setObjectName(QStringLiteral("smImage%1").arg(k + 1));
        panel->setContent(image);
        panel->hide();
        connect(image, &PictureWidget::clicked, this, [this, k] { smImageClick(k); });
        connect(image, &PictureWidget::doubleClicked, this, [this, k] { smImageClick(k); });
        // The menu acts on the selected row; opening it leaves the selection alone.
        image->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(image, &QWidget::customContextMenuRequested, this,
                [this, image](const QPoint &at) { smallImagePopup_->popup(image->mapToGlobal(at)); });
        smHPanels_[size_t(k)] = panel;
        smImages_[size_t(k)] = image;
    }
    smallThHPanel_->addContent(smallPanel_, 1);
    // The grid follows its own size, which changes after the window's resize step: when the
    // page slider appears above it, when the panel is first laid out, when a saved layout is
    // restored. Placed from an older size, the tiles came out squashed or cut.
    smallPanel_->installEventFilter(new ResizeWatcher(this, [this] { LayoutPageStrip(); }));
    connect(smallTrackBar_, &QSlider::valueChanged, this, [this](int value) {
        if (value != strip_.position && strip_.setPosition(value))
            smallTrackBarChange();
    });
    connect(pageSpinButton_, &QSpinBox::valueChanged, this, [this](int value) {
        if (strip_.setPosition(value))
            smallTrackBarChange();
    });
    connect(smallThHPanel_, &HeaderPanel::rolled, this, [this] { LayoutPageStrip(); });
    return smallThHPanel_;
}

QWidget *TForm1::buildRightPart()
{
    auto *right = named(new QSplitter(Qt::Vertical), "RightSplitter");
    fileInfoHrPanel_ = new HeaderPanel(QStringLiteral("FileInfoHrPanel"), right);
    newProgressBar1_ = named(new QProgressBar(fileInfoHrPanel_), "newProgressBar1");
    newProgressBar1_->setRange(0, 100);
    newProgressBar1_->setTextVisible(false);
    fileInfoHrPanel_->addContent(newProgressBar1_);
    fileDetailsTreeView_ = detailsTree("FileDetailsTreeView");
    fileInfoHrPanel_->addContent(fileDetailsTreeView_, 1);
    right->addWidget(fileInfoHrPanel_);
    pageControl2_ = named(new QTabWidget(right), "PageControl2");
    pageControl2_->addTab(buildPreviewPage(), QString());
    right->addWidget(pageControl2_);
    thumbInfoHPanel_ = new HeaderPanel(QStringLiteral("ThumbInfoHPanel"), right);
    thumbDetailsTreeView_ = detailsTree("ThumbDetailsTreeView");
    thumbDetailsTreeView_->viewport()->installEventFilter(
        new ResizeWatcher(this, [this] { wrapProseLines(thumbDetailsTreeView_); }));
    thumbInfoHPanel_->setContent(thumbDetailsTreeView_);
    thumbInfoHPanel_->setMinimumHeight(110);
    right->addWidget(thumbInfoHPanel_);
    right->setStretchFactor(0, 2);
    right->setStretchFactor(1, 3);
    right->setStretchFactor(2, 1);
    right->setSizes({220, 330, 170});
    return right;
}

QWidget *TForm1::buildPreviewPage()
{
    imageViewTabSheet_ = named(new QWidget, "ImageViewTabSheet");
    auto *layout = new QVBoxLayout(imageViewTabSheet_);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    auto *imgToolBar = named(new QWidget, "ImgToolBar");
    auto *imgTools = new QHBoxLayout(imgToolBar);
    imgTools->setContentsMargins(0, 0, 0, 0);
    imgTools->addWidget(buttonFor(action(ActionId::LeftRotate), "TeSpeedButton4"));
    imgTools->addWidget(buttonFor(action(ActionId::RightRotate), "TeSpeedButton5"));
    top->addWidget(imgToolBar, 0, Qt::AlignTop);
    // The two fit buttons one above the other: their captions run long in some languages.
    auto *fit = new QVBoxLayout;
    fit->setSpacing(0);
    actualSizeRadio_ = named(new QRadioButton, "ActualSizeRadio");
    bestFitRadio_ = named(new QRadioButton, "BestFitRadio");
    bestFitRadio_->setChecked(true);
    fit->addWidget(actualSizeRadio_);
    fit->addWidget(bestFitRadio_);
    top->addLayout(fit);
    top->addStretch(1);
    layout->addLayout(top);
    connect(bestFitRadio_, &QRadioButton::clicked, this, &TForm1::ActionBestFitExecute);
    connect(actualSizeRadio_, &QRadioButton::clicked, this, &TForm1::ActionActualSizeExecute);

    gammaPanel_ = named(new QWidget, "GammaPanel");
    // Three to a row, so the five sizes fit the panel's width.
    auto *gamma = new QGridLayout(gammaPanel_);
    gamma->setContentsMargins(0, 0, 0, 0);
    gamma->setVerticalSpacing(0);
    const std::pair<const char *, const char *> sizes[] = {
        {"RadioBtn32", "32x32"}, {"RadioBtn96", "96x96"}, {"RadioBtn256", "256x256"}, {"RadioBtn1024", "1024x1024"}, {"RadioBtnSR", "SR"}};
    int n = 0;
    for (const auto &[name, caption] : sizes) {
        auto *radio = named(new QRadioButton(QLatin1String(caption)), name);
        radio->setEnabled(false);
        gamma->addWidget(radio, n / 3, n % 3);
        connect(radio, &QRadioButton::clicked, this, [this, n] { RadioBtn32_1024Click(n); });
        sizeButtons_[size_t(n++)] = radio;
    }
    // The later generations' sizes: their buttons are made for the layout of the open index.
    moreSizesPanel_ = named(new QWidget, "MoreSizesPanel");
    auto *moreSizes = new QGridLayout(moreSizesPanel_);
    moreSizes->setContentsMargins(0, 0, 0, 0);
    moreSizes->setVerticalSpacing(0);
    moreSizesPanel_->hide();
    gamma->addWidget(moreSizesPanel_, 2, 0, 1, 4);
    gamma->setColumnStretch(3, 1);
    gammaPanel_->hide();
    layout->addWidget(gammaPanel_);

    preImage_ = named(new PictureWidget, "PreImage");
    layout->addWidget(preImage_, 1);

    auto *bottom = named(new QWidget, "ImgBottomToolBar");
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(buttonFor(action(ActionId::ExtractfromImage), "TeSpeedButton6"));
    bottomLayout->addWidget(buttonFor(action(ActionId::ViewfromImage), "TeSpeedButton7"));
    auto *more = buttonFor(action(ActionId::MoreDetails), "MoreDetailsSpeedBtn");
    moreDetailsSpeedBtn_ = more;
    more->hide();
    bottomLayout->addWidget(more);
    auto *orig = buttonFor(action(ActionId::OrigView), "OrgFileViewBtn");
    orgFileViewBtn_ = orig;
    orig->setToolButtonStyle(Qt::ToolButtonTextOnly);
    orig->hide();
    bottomLayout->addWidget(orig, 1);
    bottomLayout->addStretch(1);
    layout->addWidget(bottom);
    return imageViewTabSheet_;
}

void TForm1::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(true);
    const int widths[4] = {150, 50, 50, 50};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(panel, i == 3 ? 1 : 0);
        statusPanels_[size_t(i)] = panel;
    }
}

QList<QSplitter *> TForm1::splitters() const
{
    return findChildren<QSplitter *>();
}

void TForm1::saveWindowLayout()
{
    writeSetting(*settings_, settings::WindowGeometry, QString::fromLatin1(saveGeometry().toBase64()));
    QStringList states;
    for (const QSplitter *splitter : splitters())
        states << splitter->objectName() + QLatin1Char('=') + QString::fromLatin1(splitter->saveState().toBase64());
    writeSetting(*settings_, settings::WindowSplitters, states.join(QLatin1Char(';')));
    QStringList widths;
    for (int c = 0; c < 3; ++c)
        widths << QString::number(listView1_->columnWidth(c));
    writeSetting(*settings_, settings::ListColumns, widths.join(QLatin1Char(',')));
}

bool TForm1::restoreWindowLayout()
{
    const QByteArray geometry = QByteArray::fromBase64(readSetting(*settings_, settings::WindowGeometry).value_or(QString()).toLatin1());
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        return false;
    const QStringList states = readSetting(*settings_, settings::WindowSplitters).value_or(QString()).split(QLatin1Char(';'));
    for (QSplitter *splitter : splitters())
        for (const QString &state : states)
            if (state.startsWith(splitter->objectName() + QLatin1Char('=')))
                splitter->restoreState(QByteArray::fromBase64(state.mid(splitter->objectName().size() + 1).toLatin1()));
    const QStringList widths = readSetting(*settings_, settings::ListColumns).value_or(QString()).split(QLatin1Char(','));
    if (widths.size() == 3) {
        for (int c = 0; c < 3; ++c)
            listView1_->setColumnWidth(c, std::max(20, widths[c].toInt()));
        columnsSized_ = true;
    }
    return true;
}

void TForm1::fitListColumns()
{
    // No caption is cut: each column is at least as wide as its caption; the name column takes
    // the width of the names shown, as far as the list leaves room for the date beside it.
    QHeaderView *header = listView1_->horizontalHeader();
    const QAbstractItemView *view = listView1_; // public there
    for (int c = 0; c < 2; ++c)
        listView1_->setColumnWidth(c, std::max(listView1_->columnWidth(c), header->sectionSizeHint(c)));
    if (state_.list.isEmpty())
        return;
    const int room = listView1_->viewport()->width() - listView1_->columnWidth(0)
        - std::max(header->sectionSizeHint(2), view->sizeHintForColumn(2));
    const int names = std::max(header->sectionSizeHint(1), view->sizeHintForColumn(1));
    listView1_->setColumnWidth(1, std::max(header->sectionSizeHint(1), std::min(names, room)));
    // With the original paths beside it, the date column gives up the room it stretched over.
    if (listView1_->model()->columnCount() > 3)
        listView1_->setColumnWidth(2, std::max(header->sectionSizeHint(2), view->sizeHintForColumn(2)));
}

} // namespace glintra
