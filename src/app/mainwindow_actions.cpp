// Actions are made here, once, from their table; menus and the toolbar are built from them.

#include "app/action_table.h"

#include "viewer/item_selection.h"
#include "shell/settings.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QToolBar>

#include <span>

namespace glintra {

namespace {

using enum ActionId;

// An entry of a menu or the toolbar: an action, or a separator where empty.
using BarEntry = std::optional<ActionId>;
constexpr BarEntry kSeparator = std::nullopt;

constexpr BarEntry kFileMenu[] = {Open, SearchAll, kSeparator, BruteForce, SearchDatabase, kSeparator, DesktopIcon, QuickLaunchIcon,
                                  kSeparator, ShowHiddenFiles, NoShowHiddenFiles, kSeparator, Exit};
constexpr BarEntry kActionsMenu[] = {ExtractNew, ExtractSelected, kSeparator, SelectAll, UnselectAll, Invert,
                                     kSeparator, ShowThumb, CopySelected, MoveSelected, ShredSelected, kSeparator,
                                     View, OpenWith, kSeparator, OrigView};
constexpr BarEntry kViewMenu[] = {EntriesWithoutImage, FieldColumn};
constexpr BarEntry kHelpMenu[] = {Help, HelpOnline, kSeparator, HelpAbout};
constexpr BarEntry kThumbnailListMenu[] = {ExtractNew, ExtractSelected, kSeparator, SelectAll, UnselectAll, Invert,
                                   kSeparator, View, OpenWith, kSeparator, OrigView};
// The small pictures' menu acts on the list's selected row.
constexpr BarEntry kStripPictureMenu[] = {ExtractSelected, kSeparator, View, OpenWith, kSeparator, OrigView};

// A separator entry leaves buttonName null; buildToolBar skips it before the name is ever read.
struct ToolBarEntry {
    BarEntry action;
    const char *buttonName = nullptr; // the button's objectName
};
constexpr ToolBarEntry kToolBar[] = {
    {Exit, "exitButton"},
    {kSeparator},
    {Open, "openButton"},
    {SearchAll, "searchFolderButton"},
    {BruteForce, "carveButton"},
    {kSeparator},
    {ShowThumb, "showFoundFileButton"},
    {CopySelected, "copyFoundFileButton"},
    {MoveSelected, "moveFoundFileButton"},
    {ShredSelected, "shredFoundFileButton"},
};

// The style's icon with a disabled look of our own: some styles draw a disabled standard
// icon in full colour, and a button that looks ready must be ready.
QIcon iconWithDisabledLook(const QIcon &base)
{
    QList<QSize> sizes = base.availableSizes();
    // An icon that lists no sizes would give the loop below nothing to do and leave the action
    // without a picture, so three sizes are rendered for it.
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(24, 24), QSize(32, 32)};
    QIcon icon;
    for (const QSize &size : sizes) {
        const QPixmap normal = base.pixmap(size);
        icon.addPixmap(normal, QIcon::Normal);
        // Format_ARGB32 fixes each pixel as one QRgb with its alpha kept apart from the colour.
        // The cast of scanLine() and the channel arithmetic below depend on that; the pixmap's own
        // format may be another.
        QImage grey = normal.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                const int g = qGray(line[x]);
                // Alpha falls to two fifths: an opaque 255 becomes 255 * 2 / 5 = 102, and a
                // transparent 0 stays 0. The multiplication has to come first, since 2 / 5 alone
                // is 0 in integers.
                line[x] = qRgba(g, g, g, qAlpha(line[x]) * 2 / 5);
            }
        }
        icon.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
    }
    return icon;
}

// Builds one action from its table row. The window becomes its parent and so deletes it; a column
// without a value leaves that property at Qt's default.
QAction *makeAction(MainWindow *window, const ActionRow &command, const UiTexts &texts)
{
    auto *a = new QAction(window);
    a->setObjectName(QLatin1String(command.name));
    if (command.caption != kNoText)
        a->setText(texts.menuText(command.caption));
    if (command.shortcut != QKeySequence::UnknownKey)
        a->setShortcut(command.shortcut);
    a->setCheckable(command.checkable);
    if (command.icon)
        a->setIcon(iconWithDisabledLook(window->style()->standardIcon(*command.icon)));
    // triggered is emitted for a user's click but not by setChecked(), so code may set check marks
    // without running the handler.
    if (command.handler)
        QObject::connect(a, &QAction::triggered, window, command.handler);
    // A row that is not available Now starts disabled, and the enable helper in applyCommandFlags
    // applies the same condition, so a flag cannot switch it on later.
    a->setEnabled(command.availability == Availability::Now);
    return a;
}

// Adds the one shared QAction for each id instead of creating another, so a change of text, check
// mark or enabled state shows in all the places that hold it. The actions must exist already,
// which puts createActions before buildMenus.
void addEntries(const MainWindow &window, QMenu *menu, std::span<const BarEntry> entries)
{
    for (const BarEntry &entry : entries) {
        if (entry)
            menu->addAction(window.action(*entry));
        else
            menu->addSeparator();
    }
}

