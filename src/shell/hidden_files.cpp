/*
 * Keeps the menu's two-way choice in step with Explorer's stored values. A change goes through one
 * helper that writes all three, and the check mark is then set again from the store, so it shows
 * what was really kept even when a write failed.
 */
#include "shell/hidden_files.h"

#include "shell/settings.h"
#include "i18n/ui_texts.h"

namespace glintra {

namespace {

void checkFromHidden(const SettingsStore &store, HiddenFilesMenu &menu)
{
    menu.checked = readSetting(store, settings::Hidden) == 1 ? HiddenFilesAction::Show : HiddenFilesAction::NoShow;
}

// Writes the three values for showing (tag 1) or hiding (tag 2); the failure text or empty.
QString writeHiddenValues(SettingsStore &store, int tag)
{
    using namespace settings;
    // The chain stops at the first failed write: values written before it stay, and lastError()
    // still describes that failure.
    if (writeSetting(store, Hidden, tag) && writeSetting(store, HideFileExt, 0)
        && writeSetting(store, ShowSuperHidden, tag == 1 ? 1 : 0))
        return {};
    return QStringLiteral("SettingsError: ") + store.lastError();
}

} // namespace

HiddenFilesMenu ReadShowHiddenFilesState(const SettingsStore &store)
{
    HiddenFilesMenu menu;
    const auto hidden = readSetting(store, settings::Hidden);
    const auto superHidden = readSetting(store, settings::ShowSuperHidden);
    // With nothing stored the defaults 2 and 0 are read, so the menu is visible with NoShow
    // checked.
    menu.visible = hidden && superHidden;
    menu.checked = hidden == 1 && superHidden == 1 ? HiddenFilesAction::Show : HiddenFilesAction::NoShow;
    return menu;
}

QString OfferShowHiddenFiles(SettingsStore &store, const UiTexts &texts, const AskYesNo &ask, HiddenFilesMenu &menu)
{
    const auto hidden = readSetting(store, settings::Hidden);
    if (!hidden)
        return {};
    QString failure;
    // A stored number other than 2 raises no question, and an empty callback counts as No.
    if (*hidden == 2 && ask && ask(texts.text(TxtShowHiddenFiles) + QLatin1Char('?')))
        failure = writeHiddenValues(store, 1);
    checkFromHidden(store, menu);
    return failure;
}

QString SetShowHiddenFiles(SettingsStore &store, int tag, HiddenFilesMenu &menu)
{
    if ((tag != 1 && tag != 2) || int(menu.checked) == tag)
        return {};
    const QString failure = writeHiddenValues(store, tag);
    checkFromHidden(store, menu);
    return failure;
}

bool fileDialogsShowHidden(const SettingsStore &store)
{
    return readSetting(store, settings::Hidden) == 1;
}

} // namespace glintra
