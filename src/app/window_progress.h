#pragma once
// The progress display of the window: the bar, the header caption and the window title.
// Its pump lets the window process events at most every 20 ms, so a long read costs a few
// hundred event-loop passes however many entries it reads.

#include "model/progress.h"

#include <QElapsedTimer>
#include <functional>

namespace glintra {

class WindowProgress : public Progress {
public:
    WindowProgress(const UiTexts &texts, std::function<void()> onChanged, std::function<void()> beforeEvents)
        : Progress(texts), onChanged_(std::move(onChanged)), beforeEvents_(std::move(beforeEvents))
    {
        clock_.start();
    }
    void pump() override;

protected:
    void changed() override;

private:
    std::function<void()> onChanged_;
    std::function<void()> beforeEvents_;
    QElapsedTimer clock_;
};

} // namespace glintra
