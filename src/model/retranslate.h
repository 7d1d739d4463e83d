#pragma once
// A language switch while a document is open: the texts already on screen were built from
// the previous language's table, so each label they start with is swapped for the new one
// and the dates are written again in the new locale. Values read from the file stay as read.

#include <QString>

namespace glintra {

class UiTexts;
struct ViewerState;

// text with a leading label of `from` (a UI text followed by ": ", " (", "!", a sort mark or
// nothing) replaced by the same label of `to`; the longest label wins. Otherwise unchanged.
QString retranslatedText(const QString &text, const UiTexts &from, const UiTexts &to);

// Trees, captions, status texts, error lines and the dates of the rows, after state.texts
// changed from `previous`.
void retranslateState(ViewerState &state, const UiTexts &previous);

} // namespace glintra
