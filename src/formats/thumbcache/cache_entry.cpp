#include "formats/thumbcache/cache_entry.h"

#include <algorithm>

namespace glintra {

QString cacheEntryName(Bytes nameBytes)
{
    QString name(qsizetype(nameBytes.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        name[i] = QChar(ushort(std::to_integer<int>(nameBytes[size_t(2 * i)]) | (std::to_integer<int>(nameBytes[size_t(2 * i + 1)]) << 8)));
    return name;
}

} // namespace glintra
