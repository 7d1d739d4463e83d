#include "core/hand_over_queue.h"

namespace glintra::hand_over_detail {

void pauseAwhile()
{
    // The processor's pause hint where there is one (not in a portable build); elsewhere the
    // loop around this call spins on the clock alone.
    for (int i = 0; i < 64; ++i) {
#if defined(__x86_64__) && !defined(GLINTRA_PORTABLE)
        __builtin_ia32_pause();
#endif
    }
}

} // namespace glintra::hand_over_detail
