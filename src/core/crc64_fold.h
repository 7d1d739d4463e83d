#pragma once
// Between crc64.cpp and the processor-specific fold (crc64_x86.cpp); not for other callers.

#include <QtGlobal>

#include <cstddef>

namespace glintra::crc64_detail {

// The table CRC, which a fold finishes its tail with.
quint64 tables(const std::byte *data, size_t size, quint64 crc);

// The fold needs its first 16 bytes whole.
inline constexpr size_t kFold16Minimum = 16;
bool haveFold16();
quint64 fold16(const std::byte *data, size_t size, quint64 crc);

} // namespace glintra::crc64_detail
