#include "app/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace glintra {

MessageAnswer DialogHost::message(QWidget *parent, const QString &title, const QString &text, MessageIcon icon,
                                  MessageButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    static const QMessageBox::Icon icons[] = {QMessageBox::Critical, QMessageBox::Warning, QMessageBox::Information,
                                              QMessageBox::Question};
    box.setIcon(icons[int(icon)]);
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: return MessageAnswer::Ok;
    }
}

QString DialogHost::openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &fileName,
                                 const QStringList &filters, bool showHidden)
{
    QFileDialog dialog(parent, caption, folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(0));
    // Qt's own dialog, so that the hidden-files option decides what it lists.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QDir::Filters f = dialog.filter();
    dialog.setFilter(showHidden ? (f | QDir::Hidden | QDir::System) : (f & ~QDir::Hidden));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace glintra
