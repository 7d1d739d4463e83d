#include "model/progress.h"

#include "i18n/ui_texts.h"

#include <algorithm>

namespace glintra {

void Progress::begin(int minimum, int maximum)
{
    active_ = true;
    applicationTitle_.clear();
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = minimum;
    changed();
}

void Progress::set(int position)
{
    position_ = std::min(position, maximum_);
    // One percent sign: a doubled one was only ever the escape of a format string.
    headerCaption_ = QString::number(position_) + QStringLiteral(" %");
    applicationTitle_ = headerCaption_;
    changed();
}

void Progress::end()
{
    active_ = false;
    headerCaption_ = texts_.text(TxtFileDetails);
    currentWindowCaption_ = windowCaption;
    applicationTitle_.clear();
    changed();
}

QString Progress::applicationTitle() const
{
    return showsPercentage() ? applicationTitle_ : texts_.text(TxtProductName);
}

void ProgressStride::step()
{
    if (++counter_ < stride_)
        return;
    counter_ = 0;
    ++percent_;
    if (progress_.position() < percent_)
        progress_.set(percent_);
}

} // namespace glintra
