#pragma once
// Message boxes and file dialogs go through one object, so tests can answer them.

#include "model/view_host.h"

#include <QList>
#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

namespace glintra {

// One entry of a file dialog's type list: the text the user reads, and the patterns it
// stands for ("All files (*.*)" lists every file, with or without a dot).
struct FileFilter {
    QString text;
    QStringList patterns;
};

// The buttons of a message box, and which of them Enter and Escape press.
void setMessageButtons(QMessageBox &box, MessageButtons buttons);

class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual MessageAnswer message(QWidget *parent, const QString &title, const QString &text, MessageIcon icon,
                                  MessageButtons buttons);
    // An empty result means the user cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &fileName,
                                 const QList<FileFilter> &filters, bool showHidden);
    // A folder, chosen in a dialog that can also make a new one; empty when cancelled.
    virtual QString existingFolder(QWidget *parent, const QString &caption, const QString &folder);
    // Shows the About box modally.
    virtual void about(QWidget *parent, const QString &webAddress, const QString &versionText, const QString &title);
    // Opens an address in the user's browser.
    virtual void openAddress(const QString &address);
    // A folder; the user may type one that does not exist yet. Empty: cancelled.
    virtual QString folderName(QWidget *parent, const QString &caption, const QString &folder);
    // Hands a file or folder to the desktop's default program; false when none took it.
    virtual bool openPath(const QString &path);
    // Our own Open With dialog: the programs that declare the file's type, or one the user
    // browses for (the button browseText).
    virtual void openWith(QWidget *parent, const QString &path, const QString &title, const QString &browseText);
};

} // namespace glintra
