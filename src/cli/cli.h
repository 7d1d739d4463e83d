#pragma once
// glintra3-cli: the viewer's commands without a window.

#include "model/viewer_state.h"

#include <QHash>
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
// Each line with its control characters escaped (escapedText), so that a name read from a
// file never breaks or forges a line of output.
void printEscapedLines(const QStringList &lines);
int usageError(const QString &message);

// One line on standard error for every logged failure whose file offset is known.
void reportFailureOffsets(const ViewerState &state);

// Opens path into state; false (after one line on standard error) when it was not recognised.
bool openForCli(ViewerState &state, const QString &path, QString *kindName);

int runList(const QStringList &args);
int runDetails(const QStringList &args);

// The subcommands, each with its usage line.
struct Subcommand {
    const char *name;
    const char *usage;
    int (*run)(const QStringList &args);
};
inline constexpr Subcommand kSubcommands[] = {
    {"list", "glintra3-cli list FILE [--csv | --json] [--decode]", runList},
    {"details", "glintra3-cli details FILE [--row N] [--json]", runDetails},
};
// "usage: " and the subcommand's usage line.
QString usageOf(const char *name);

} // namespace glintra::cli
