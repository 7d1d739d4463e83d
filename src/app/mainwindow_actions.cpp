// Actions are made here, once, with their layout names; menus and the toolbar are built
// from them.

#include "app/mainwindow.h"

#include "viewer/item_selection.h"

#include <QAction>
#include <QRadioButton>
#include <QActionGroup>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace glintra {

namespace {

// Commands whose work comes with later stages of the program: shown, never enabled yet.
const QStringList kNotYetAvailable = {
    "ActionSearchAll", "ActionBruteForce", "ActionDesktopIcon", "ActionQuickLaunchIcon", "ActionExtractNew",
    "ActionExtractSelected", "ActionExtractfromImage", "ActionShowThumb", "ActionCopySelected", "ActionMoveSelected",
    "ActionShredSelected", "ActionView", "ActionViewfromImage", "ActionOpenWith", "ActionOrigView", "ActionHelp",
    "ActionHelpOnline", "ActionHelpAbout", "ActionStopSearch",
};

} // namespace

QAction *TForm1::makeAction(const char *name, int textId, void (TForm1::*handler)())
{
    auto *a = new QAction(this);
    a->setObjectName(QLatin1String(name));
    if (textId >= 0)
        a->setText(state_.ui(textId));
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    actions_[a->objectName()] = a;
    return a;
}

QAction *TForm1::action(const QString &name) const
{
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void TForm1::createActions()
{
    QStyle *s = style();
    makeAction("ActionOpen", 8, &TForm1::ActionOpenExecute)->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    action("ActionOpen")->setShortcut(QKeySequence::Open);
    makeAction("ActionSearchAll", 26, nullptr)->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    makeAction("ActionBruteForce", 105, nullptr)->setIcon(s->standardIcon(QStyle::SP_DriveHDIcon));
    makeAction("ActionDesktopIcon", 14, nullptr);
    makeAction("ActionQuickLaunchIcon", 15, nullptr);
    makeAction("ActionShowHiddenFiles", 108, nullptr)->setCheckable(true);
    makeAction("ActionNoShowHiddenFiles", 107, nullptr)->setCheckable(true);
    connect(action("ActionShowHiddenFiles"), &QAction::triggered, this, [this] { ActionShowHiddenFilesExecute(1); });
    connect(action("ActionNoShowHiddenFiles"), &QAction::triggered, this, [this] { ActionShowHiddenFilesExecute(2); });
    makeAction("ActionExit", 9, &TForm1::ActionExitExecute)->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    action("ActionExit")->setShortcut(QKeySequence::Quit);

    makeAction("ActionExtractNew", 16, nullptr);
    makeAction("ActionExtractSelected", 24, nullptr);
    makeAction("ActionExtractfromImage", 24, nullptr)->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    makeAction("ActionSelectAll", 19, nullptr);
    makeAction("ActionUnselectAll", 23, nullptr);
    makeAction("ActionInvert", 18, nullptr);
    connect(action("ActionSelectAll"), &QAction::triggered, this, [this] { ActionSelectExecute(1); });
    connect(action("ActionUnselectAll"), &QAction::triggered, this, [this] { ActionSelectExecute(2); });
    connect(action("ActionInvert"), &QAction::triggered, this, [this] { ActionSelectExecute(3); });
    makeAction("ActionShowThumb", 27, nullptr)->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    makeAction("ActionCopySelected", 83, nullptr)->setIcon(s->standardIcon(QStyle::SP_FileLinkIcon));
    makeAction("ActionMoveSelected", 82, nullptr)->setIcon(s->standardIcon(QStyle::SP_ArrowForward));
    makeAction("ActionShredSelected", 84, nullptr)->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    makeAction("ActionView", 17, nullptr);
    makeAction("ActionViewfromImage", 17, nullptr)->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    makeAction("ActionOpenWith", 25, nullptr);
    makeAction("ActionOrigView", 29, nullptr);
    makeAction("ActionMoreDetails", 86, &TForm1::ActionMoreDetailsExecute)->setIcon(s->standardIcon(QStyle::SP_FileDialogInfoView));
    makeAction("ActionStopSearch", -1, nullptr);

    makeAction("ActionHelp", 20, nullptr)->setShortcut(QKeySequence::HelpContents);
    makeAction("ActionHelpOnline", 21, nullptr);
    makeAction("ActionHelpAbout", 22, nullptr);

    makeAction("ActionBestFit", 10, &TForm1::ActionBestFitExecute)->setCheckable(true);
    makeAction("ActionActualSize", 11, &TForm1::ActionActualSizeExecute)->setCheckable(true);
    makeAction("ActionLeftRotate", 12, &TForm1::ActionLeftRotateExecute)->setIcon(s->standardIcon(QStyle::SP_ArrowLeft));
    makeAction("ActionRightRotate", 13, &TForm1::ActionRightRotateExecute)->setIcon(s->standardIcon(QStyle::SP_ArrowRight));
    action("ActionBestFit")->setChecked(true);
    for (const QString &name : kNotYetAvailable)
        action(name)->setEnabled(false);
}

void TForm1::buildMenus()
{
    auto add = [this](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (QLatin1String(name) == QLatin1String("-"))
                menu->addSeparator();
            else
                menu->addAction(action(QLatin1String(name)));
        }
    };
    QMenu *file = menuBar()->addMenu(QString());
    file->setObjectName("FileItem");
    add(file, {"ActionOpen", "ActionSearchAll", "-", "ActionBruteForce", "-", "ActionDesktopIcon", "ActionQuickLaunchIcon",
               "-", "ActionShowHiddenFiles", "ActionNoShowHiddenFiles", "-", "ActionExit"});
    QMenu *actionsMenu = menuBar()->addMenu(QString());
    actionsMenu->setObjectName("ActionsItem");
    add(actionsMenu, {"ActionExtractNew", "ActionExtractSelected", "-", "ActionSelectAll", "ActionUnselectAll", "ActionInvert",
                      "-", "ActionShowThumb", "ActionCopySelected", "ActionMoveSelected", "ActionShredSelected", "-",
                      "ActionView", "ActionOpenWith", "-", "ActionOrigView"});
    langItem_ = menuBar()->addMenu(QString());
    langItem_->setObjectName("LangItem");
    QMenu *help = menuBar()->addMenu(QString());
    help->setObjectName("HelpItem");
    add(help, {"ActionHelp", "ActionHelpOnline", "-", "ActionHelpAbout"});

    listPopup_ = new QMenu(this);
    listPopup_->setObjectName("ListBoxPopupMenu");
    add(listPopup_, {"ActionExtractNew", "ActionExtractSelected", "-", "ActionSelectAll", "ActionUnselectAll", "ActionInvert",
                     "-", "ActionView", "ActionOpenWith", "-", "ActionOrigView"});
}

