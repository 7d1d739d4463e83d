#include "item_records.h"

#include "../docs/compound_file.h"

namespace glintra {

TthmbFileInfo::TthmbFileInfo() = default;
TthmbFileInfo::~TthmbFileInfo() = default;

} // namespace glintra
