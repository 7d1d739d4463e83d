#pragma once
// The "show hidden files" option of the File menu. Explorer's values are kept in our settings
// store and decide whether our own file dialogs list hidden files; there are no other windows
// to tell about a change.

#include "shell/settings_store.h"

#include <QString>

#include <functional>

namespace glintra {

class UiTexts;

// The two menu actions; their tags are these numbers.
enum class HiddenFilesAction { Show = 1, NoShow = 2 }; // ActionShowHiddenFiles, ActionNoShowHiddenFiles

struct HiddenFilesMenu {
    bool visible = true; // false for the rest of the run when the values could not be read at start
    HiddenFilesAction checked = HiddenFilesAction::NoShow;
};

// Asks a question with Yes and No; true for Yes.
using AskYesNo = std::function<bool(const QString &question)>;

// At start: Show checked when "Hidden" and "ShowSuperHidden" are both 1. A value of the wrong
// type hides both actions.
HiddenFilesMenu ReadShowHiddenFilesState(const SettingsStore &store);

// Before a file dialog: while hidden files are not shown, asks "<UI text 108>?"; Yes shows them.
// Then the check mark follows "Hidden". Returns the text for an error box, empty when all went well.
QString OfferShowHiddenFiles(SettingsStore &store, const UiTexts &texts, const AskYesNo &ask, HiddenFilesMenu &menu);

// The handler of both actions (tag 1 show, 2 hide); choosing the checked one does nothing.
// Returns the text for an error box, empty when all went well.
QString SetShowHiddenFiles(SettingsStore &store, int tag, HiddenFilesMenu &menu);

// Whether our file dialogs list hidden files.
bool fileDialogsShowHidden(const SettingsStore &store);

} // namespace glintra
