/*
 * Finds the programs that declare a file's type and starts the chosen one with that file. The
 * dialog's constructor works out the type, programsForType reads the desktop entries through
 * readEntry, and the names fill a list in the order of programs_, so a list row is an index into
 * programs_. startChosen turns that entry into a command through commandFor; browse bypasses the
 * entries and runs a picked executable. Both start the program detached and then close the dialog.
 */
#include "app/open_with_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace glintra {

namespace {

// Desktop entries hold a few key=value lines under [Desktop Entry]; only these three matter.
struct EntryFields {
    QString name, exec, mimeTypes;
    bool hidden = false;
};

// A file that cannot be opened gives empty fields, and programsForType skips an entry without
// exec.
EntryFields readEntry(const QString &path)
{
    EntryFields out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    bool inMain = false;
    // Entries are small; a hostile one is read no further than this.
    const QByteArray content = file.read(256 * 1024);
    for (const QByteArray &raw : content.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as desktop actions, have their own Name and Exec lines, which
            // would overwrite the main ones if they were read.
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        // The cut is at the first '=', so Exec=app --mode=x keeps app --mode=x as its value. A
        // translated key such as Name[de] equals none of the keys below and is passed over.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name"))
            out.name = value;
        else if (key == QLatin1String("Exec"))
            out.exec = value;
        else if (key == QLatin1String("MimeType"))
            out.mimeTypes = value;
        else if ((key == QLatin1String("NoDisplay") || key == QLatin1String("Hidden")) && value == QLatin1String("true"))
            out.hidden = true;
    }
    return out;
}

} // namespace

std::vector<DesktopProgram> programsForType(const QString &mimeType, const QStringList &folders)
{
    std::vector<DesktopProgram> out;
    for (const QString &folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const EntryFields entry = readEntry(it.next());
            if (entry.hidden || entry.exec.isEmpty() || !entry.mimeTypes.split(QLatin1Char(';')).contains(mimeType))
                continue;
            // The first entry of a name wins, so the order of folders decides which of two
            // programs with one name is offered.
            const bool known = std::any_of(out.begin(), out.end(), [&](const DesktopProgram &p) { return p.name == entry.name; });
            if (!known)
                out.push_back({entry.name, QProcess::splitCommand(entry.exec)});
        }
    }
    std::sort(out.begin(), out.end(), [](const DesktopProgram &a, const DesktopProgram &b) { return a.name < b.name; });
    return out;
}

// For /tmp/a.png, viewer -n %f %i becomes viewer -n /tmp/a.png: the file replaces its code and any
// other two-character code is dropped. A plain viewer gets the file appended, so the result always
// holds at least the file, as takeFirst in startChosen needs.
QStringList commandFor(const DesktopProgram &program, const QString &file)
{
    QStringList out;
    bool placed = false;
    for (const QString &word : program.command) {
        static const QStringList fileCodes = {QStringLiteral("%f"), QStringLiteral("%F"), QStringLiteral("%u"), QStringLiteral("%U")};
        if (fileCodes.contains(word)) {
            out << file;
            placed = true;
        } else if (!(word.size() == 2 && word.startsWith(QLatin1Char('%')))) {
            out << word;
        }
    }
    if (!placed)
        out << file;
    return out;
}

OpenWithDialog::OpenWithDialog(const QString &file, const QString &title, const QString &browseText, QWidget *parent)
    : QDialog(parent), file_(file)
{
    setObjectName(QStringLiteral("OpenWithDialog"));
    setWindowTitle(title);
    const QString type = QMimeDatabase().mimeTypeForFile(file).name();
    programs_ = programsForType(type, QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("programList"));
    for (const DesktopProgram &p : programs_)
        list_->addItem(p.name);
    list_->setCurrentRow(0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    QPushButton *other = buttons->addButton(browseText, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &OpenWithDialog::startChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(other, &QPushButton::clicked, this, &OpenWithDialog::browse);
    connect(list_, &QListWidget::itemActivated, this, &OpenWithDialog::startChosen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

void OpenWithDialog::startChosen()
{
    const int row = list_->currentRow();
    // With no programs the current row stays -1, and the dialog remains open for browsing or
    // cancelling.
    if (row < 0 || size_t(row) >= programs_.size())
        return;
    QStringList command = commandFor(programs_[size_t(row)], file_);
    const QString program = command.takeFirst();
    QProcess::startDetached(program, command);
    accept();
}

void OpenWithDialog::browse()
{
    const QString program = QFileDialog::getOpenFileName(this, windowTitle(), QStringLiteral("/usr/bin"));
    if (program.isEmpty())
        return;
    // The path goes as one list element, so spaces in it do not split it.
    QProcess::startDetached(program, {file_});
    accept();
}

} // namespace glintra
