#pragma once
// The picture shown for a cache entry that keeps no image data.

#include <QByteArray>

namespace glintra {

// JPEG bytes of a 189 x 122 light grey card that reads NO IMAGE in black capitals. Drawn
// from a built-in pixel font, so that no font (and no GUI application) is needed.
const QByteArray &noImagePlaceholder();

} // namespace glintra
