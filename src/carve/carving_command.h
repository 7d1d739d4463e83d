#pragma once
// The "Brute Force Attack" command once its file is chosen: the scan, and how its result is
// presented (the file details, "Sorry!" or the error report, the status text, the first row
// and the page strip).

#include "carve/carving_scanner.h"

namespace glintra {

class UiTexts;

// The "Brute Force Attack" command after its file dialog. The window detaches its selection
// handler around the call and shows the first row after it. The result is the scan's, except
// that a scan stopped through options.stop keeps its rows as a carved list and is true when
// it found any.
bool CarveDocument(ViewerState &state, const QString &path, const CarveOptions &options = {},
                   CarveOutcome *outcome = nullptr);

// The file-details tree of a carved file: its name, its folder and its size. Failures are
// ignored (a size that cannot be read is left out).
void ShowCarvedFileDetails(DocumentState &document, const UiTexts &texts, const QString &path);

} // namespace glintra
