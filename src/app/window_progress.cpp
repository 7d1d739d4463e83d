/*
 * Limits event processing by a clock restarted after the events have run; user input stays queued
 * during a pump.
 */
#include "app/window_progress.h"

#include <QCoreApplication>

namespace glintra {

void WindowProgress::pump()
{
    if (clock_.elapsed() < 20)
        return;
    if (beforeEvents_)
        beforeEvents_();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    clock_.restart();
}

void WindowProgress::changed()
{
    if (onChanged_)
        onChanged_();
}

} // namespace glintra
