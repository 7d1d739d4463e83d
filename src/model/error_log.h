#pragma once
// The error log: entries of two or three lines, separated by a line of stars.

#include "core/failure.h"

#include <QStringList>

#include <functional>

namespace glintra {

class UiTexts;

class ErrorLog {
public:
    explicit ErrorLog(const UiTexts &texts) : texts_(texts) {}

    void logError(int code, const QString &subject, const QString &detail);
    // The same entry for a failure; where its offset is known a last line names the structure
    // and the offset, so the examiner can look at the bytes.
    void logFailure(const Failure &failure, const QString &subject);
    const QStringList &lines() const { return lines_; }
    bool isEmpty() const { return lines_.isEmpty(); }
    void clear() { lines_.clear(); codes_.clear(); failures_.clear(); }
    // Each line replaced by rewrite(line): a language switch translates the headings.
    template <typename F>
    void rewriteLines(F rewrite)
    {
        for (QString &line : lines_)
            line = rewrite(line);
    }
    // The codes of the entries, in order: not shown, but they tell tests and the CLI which step failed.
    const QList<int> &codes() const { return codes_; }
    // Each entry as a failure with its subject, in order; structure and offset where known.
    struct Entry {
        Failure failure;
        QString subject;
    };
    const QList<Entry> &entries() const { return failures_; }

    // Run after every entry (the window refreshes its command state).
    std::function<void()> onLogged;

private:
    const UiTexts &texts_;
    QStringList lines_;
    QList<int> codes_;
    QList<Entry> failures_;
};

// "ClassName: message" for a caught exception.
QString exceptionText(const std::exception &e);
// The system's message for the last error (errno here), on one line.
QString systemErrorText(int errorNumber);

} // namespace glintra
