#pragma once
// CRC-64 with the reflected polynomial 0x92C64265D32139A4 and no final XOR: the checksums
// Windows stores in every cache entry. A table version runs on every processor; on x86-64 a
// carry-less-multiplication fold (crc64_x86.cpp) takes over where the processor has it, unless
// the build is portable (GLINTRA_PORTABLE), which builds no intrinsics at all.

#include "core/le_fields.h"

#include <cstddef>

namespace glintra {

inline constexpr quint64 kCrc64Polynomial = 0x92C64265D32139A4ULL;

// The CRC of bytes continued from crc, the quickest way the processor allows.
quint64 crc64(Bytes bytes, quint64 crc);

// The CRC chained over the 4-byte words at 0, stride, 2·stride, ... of bytes while 4 remain,
// continued from crc: one call a run of samples, not one a sample.
quint64 crc64Strided(Bytes bytes, size_t stride, quint64 crc);

// The ways crc64 chooses from: lookup tables alone (any processor) and folding 16 bytes at a
// time with carry-less multiplication. Tests and benchmarks hold each to the same results.
// (A fold of 64 bytes at a time with the 64-byte registers some processors have was measured
// and not kept: on a cache of real size it spared well under a millisecond.)
enum class Crc64Method { Tables, Fold16 };
// False for a fold the processor lacks or the build left out.
bool crc64MethodAvailable(Crc64Method method);
// The CRC by that method; by the tables where it is not available.
quint64 crc64Using(Crc64Method method, Bytes bytes, quint64 crc);
// The widest way crc64 may choose from now on (all it can, at first): for benchmarks that
// weigh a way against the one below it on the whole of a task.
void setCrc64Widest(Crc64Method widest);

} // namespace glintra
