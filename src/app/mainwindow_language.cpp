// Texts on the controls, the Language menu, and the settings the window keeps.

#include "app/action_table.h"

#include "i18n/language_menu.h"
#include "i18n/language_names.h"
#include "model/retranslate.h"
#include "app/picture_widgets.h"
#include "shell/hidden_files.h"
#include "shell/settings.h"
#include "shell/settings_store.h"
#include "app/thumbnail_model.h"
#include "viewer/document_reader.h"
#include "viewer/search_names.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QUrl>
#include <QTreeView>
#include <QTreeWidget>

namespace glintra {

// Opens the settings store and copies the saved choices into members. It has to run before the
// actions and the language menu are made, since createActions takes its check marks from here and
// fillLanguageMenu its current language.
void MainWindow::startSettings(const WindowOptions &options)
{
    // A folder given in the options replaces the default one.
    settings_ = std::make_unique<SettingsStore>(options.settingsFolder.isEmpty() ? SettingsStore::defaultFolder()
                                                                                 : options.settingsFolder);
    const StartupSettings startup = runSettingsStartup(*settings_, options.locale);
    languageCode_ = startup.languageCode;
    firstRun_ = startup.firstRun;
    state_.firstRun = firstRun_;
    webAddress_ = readSetting(*settings_, settings::WebAddress).value_or(settings::WebAddress.defaultValue.toString());
    hiddenMenu_ = ReadShowHiddenFilesState(*settings_);
    // Stored as a number where anything but 0 means on; with nothing stored it is off. The field
    // column below falls back to its declared default instead.
    state_.listEntriesWithoutImage = readSetting(*settings_, settings::EntriesWithoutImage).value_or(0) != 0;
    fieldColumn_ = readSetting(*settings_, settings::FieldColumn).value_or(settings::FieldColumn.defaultValue) != 0;
}

// Writes the current texts onto the controls, at first and after each switch. The menus, toolbar,
// panels and models are used without null checks, so they must all be built before.
void MainWindow::applyLanguage()
{
    const UiTexts &t = state_.texts;
    baseCaption_ = t.text(TxtProductName) + QLatin1Char(' ') + settings::kVersionText.toString() + QStringLiteral("     ") + webAddress_;
    state_.progress->windowCaption = baseCaption_;
    QGuiApplication::setApplicationDisplayName(state_.progress->applicationTitle());
    // Follows the same rule as showProgress: while a percentage is shown the title keeps it, so a
    // language switch during a run does not wipe it out.
    setWindowTitle(state_.progress->showsPercentage() ? state_.progress->applicationTitle() : baseCaption_);
    // The label parses this as rich text, so both parts are escaped; a quote or an ampersand in
    // the address would otherwise disturb the markup. Only the host is displayed, and the tip
    // below gives the full address.
    webAddressLink_->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(webAddress_.toHtmlEscaped(), QUrl(webAddress_).host().toHtmlEscaped()));
    webAddressLink_->setToolTip(webAddress_);
    // Texts built before this language was loaded; an open document's texts were translated
    // by the switch itself (onLanguageChosen).
    if (state_.list.isEmpty()) {
        state_.columnCaptions = {t.text(TxtNumber), t.text(TxtOriginalName), t.text(TxtModified), t.text(TxtOriginalPath)};
        state_.documentTabCaption = t.text(TxtFile);
    }
    // With a row selected the caption belongs to that row and is left alone.
    if (state_.list.isEmpty() || state_.selectedRow < 0)
        state_.previewTabCaption = t.text(TxtImageView);
    thumbnailModel_->captionsChanged();
    foundFilesList_->setToolTip(t.text(TxtDoubleClickToView));
    foundFilesModel_->setHorizontalHeaderLabels({t.text(TxtFile), t.text(TxtSize),
                                            t.text(TxtModified) + QStringLiteral(" - ") + t.text(TxtDeleted), t.text(TxtLocation)});
    fileMenu_->setTitle(t.menuText(TxtFile));
    documentTabs_->setTabText(1, t.text(TxtTools));
    documentTabs_->setTabText(2, t.text(TxtErrorsList) + QLatin1Char(':'));
    actionsMenu_->setTitle(t.menuText(TxtActions));
    viewMenu_->setTitle(t.menuText(TxtView));
    helpMenu_->setTitle(t.menuText(TxtHelpMenu));
    // Actions without a caption or a hint keep what they have; for a missing hint Qt shows the
    // action's text as its tip.
    for (const ActionRow &command : kActionTable) {
        QAction *a = action(command.id);
        if (command.caption != kNoText)
            a->setText(t.menuText(command.caption));
        if (command.hint != kNoText)
            a->setToolTip(t.text(command.hint));
    }
    originalFileButton_->setToolTip(t.text(TxtOriginalFileView));
    languageMenu_->setTitle(t.menuText(TxtLanguage));
    actualSizeRadio_->setText(t.text(TxtActualSize));
    actualSizeRadio_->setToolTip(t.text(TxtActualSize));
    bestFitRadio_->setText(t.text(TxtBestFit));
    bestFitRadio_->setToolTip(t.text(TxtBestFit));
    previewTabs_->setTabText(0, t.text(TxtImageView));
    fileDetailsPanel_->setCaption(state_.progress->showsPercentage() ? state_.progress->headerCaption() : t.text(TxtFileDetails));
    thumbnailDetailsPanel_->setCaption(t.text(TxtThumbnailDetails));
    // Copies captions out of state_, so it must follow the assignments to state_ above, or the
    // tabs would show the old language.
    showState();
    // The new headings differ in length from the old ones, so the columns are measured again.
    fitListColumns();
    update();
}