// The title is left empty because applyLanguage writes it, at the start and after each switch. The
// object name does not depend on the language.
QMenu *addNamedMenu(QMenuBar *bar, const char *name)
{
    QMenu *menu = bar->addMenu(QString());
    menu->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

// Must run after startSettings, which loads the two view settings read below, and before the menus
// and the toolbar, which look the actions up.
void MainWindow::createActions()
{
    // The id doubles as the index into actions_, so each id in the table must lie within that
    // array.
    for (const ActionRow &command : kActionTable)
        actions_[std::size_t(command.id)] = makeAction(this, command, state_.texts);
    // The preview starts in Best Fit.
    action(BestFit)->setChecked(true);
    // Restores the saved choice without emitting triggered, so no document is reopened here.
    action(EntriesWithoutImage)->setChecked(state_.listEntriesWithoutImage);
    action(FieldColumn)->setChecked(fieldColumn_);
}

void MainWindow::buildMenus()
{
    addEntries(*this, fileMenu_ = addNamedMenu(menuBar(), "fileMenu"), kFileMenu);
    addEntries(*this, actionsMenu_ = addNamedMenu(menuBar(), "actionsMenu"), kActionsMenu);
    addEntries(*this, viewMenu_ = addNamedMenu(menuBar(), "viewMenu"), kViewMenu);
    // Stays empty here: fillLanguageMenu adds the entries, and hides the menu if there are none.
    languageMenu_ = addNamedMenu(menuBar(), "languageMenu");
    addEntries(*this, helpMenu_ = addNamedMenu(menuBar(), "helpMenu"), kHelpMenu);

    // The two context menus are children of the window but not part of the menu bar, so they need
    // no title.
    thumbnailListMenu_ = new QMenu(this);
    thumbnailListMenu_->setObjectName("thumbnailListMenu");
    addEntries(*this, thumbnailListMenu_, kThumbnailListMenu);

    stripPictureMenu_ = new QMenu(this);
    stripPictureMenu_->setObjectName("stripPictureMenu");
    addEntries(*this, stripPictureMenu_, kStripPictureMenu);
}

void MainWindow::buildToolBar()
{
    toolBar_ = addToolBar(QString());
    toolBar_->setObjectName("toolBar");
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolBarEntry &entry : kToolBar) {
        if (!entry.action) {
            toolBar_->addSeparator();
            continue;
        }
        QAction *a = action(*entry.action);
        toolBar_->addAction(a);
        // The button is created by addAction, so it can be looked up only afterwards. It gets a
        // name of its own, apart from the action's.
        toolBar_->widgetForAction(a)->setObjectName(QLatin1String(entry.buttonName));
    }
    // An empty widget that takes all the spare width and so pushes the web address to the far end
    // of the bar.
    auto *spacer = new QWidget(toolBar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar_->addWidget(spacer);
    webAddressLink_ = new QLabel(toolBar_);
    webAddressLink_->setObjectName("webAddressLink");
    webAddressLink_->setCursor(Qt::PointingHandCursor);
    webAddressLink_->setFixedWidth(170);
    webAddressLink_->setAlignment(Qt::AlignCenter);
    // The label does not open links by itself, so a click emits linkActivated and onOnlineSupport
    // opens webAddress_. The text and its link are filled in by applyLanguage.
    webAddressLink_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(webAddressLink_, &QLabel::linkActivated, this, &MainWindow::onOnlineSupport);
    toolBar_->addWidget(webAddressLink_);
}

void MainWindow::updateCommandFlags()
{
    glintra::RefreshCommandState(state_);
}

// Carries state_.commands over to the actions and buttons, combined with batchRunning_ and the
// running search.
void MainWindow::applyCommandFlags()
{
    const CommandFlags &c = state_.commands;
    // Both conditions must hold: a flag that is on still leaves an action disabled if its row is
    // not available Now.
    const auto enable = [this](std::initializer_list<ActionId> ids, bool on) {
        for (ActionId id : ids)
            action(id)->setEnabled(on && actionRow(id).availability == Availability::Now);
    };
    // While an extraction or a carving runs, nothing starts another; a search keeps its button,
    // which stops it. Every run's end comes back here, so no command stays off after it.
    const bool idle = !batchRunning_;
    // During a search with no batch running, idle is true, so these two go off while SearchAll
    // stays on. During a batch all three are off.
    enable({Open, BruteForce}, idle && !state_.searchRunning);
    enable({SearchAll}, idle);
    enable({View, OpenWith}, c.view);
    enable({ViewfromImage}, c.view && idle);
    enable({ExtractSelected, ExtractfromImage}, c.extractSelected && idle);
    enable({ExtractNew}, c.extractNew && idle);
    enable({SelectAll, UnselectAll, Invert}, c.selectionCommands);
    // Hidden, not just greyed: the toolbar button and any menu entry of the same action disappear
    // together.
    for (ActionId id : {ShowThumb, CopySelected, MoveSelected, ShredSelected})
        action(id)->setVisible(c.foundFileActionsVisible);
    enable({OrigView}, c.origView);
    action(OrigView)->setVisible(false);
    enable({LeftRotate, RightRotate}, c.rotate);
    enable({BestFit}, c.bestFit);
    enable({ActualSize}, c.actualSize);
    enable({MoreDetails}, c.moreDetails);
    if (moreDetailsButton_)
        moreDetailsButton_->setVisible(c.moreDetails);
    // The test of bestFitRadio_ covers both radio buttons, so actualSizeRadio_ must exist whenever
    // bestFitRadio_ does.
    if (bestFitRadio_) {
        bestFitRadio_->setEnabled(c.bestFit);
        actualSizeRadio_->setEnabled(c.actualSize);
    }
}

void MainWindow::onAbout()
{
    dialogs_->about(this, webAddress_, settings::kVersionText.toString(), state_.ui(TxtAbout));
}

void MainWindow::onOnlineSupport()
{
    dialogs_->openAddress(webAddress_);
}

} // namespace glintra
