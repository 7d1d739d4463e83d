#pragma once
// Between crc64.cpp and the processor-specific folds (crc64_x86.cpp); not for other callers.

#include <QtGlobal>

#include <cstddef>

namespace glintra::crc64_detail {

// The table CRC, which a fold finishes its tail with.
quint64 tables(const std::byte *data, size_t size, quint64 crc);

// The folds need their first blocks whole: 16 bytes for the narrow one, 256 for the wide one.
inline constexpr size_t kFold16Minimum = 16;
inline constexpr size_t kFold64Minimum = 256;
bool haveFold16();
bool haveFold64();
quint64 fold16(const std::byte *data, size_t size, quint64 crc);
quint64 fold64(const std::byte *data, size_t size, quint64 crc);

} // namespace glintra::crc64_detail
