#pragma once
// The uninstaller's one window: the question, Yes and No; then the progress; then
// "Operation complete!" and OK (for a package's programs, a line saying they are the package
// manager's to remove).

#include "uninstall/removal.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace uninstall {

class UninstallWindow : public QDialog {
    Q_OBJECT
public:
    explicit UninstallWindow(Places places, QWidget *parent = nullptr);

    // Every text the label shows, as it shows it; the tests' way of watching the window.
    std::function<void(const QString &)> onLabel;

    void onYes();
    QPushButton *yesButton() const { return yesButton_; }
    QPushButton *noButton() const { return noButton_; }
    QPushButton *okButton() const { return okButton_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setLabel(const QString &text);
    void setProgress(int percent);
    void finish();

    Places places_;
    bool packaged_ = false;
    QLabel *messageLabel_ = nullptr;
    QLabel *questionIcon_ = nullptr;
    QPushButton *yesButton_ = nullptr, *noButton_ = nullptr, *okButton_ = nullptr;
    QProgressBar *progressBar_ = nullptr;
};

} // namespace uninstall
