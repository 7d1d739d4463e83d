#pragma once
// The uninstaller's one window: the question, Yes and No; then the progress; then
// "Operation complete!" and OK (for a package's programs, a line saying they are the package
// manager's to remove). Named as the dialog's layout names its controls.

#include "uninstall/removal.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace uninstall {

class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(Places places, QWidget *parent = nullptr);

    // Every text the label shows, as it shows it; the tests' way of watching the window.
    std::function<void(const QString &)> onLabel;

    void YesBitBtnClick();
    QPushButton *yesButton() const { return yesBitBtn_; }
    QPushButton *noButton() const { return noButton_; }
    QPushButton *okButton() const { return okBitBtn_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setLabel(const QString &text);
    void setProgress(int percent);
    void finish();

    Places places_;
    bool packaged_ = false;
    QLabel *label1_ = nullptr;
    QLabel *image1_ = nullptr;
    QPushButton *yesBitBtn_ = nullptr, *noButton_ = nullptr, *okBitBtn_ = nullptr;
    QProgressBar *progressBar1_ = nullptr;
};

} // namespace uninstall
