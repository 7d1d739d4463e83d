// Texts on the controls, the Language menu, and the settings the window keeps.

#include "app/mainwindow.h"

#include "i18n/language_menu.h"
#include "i18n/language_names.h"
#include "app/picture_widgets.h"
#include "shell/hidden_files.h"
#include "shell/settings.h"
#include "shell/settings_store.h"
#include "app/thumbnail_model.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QUrl>
#include <QTreeView>

namespace glintra {

namespace {

// Caption and hint text of each command, as UI text indexes.
const std::pair<const char *, std::pair<int, int>> kCommandTexts[] = {
    {"ActionExit", {9, 9}},           {"ActionOpen", {8, 8}},
    {"ActionBestFit", {10, 10}},      {"ActionActualSize", {11, 11}},
    {"ActionLeftRotate", {12, 12}},   {"ActionRightRotate", {13, 13}},
    {"ActionDesktopIcon", {14, 14}},  {"ActionQuickLaunchIcon", {15, 15}},
    {"ActionExtractNew", {16, 16}},   {"ActionView", {17, 17}},
    {"ActionViewfromImage", {17, 17}}, {"ActionInvert", {18, 18}},
    {"ActionSelectAll", {19, 19}},    {"ActionHelp", {20, 20}},
    {"ActionHelpOnline", {21, 21}},   {"ActionHelpAbout", {22, 22}},
    {"ActionUnselectAll", {23, 23}},  {"ActionExtractSelected", {24, 24}},
    {"ActionExtractfromImage", {24, 24}}, {"ActionOpenWith", {25, 25}},
    {"ActionSearchAll", {26, 62}},    {"ActionShowThumb", {27, 27}},
    {"ActionMoreDetails", {86, 86}},  {"ActionOrigView", {29, 29}},
    {"ActionBruteForce", {105, 105}}, {"ActionStopSearch", {-1, 80}},
    {"ActionCopySelected", {83, 83}}, {"ActionMoveSelected", {82, 82}},
    {"ActionShredSelected", {84, 84}}, {"ActionShowHiddenFiles", {108, 108}},
    {"ActionNoShowHiddenFiles", {107, 107}},
};

QMenu *menuNamed(QMenuBar *bar, const char *name)
{
    return bar->findChild<QMenu *>(QLatin1String(name));
}

} // namespace

void TForm1::startSettings(const WindowOptions &options)
{
    settings_ = std::make_unique<SettingsStore>(options.settingsFolder.isEmpty() ? SettingsStore::defaultFolder()
                                                                                 : options.settingsFolder);
    const StartupSettings startup = runSettingsStartup(*settings_, options.locale);
    languageCode_ = startup.languageCode;
    firstRun_ = startup.firstRun;
    state_.firstRun = firstRun_;
    webAddress_ = QStringLiteral("https://corvane.example/glintra3");
}

void TForm1::ApplyLanguage()
{
    const UiTexts &t = state_.texts;
    baseCaption_ = t.text(TxtProductName) + QLatin1Char(' ') + settings::kVersionText.toString() + QStringLiteral("     ") + webAddress_;
    state_.progress->windowCaption = baseCaption_;
    setWindowTitle(baseCaption_);
    wwwImage_->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(webAddress_.toHtmlEscaped(), QUrl(webAddress_).host().toHtmlEscaped()));
    wwwImage_->setToolTip(webAddress_);
    state_.columnCaptions[0] = t.text(TxtNumber);
    state_.columnCaptions[1] = t.text(TxtOriginalName);
    state_.columnCaptions[2] = t.text(TxtModified);
    const QString tab = state_.documentTabCaption.toLower();
    if (tab == QLatin1String("thumbcache_idx.db"))
        state_.columnCaptions[1] = t.text(TxtAvailableMaxSize);
    else if (tab.contains(QLatin1String("thumbcache_")))
        state_.columnCaptions[1] = t.text(TxtExternalFileReference);
    model_->captionsChanged();
    listView2_->setToolTip(t.text(63));
    menuNamed(menuBar(), "FileItem")->setTitle(t.text(TxtFile));
    pageControl1_->setTabText(2, t.text(TxtErrorsList) + QLatin1Char(':'));
    menuNamed(menuBar(), "ActionsItem")->setTitle(t.text(6));
    menuNamed(menuBar(), "HelpItem")->setTitle(t.text(7));
    for (const auto &[name, ids] : kCommandTexts) {
        QAction *a = action(QLatin1String(name));
        if (ids.first >= 0)
            a->setText(t.text(ids.first));
        a->setToolTip(t.text(ids.second));
    }
    if (QWidget *orig = findChild<QWidget *>(QStringLiteral("OrgFileViewBtn")))
        orig->setToolTip(t.text(29));
    langItem_->setTitle(t.text(30));
    actualSizeRadio_->setText(t.text(11));
    actualSizeRadio_->setToolTip(t.text(11));
    bestFitRadio_->setText(t.text(10));
    bestFitRadio_->setToolTip(t.text(10));
    pageControl2_->setTabText(0, t.text(TxtImageView));
    fileInfoHrPanel_->setCaption(state_.progress->active() ? state_.progress->headerCaption() : t.text(TxtFileDetails));
    thumbInfoHPanel_->setCaption(t.text(91));
    showState();
    update();
}

