#include "model/viewer_state.h"

namespace glintra {

ViewerState::ViewerState() : ViewerState(nullptr) {}

ViewerState::ViewerState(std::unique_ptr<Progress> progressDisplay)
    : progress(progressDisplay ? std::move(progressDisplay) : std::make_unique<Progress>(texts))
{
    columnCaptions = {ui(TxtNumber), ui(TxtOriginalName), ui(TxtModified), ui(TxtOriginalPath)};
    documentTabCaption = ui(TxtFile);
    previewTabCaption = ui(TxtImageView);
    errors.onLogged = [this] { host->refreshCommandState(); };
}

ViewerState::~ViewerState() = default;

} // namespace glintra
