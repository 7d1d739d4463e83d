#pragma once
// Names an image by its first bytes, as the cache readers and the export do.

#include "core/le_fields.h"

#include <QString>

namespace glintra {

// ".png", ".gif", ".jpg", ".tif" or ".bmp" from (up to) the first 12 bytes.
QString SniffImageType(Bytes first12);

} // namespace glintra
