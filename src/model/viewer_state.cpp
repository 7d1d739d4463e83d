/*
 * Builds the state parts in dependency order: texts first, then the progress display and the
 * captions that read them. Without a display handed in, a plain Progress over the session's own
 * texts is made.
 */
#include "model/viewer_state.h"

namespace glintra {

SessionState::SessionState() : SessionState(nullptr) {}

SessionState::SessionState(std::unique_ptr<Progress> progressDisplay)
    : progress(progressDisplay ? std::move(progressDisplay) : std::make_unique<Progress>(texts))
{
    // Reads host when an error is logged, so a host set after construction gets the call.
    errors.onLogged = [this] { host->refreshCommandState(); };
}

SessionState::~SessionState() = default;

DocumentState::DocumentState() = default;
DocumentState::~DocumentState() = default;

WindowPanels::WindowPanels(const UiTexts &texts)
    : columnCaptions{texts.text(TxtNumber), texts.text(TxtOriginalName), texts.text(TxtModified), texts.text(TxtOriginalPath)},
      documentTabCaption(texts.text(TxtFile)), previewTabCaption(texts.text(TxtImageView))
{
}

ViewerState::ViewerState() : ViewerState(nullptr) {}

ViewerState::ViewerState(std::unique_ptr<Progress> progressDisplay)
    : SessionState(std::move(progressDisplay)), WindowPanels(texts)
{
}

ViewerState::~ViewerState() = default;

} // namespace glintra