void TForm1::BuildLanguageMenu()
{
    const std::vector<LanguageMenuEntry> entries = buildLanguageMenu(options_.languageFolders, languageCode_);
    langItem_->clear();
    if (entries.empty()) {
        langItem_->menuAction()->setVisible(false);
        loadLanguageFromFolders(state_.texts, QStringLiteral("ENU"), options_.languageFolders);
        return;
    }
    langItem_->menuAction()->setVisible(true);
    for (const LanguageMenuEntry &entry : entries) {
        QAction *item = langItem_->addAction(entry.caption);
        item->setObjectName(QStringLiteral("Lang_") + entry.code);
        item->setCheckable(true);
        item->setChecked(entry.checked);
        item->setToolTip(entry.code);
        item->setData(entry.code);
        connect(item, &QAction::triggered, this, [this, item] { LangClick(item->data().toString()); });
    }
}

void TForm1::LangClick(const QString &code)
{
    QAction *clicked = nullptr;
    for (QAction *item : langItem_->actions())
        if (item->data().toString() == code)
            clicked = item;
    if (!clicked)
        return;
    // The menu item toggled itself on the click; "already checked" means it was the current one.
    if (code == languageCode_) {
        clicked->setChecked(true);
        return;
    }
    for (QAction *item : langItem_->actions())
        item->setChecked(item == clicked);
    languageCode_ = code;
    loadLanguageFromFolders(state_.texts, code, options_.languageFolders);
    ApplyLanguage();
    RegistryValue(*settings_, settings::Language.hive, settings::Language.key.toString(), settings::Language.name.toString(),
                  RegistryMode::Write, code, logSettingsFailure(state_));
}

void TForm1::updateHiddenFileActions()
{
    const HiddenFilesMenu menu = ReadShowHiddenFilesState(*settings_);
    QAction *show = action("ActionShowHiddenFiles"), *noShow = action("ActionNoShowHiddenFiles");
    show->setVisible(menu.visible);
    noShow->setVisible(menu.visible);
    show->setChecked(menu.checked == HiddenFilesAction::Show);
    noShow->setChecked(menu.checked == HiddenFilesAction::NoShow);
}

void TForm1::ActionShowHiddenFilesExecute(int tag)
{
    HiddenFilesMenu menu = ReadShowHiddenFilesState(*settings_);
    const QString failure = glintra::ActionShowHiddenFilesExecute(*settings_, tag, menu);
    if (!failure.isEmpty())
        messageBox(failure, MessageIcon::Error, MessageButtons::Ok);
    updateHiddenFileActions();
}

} // namespace glintra
