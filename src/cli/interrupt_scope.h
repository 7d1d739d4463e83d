#pragma once
// Ctrl+C for the long commands (carve, search): the first sets a flag the work reads after
// each block or folder, so what was found so far is still printed; a second ends the program
// at once.

#include <atomic>

namespace glintra::cli {

class InterruptScope {
public:
    // alsoOnInterrupt, if given, runs in the signal handler after the flag is set: it may only
    // store to atomics.
    explicit InterruptScope(void (*alsoOnInterrupt)() = nullptr);
    ~InterruptScope();
    InterruptScope(const InterruptScope &) = delete;
    InterruptScope &operator=(const InterruptScope &) = delete;
};

// Set by Ctrl+C while an InterruptScope stands; cleared when one is made.
const std::atomic<bool> &interruptFlag();
inline bool interruptRequested()
{
    return interruptFlag().load();
}

} // namespace glintra::cli