// Rebuilds the Language menu from the languages found in the folders, with the current one
// checked. When entries exist, the texts themselves are not loaded here.
void MainWindow::fillLanguageMenu()
{
    const std::vector<LanguageMenuEntry> entries = buildLanguageMenu(options_.languageFolders, languageCode_);
    languageMenu_->clear();
    // With no languages to offer, the menu disappears from the bar and the ENU texts are requested
    // in place of those for languageCode_, which itself is not changed.
    if (entries.empty()) {
        languageMenu_->menuAction()->setVisible(false);
        loadLanguageFromFolders(state_.texts, QStringLiteral("ENU"), options_.languageFolders);
        return;
    }
    languageMenu_->menuAction()->setVisible(true);
    for (const LanguageMenuEntry &entry : entries) {
        QAction *item = languageMenu_->addAction(entry.menuText);
        item->setObjectName(QStringLiteral("Lang_") + entry.code);
        item->setCheckable(true);
        item->setChecked(entry.checked);
        item->setToolTip(entry.code);
        // onLanguageChosen finds the clicked item and the new language by this code, so it must be
        // the bare code and not the menu text.
        item->setData(entry.code);
        // Capturing the item is sound because clear() deletes the menu's own actions, and their
        // connections go with them.
        connect(item, &QAction::triggered, this, [this, item] { onLanguageChosen(item->data().toString()); });
    }
}

void MainWindow::applyLanguageLocale()
{
    // Dates follow the language chosen; the system's own formats stay while it is the system's
    // language (the C locale counts as English).
    const QLocale language = localeOfLanguageCode(languageCode_);
    const QLocale system = QLocale::system();
    // Only the language is compared, not the country: with English chosen on a British system, the
    // British date formats stay. With German chosen there, the German locale becomes the default.
    const bool systemLanguage = system.language() == language.language()
        || (system.language() == QLocale::C && language.language() == QLocale::English);
    QLocale::setDefault(systemLanguage ? system : language);
    // Qt's own dialogs and buttons speak the same language.
    if (qtTranslator_)
        QCoreApplication::removeTranslator(qtTranslator_.get());
    // The assignment deletes the previous translator, which is why it is taken out of the
    // application first.
    qtTranslator_ = std::make_unique<QTranslator>();
    // Looks for Qt's own catalogue by locale, for example qtbase_de for German. If none loads, the
    // pointer is reset, Qt's dialogs show their built-in English, and the next switch has nothing
    // to remove.
    if (qtTranslator_->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTranslator_.get());
    else
        qtTranslator_.reset();
}

