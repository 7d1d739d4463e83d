#pragma once
// The About box: a picture drawn here, the web address as a link, OK. Shift and a click on
// the picture show the second picture; the box always opens with the first.

#include <QDialog>
#include <QImage>

class QLabel;

namespace glintra {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const QString &webAddress, const QString &versionText, QWidget *parent = nullptr,
            const QString &title = QStringLiteral("About..."));

    static QImage firstPicture();  // Image1: a page of small pictures under a lens
    static QImage secondPicture(); // Image2: the same page, taken apart into its bytes
    bool showsSecondPicture() const { return second_; }
    void togglePicture();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPicture();
    QLabel *picture_ = nullptr;
    bool second_ = false;
};

} // namespace glintra
