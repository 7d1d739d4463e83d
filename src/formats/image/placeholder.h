#pragma once
// The pictures shown in place of an image a cache does not keep.

#include <QByteArray>
#include <QImage>

namespace glintra {

// JPEG bytes of a 189 x 122 light grey card that reads NO IMAGE in black capitals: what a
// Windows 8 cache entry without data shows. Drawn from a built-in pixel font, so that no font
// (and no GUI application) is needed.
const QByteArray &noImagePlaceholder();

// The same card reading NO IMAGE over DATA, as a picture: an index row whose cache entries keep
// no image data, or that no cache beside the index holds.
const QImage &noImageDataPicture();

} // namespace glintra