// Switches the language while a document may be open. The order matters: keep the old texts, load
// the new ones, set the locale, translate what state_ already holds, and only then refresh the
// controls.
void MainWindow::onLanguageChosen(const QString &code)
{
    QAction *clicked = nullptr;
    for (QAction *item : languageMenu_->actions())
        if (item->data().toString() == code)
            clicked = item;
    // A code that is not in the menu changes nothing.
    if (!clicked)
        return;
    // The menu item toggled itself on the click; "already checked" means it was the current one.
    if (code == languageCode_) {
        // The click has just cleared the mark of the current language, so it is put back.
        clicked->setChecked(true);
        return;
    }
    // The items are in no exclusive action group, so the old mark has to be cleared by hand.
    for (QAction *item : languageMenu_->actions())
        item->setChecked(item == clicked);
    languageCode_ = code;
    // A copy, taken before loading overwrites state_.texts: captions already built can be matched
    // and translated only with the old texts at hand.
    const UiTexts previous = state_.texts;
    loadLanguageFromFolders(state_.texts, code, options_.languageFolders);
    // Reads languageCode_, so it must follow the assignment above.
    applyLanguageLocale();
    retranslateState(state_, previous);
    // The count's tail is no label the retranslation knows: the line is written again whole.
    ShowSearchSummary(state_, state_.texts);
    strip_.caption = retranslatedText(strip_.caption, previous, state_.texts);
    thumbnailModel_->rowTextsChanged(-1);
    // Runs after the retranslation because it ends in showState, which displays whatever state_
    // holds by then.
    applyLanguage();
    // Reached only after a real change of language; clicking the current one returns earlier and
    // writes nothing.
    RegistryValue(*settings_, settings::Language.hive, settings::Language.key.toString(), settings::Language.name.toString(),
                  RegistryMode::Write, code, logSettingsFailure(state_, state_));
}

// Makes the two menu entries follow hiddenMenu_, which is the one source for both their visibility
// and their marks. At most one of them ends up checked.
void MainWindow::updateHiddenFileActions()
{
    QAction *show = action(ActionId::ShowHiddenFiles), *noShow = action(ActionId::NoShowHiddenFiles);
    show->setVisible(hiddenMenu_.visible);
    noShow->setVisible(hiddenMenu_.visible);
    show->setChecked(hiddenMenu_.checked == HiddenFilesAction::Show);
    noShow->setChecked(hiddenMenu_.checked == HiddenFilesAction::NoShow);
}

void MainWindow::onShowHiddenFiles()
{
    runHiddenFilesCommand(int(HiddenFilesAction::Show));
}

void MainWindow::onHideHiddenFiles()
{
    runHiddenFilesCommand(int(HiddenFilesAction::NoShow));
}

void MainWindow::runHiddenFilesCommand(int tag)
{
    // The menu's own check marks say which one is chosen; a click on the checked one changes nothing.
    const QString failure = SetShowHiddenFiles(*settings_, tag, hiddenMenu_);
    // A failure is reported, but the marks are refreshed below either way: the click has already
    // toggled the entry, and hiddenMenu_ says what really applies.
    if (!failure.isEmpty())
        messageBox(failure, MessageIcon::Error, MessageButtons::Ok);
    updateHiddenFileActions();
}

} // namespace glintra

namespace glintra {

void MainWindow::onEntriesWithoutImage()
{
    // By the time triggered arrives the action has toggled, so isChecked() is the new choice.
    state_.listEntriesWithoutImage = action(ActionId::EntriesWithoutImage)->isChecked();
    // Saved as 1 or 0, the form startSettings reads back, and before the reopening below, so the
    // choice is kept whatever comes of that.
    writeSetting(*settings_, settings::EntriesWithoutImage, state_.listEntriesWithoutImage ? 1 : 0);
    // Only a cache lists such entries; a carved list is no cache's listing.
    if (!state_.carvedList && documentReader(state_).kind().cache)
        openDocument(state_.documentPath);
}

} // namespace glintra

namespace glintra {

// Unlike the entries option, this needs no reopening of the document, since only a column is shown
// or hidden.
void MainWindow::onFieldColumn()
{
    fieldColumn_ = action(ActionId::FieldColumn)->isChecked();
    writeSetting(*settings_, settings::FieldColumn, fieldColumn_ ? 1 : 0);
    showFieldColumn();
}

// Column 1 is filled by setNodeText even while hidden, so switching it on shows the values at once
// without rebuilding the trees.
void MainWindow::showFieldColumn()
{
    for (QTreeWidget *tree : {fileDetailsTree_, thumbnailDetailsTree_})
        tree->setColumnHidden(1, !fieldColumn_);
}

} // namespace glintra
