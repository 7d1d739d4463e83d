/*
 * Turns SIGINT into an atomic flag for as long as a scope object lives: the constructor clears the
 * flag and installs the handler, and the destructor puts the previous action back.
 */
#include "cli/interrupt_scope.h"

#include <csignal>

namespace glintra::cli {

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
std::atomic<void (*)()> alsoOnInterrupt{nullptr};
struct sigaction previous {};

extern "C" void onInterrupt(int)
{
    interrupted.store(true);
    if (void (*also)() = alsoOnInterrupt.load())
        also();
}

} // namespace

InterruptScope::InterruptScope(void (*also)())
{
    interrupted.store(false);
    alsoOnInterrupt.store(also);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previous);
}

InterruptScope::~InterruptScope()
{
    ::sigaction(SIGINT, &previous, nullptr);
    // Cleared only after the old action is back, so a late SIGINT still finds its function.
    alsoOnInterrupt.store(nullptr);
}

const std::atomic<bool> &interruptFlag()
{
    return interrupted;
}

} // namespace glintra::cli
