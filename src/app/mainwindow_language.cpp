// Texts on the controls, the Language menu, and the settings the window keeps.

#include "app/action_table.h"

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
    listView2_->setToolTip(t.text(TxtDoubleClickToView));
    fileItem_->setTitle(t.text(TxtFile));
    pageControl1_->setTabText(2, t.text(TxtErrorsList) + QLatin1Char(':'));
    actionsItem_->setTitle(t.text(TxtActions));
    helpItem_->setTitle(t.text(TxtHelpMenu));
    for (const ActionRow &command : kActionTable) {
        QAction *a = action(command.id);
        if (command.caption != kNoText)
            a->setText(t.text(command.caption));
        if (command.hint != kNoText)
            a->setToolTip(t.text(command.hint));
    }
    orgFileViewBtn_->setToolTip(t.text(TxtOriginalFileView));
    langItem_->setTitle(t.text(TxtLanguage));
    actualSizeRadio_->setText(t.text(TxtActualSize));
    actualSizeRadio_->setToolTip(t.text(TxtActualSize));
    bestFitRadio_->setText(t.text(TxtBestFit));
    bestFitRadio_->setToolTip(t.text(TxtBestFit));
    pageControl2_->setTabText(0, t.text(TxtImageView));
    fileInfoHrPanel_->setCaption(state_.progress->active() ? state_.progress->headerCaption() : t.text(TxtFileDetails));
    thumbInfoHPanel_->setCaption(t.text(TxtThumbnailDetails));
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
    QAction *show = action(ActionId::ShowHiddenFiles), *noShow = action(ActionId::NoShowHiddenFiles);
    show->setVisible(menu.visible);
    noShow->setVisible(menu.visible);
    show->setChecked(menu.checked == HiddenFilesAction::Show);
    noShow->setChecked(menu.checked == HiddenFilesAction::NoShow);
}

void TForm1::ActionShowHiddenFilesExecute()
{
    runHiddenFilesCommand(int(HiddenFilesAction::Show));
}

void TForm1::ActionNoShowHiddenFilesExecute()
{
    runHiddenFilesCommand(int(HiddenFilesAction::NoShow));
}

void TForm1::runHiddenFilesCommand(int tag)
{
    HiddenFilesMenu menu = ReadShowHiddenFilesState(*settings_);
    const QString failure = glintra::ActionShowHiddenFilesExecute(*settings_, tag, menu);
    if (!failure.isEmpty())
        messageBox(failure, MessageIcon::Error, MessageButtons::Ok);
    updateHiddenFileActions();
}

} // namespace glintra