void TForm1::buildToolBar()
{
    toolBar_ = addToolBar(QString());
    toolBar_->setObjectName("ToolBar1");
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const std::pair<const char *, const char *> buttons[] = {
        {"ToolButton2", "ActionExit"},          {"-", nullptr},
        {"ToolButton16", "ActionOpen"},         {"ToolButton1", "ActionSearchAll"},
        {"BruteForceBtn", "ActionBruteForce"},  {"-", nullptr},
        {"ToolButton13", "ActionShowThumb"},    {"TeSpeedButton1", "ActionCopySelected"},
        {"TeSpeedButton2", "ActionMoveSelected"}, {"TeSpeedButton3", "ActionShredSelected"},
    };
    for (const auto &[name, actionName] : buttons) {
        if (!actionName) {
            toolBar_->addSeparator();
            continue;
        }
        QAction *a = action(QLatin1String(actionName));
        toolBar_->addAction(a);
        toolBar_->widgetForAction(a)->setObjectName(QLatin1String(name));
    }
    auto *spacer = new QWidget(toolBar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar_->addWidget(spacer);
    wwwImage_ = new QLabel(toolBar_);
    wwwImage_->setObjectName("wwwImage");
    wwwImage_->setCursor(Qt::PointingHandCursor);
    wwwImage_->setFixedWidth(170);
    wwwImage_->setAlignment(Qt::AlignCenter);
    toolBar_->addWidget(wwwImage_);
}

void TForm1::RefreshCommandState()
{
    glintra::RefreshCommandState(state_);
}

void TForm1::applyCommandFlags()
{
    const CommandFlags &c = state_.commands;
    const auto enable = [this](const char *name, bool on) {
        QAction *a = action(QLatin1String(name));
        a->setEnabled(on && !kNotYetAvailable.contains(a->objectName()));
    };
    for (const char *name : {"ActionView", "ActionViewfromImage", "ActionOpenWith"})
        enable(name, c.view);
    enable("ActionExtractSelected", c.extractSelected);
    enable("ActionExtractfromImage", c.extractSelected);
    enable("ActionExtractNew", c.extractNew);
    for (const char *name : {"ActionSelectAll", "ActionUnselectAll", "ActionInvert"})
        enable(name, c.selectionCommands);
    for (const char *name : {"ActionShowThumb", "ActionCopySelected", "ActionMoveSelected", "ActionShredSelected"})
        action(QLatin1String(name))->setVisible(c.foundFileActionsVisible);
    enable("ActionOrigView", c.origView);
    action("ActionOrigView")->setVisible(false);
    enable("ActionLeftRotate", c.rotate);
    enable("ActionRightRotate", c.rotate);
    enable("ActionBestFit", c.bestFit);
    enable("ActionActualSize", c.actualSize);
    enable("ActionMoreDetails", c.moreDetails);
    if (QWidget *more = findChild<QWidget *>(QStringLiteral("MoreDetailsSpeedBtn")))
        more->setVisible(c.moreDetails);
    if (bestFitRadio_) {
        bestFitRadio_->setEnabled(c.bestFit);
        actualSizeRadio_->setEnabled(c.actualSize);
    }
}

} // namespace glintra
