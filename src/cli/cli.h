#pragma once
// glintra3-cli: the viewer's commands without a window.

#include "model/viewer_state.h"

#include <QJsonObject>
#include <QStringList>

#include <cstdio>

namespace glintra::cli {

enum ExitCode : int { ExitOk = 0, ExitNotRecognised = 1, ExitUsage = 2 };

// Message boxes become one line on standard error.
class CliHost : public ViewHost {
public:
    MessageAnswer messageBox(const QString &text, MessageIcon icon, MessageButtons buttons) override;
};

struct Args {
    QStringList positional;
    QStringList flags;                // "--csv", "--json", "--decode"
    QHash<QString, QString> options;  // "--row" -> "3"
    bool has(const QString &flag) const { return flags.contains(flag); }
};

// Splits argv into positional arguments, flags and options that take a value.
bool parseArgs(const QStringList &argv, const QStringList &knownFlags, const QStringList &valueOptions, Args &out,
               QString &error);

void printLine(const QString &text, FILE *to = stdout);
int usageError(const QString &message);

// Opens path into state; false (after one line on standard error) when it was not recognised.
bool openForCli(ViewerState &state, const QString &path, QString *kindName);

// The record's fields under their own names, for CSV and JSON.
QJsonObject recordFields(const TAList &record);

int runList(const QStringList &args);
int runDetails(const QStringList &args);

} // namespace glintra::cli
