#pragma once
// Choosing a program for a file: the applications whose desktop entries declare the file's
// type, or any program the user browses for. Started with the file as its one argument.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QListWidget;

namespace glintra {

struct DesktopProgram {
    QString name;
    QStringList command; // the program and its arguments, the file's place marked by an empty entry
};

// The programs whose desktop entries (in the folders given) list mimeType, sorted by name.
std::vector<DesktopProgram> programsForType(const QString &mimeType, const QStringList &folders);
// Exec= of a desktop entry split into words, field codes (%f, %U, ...) replaced by the file.
QStringList commandFor(const DesktopProgram &program, const QString &file);

class OpenWithDialog : public QDialog {
    Q_OBJECT
public:
    OpenWithDialog(const QString &file, const QString &title, const QString &browseText, QWidget *parent = nullptr);

private:
    void startChosen();
    void browse();

    QString file_;
    std::vector<DesktopProgram> programs_;
    QListWidget *list_ = nullptr;
};

} // namespace glintra
