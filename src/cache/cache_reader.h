#pragma once
// Lists a thumbnail-cache database: its header summary, then one row per entry with an image.

#include "cache_layout.h"

#include "../docs/le_fields.h"

#include <QString>

namespace glintra {

struct ViewerState;
class FileReader;
class DetailsTree;
class UiTexts;

// The "File Header" root with the signature and the five values after it.
void ShowCacheFileHeader(DetailsTree &tree, const UiTexts &texts, Bytes header24);

// One walk for every generation; returns the number of listed entries.
int readCacheDatabase(ViewerState &state, const FileReader &file, const CacheLayout &layout);
inline int ReadVistaCache(ViewerState &s, const FileReader &f) { return readCacheDatabase(s, f, cacheLayout(CacheGeneration::Vista)); }
inline int ReadWin7Cache(ViewerState &s, const FileReader &f) { return readCacheDatabase(s, f, cacheLayout(CacheGeneration::Win7)); }
inline int ReadWin8Cache(ViewerState &s, const FileReader &f) { return readCacheDatabase(s, f, cacheLayout(CacheGeneration::Win8)); }

// A cache entry name: UTF-16LE bytes, cut at an odd byte.
QString cacheEntryName(Bytes nameBytes);
// "CMMM" in any ASCII letter case.
bool isCacheSignature(Bytes four);

} // namespace glintra
