#include "app/dialogs.h"

#include "app/about_box.h"
#include "app/open_with_dialog.h"
#include "core/path_bytes.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <QMessageBox>

namespace glintra {

void setMessageButtons(QMessageBox &box, MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
}

MessageAnswer DialogHost::message(QWidget *parent, const QString &title, const QString &text, MessageIcon icon,
                                  MessageButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    static const QMessageBox::Icon icons[] = {QMessageBox::Critical, QMessageBox::Warning, QMessageBox::Information,
                                              QMessageBox::Question};
    box.setIcon(icons[int(icon)]);
    setMessageButtons(box, buttons);
    switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: return MessageAnswer::Ok;
    }
}

namespace {

// The dialog's answer by the bytes of the names on disk (Qt's dialogs show a byte that is no
// UTF-8 as U+FFFD); empty, after saying why, when the name cannot be told from another one.
QString onDisk(QWidget *parent, const QString &chosen)
{
    if (chosen.isEmpty())
        return chosen;
    if (const std::optional<QString> path = pathFromQt(chosen))
        return *path;
    QMessageBox::warning(parent, QString(),
                         QStringLiteral("%1\n\nThis name holds bytes that are no UTF-8 and cannot be told apart from "
                                        "another name beside it; nothing was done. Give the path on the command line.")
                             .arg(chosen));
    return {};
}

} // namespace

QString DialogHost::existingFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    // Qt's own dialog offers "Create New Folder" on every desktop.
    return onDisk(parent, QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::DontUseNativeDialog));
}

QString DialogHost::openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &fileName,
                                 const QList<FileFilter> &filters, bool showHidden)
{
    QFileDialog dialog(parent, caption, folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The patterns ride in a last pair of brackets that the dialog hides, so the list shows
    // the texts as they are; matching ignores case, so *.db finds Thumbs.DB.
    QStringList nameFilters;
    for (const FileFilter &f : filters)
        nameFilters << f.text + QStringLiteral(" (") + f.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(nameFilters);
    dialog.selectNameFilter(nameFilters.value(0));
    // Qt's own dialog, so that the hidden-files option decides what it lists.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QDir::Filters f = dialog.filter();
    dialog.setFilter(showHidden ? (f | QDir::Hidden | QDir::System) : (f & ~QDir::Hidden));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return onDisk(parent, dialog.selectedFiles().constFirst());
}

void DialogHost::about(QWidget *parent, const QString &webAddress, const QString &versionText, const QString &title)
{
    AboutBox box(webAddress, versionText, parent, title);
    box.exec();
}

void DialogHost::openAddress(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address));
}

QString DialogHost::folderName(QWidget *parent, const QString &caption, const QString &folder)
{
    QFileDialog dialog(parent, caption, folder);
    // Directory mode takes a typed name of a folder not made yet; the command offers to make it.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return onDisk(parent, dialog.selectedFiles().constFirst());
}

bool DialogHost::openPath(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DialogHost::openWith(QWidget *parent, const QString &path, const QString &title, const QString &browseText)
{
    OpenWithDialog dialog(path, title, browseText, parent);
    dialog.exec();
}

} // namespace glintra
