/*
 * Gives the document record its defaulted constructor and destructor out of line.
 */
#include "model/item_records.h"

#include "formats/ole/compound_file.h"

namespace glintra {

TthmbFileInfo::TthmbFileInfo() = default;
TthmbFileInfo::~TthmbFileInfo() = default;

} // namespace glintra
