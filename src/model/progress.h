#pragma once
// The progress display that long readers drive, and the hook through which a long loop
// lets the window process its events.

#include <QString>

namespace glintra {

class UiTexts;

class Progress {
public:
    explicit Progress(const UiTexts &texts) : texts_(texts) {}
    virtual ~Progress() = default;

    void begin(int minimum, int maximum);
    void set(int position);
    void end();

    // Called by long loops after each item; a window processes pending events here.
    virtual void pump() {}

    bool active() const { return active_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int position() const { return position_; }
    // Caption of the file-details header panel, and the application title: the product name
    // (UI text 0) from the start, the percentage while one is shown, the product name again
    // after the end.
    const QString &headerCaption() const { return headerCaption_; }
    QString applicationTitle() const;
    // A percentage has been set since the display began: only then does the title show it.
    bool showsPercentage() const { return active_ && !applicationTitle_.isEmpty(); }
    // The window's normal caption, restored when progress ends.
    QString windowCaption;
    const QString &currentWindowCaption() const { return currentWindowCaption_; }

protected:
    // Told after every visible change.
    virtual void changed() {}

private:
    const UiTexts &texts_;
    bool active_ = false;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    QString headerCaption_;
    QString applicationTitle_;
    QString currentWindowCaption_;
};

// A duration as a clock shows it: "0:07", "12:30", "1:02:03" (the window and the CLI alike).
QString durationText(qint64 seconds);
// The time left at the rate so far, as m:ss or h:mm:ss; "?" while no rate is known.
QString remainingTimeText(qint64 done, qint64 total, qint64 elapsedMs);

// Per-item advance of a reader's percentage: stride = count / 100, truncated.
class ProgressStride {
public:
    ProgressStride(Progress &progress, qint64 itemCount) : progress_(progress), stride_(itemCount / 100) {}
    void step();

private:
    Progress &progress_;
    qint64 stride_;
    qint64 counter_ = 0;
    int percent_ = 0;
};

} // namespace glintra
