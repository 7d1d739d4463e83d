/*
 * Collects error entries as display lines, and beside them the same entries as codes and as
 * Failure records. logFailure builds on logError and adds an offset line where the offset is
 * known. Both end by running onLogged, if set, so a listener sees a finished entry. Two helpers
 * turn exceptions and errno values into text.
 */
#include "model/error_log.h"

#include "i18n/ui_texts.h"

#include <utility>

#include <cstring>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace glintra {

void ErrorLog::logError(int code, const QString &subject, const QString &detail)
{
    // The stars go before an entry, not after it, so the log never ends in a separator.
    if (!lines_.isEmpty())
        lines_ << QStringLiteral("* * * * * *");
    lines_ << texts_.text(TxtFatalError) + QLatin1Char('!');
    lines_ << subject;
    if (!detail.isEmpty())
        lines_ << texts_.text(TxtDetails) + QStringLiteral(": ") + detail;
    // codes_ and failures_ grow together, so the same index means the same entry in both.
    codes_ << code;
    failures_ << Entry{failureOf(code, detail), subject};
    if (onLogged)
        onLogged();
}

void ErrorLog::logFailure(const Failure &failure, const QString &subject)
{
    if (failure.code == code::Silent)
        return;
    if (failure.offset < 0) {
        logError(failure.code, subject, failure.detail);
        return;
    }
    // The entry's lines stay as they always were; the offset line follows them.
    const auto hook = std::exchange(onLogged, nullptr);
    // The hook is taken out during this call, or it would run once before the offset line exists
    // and again at the end.
    logError(failure.code, subject, failure.detail);
    onLogged = hook;
    // logError stored a Failure made from code and detail alone; the full one replaces it to keep
    // offset, structure and file.
    failures_.back().failure = failure;
    QString where = failure.structure.isEmpty() ? QString() : QStringLiteral(": ") + failure.structure;
    if (!failure.file.isEmpty())
        where += QStringLiteral(" in ") + failure.file;
    const QString hex = QString::number(failure.offset, 16).toUpper();
    // An offset of 28 reads "28 (0x1C)". The names in where are appended after arg() has run, so a
    // percent sign in them is left alone.
    lines_ << texts_.text(TxtOffset) + QStringLiteral(" %1 (0x%2)").arg(failure.offset).arg(hex) + where;
    if (onLogged)
        onLogged();
}

QString exceptionText(const std::exception &e)
{
    const char *mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. On failure the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    return name + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
}

QString systemErrorText(int errorNumber)
{
    if (errorNumber == 0)
        return {};
    QString text = QString::fromLocal8Bit(std::strerror(errorNumber)).left(255);
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace glintra
