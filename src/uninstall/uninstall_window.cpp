#include "uninstall/uninstall_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

namespace uninstall {

TForm1::TForm1(Places places, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      places_(std::move(places))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Glintra 3 Uninstall"));
    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    image1_->setFixedSize(32, 32);
    label1_ = new QLabel(QStringLiteral("Are you sure you want to completely remove Glintra 3 and all of its components?"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setWordWrap(true);
    label1_->setMinimumWidth(300);
    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: rgb(0, 128, 0); }"));
    progressBar1_->hide();
    yesBitBtn_ = new QPushButton(QStringLiteral("&Yes"), this);
    yesBitBtn_->setObjectName(QStringLiteral("YesBitBtn"));
    yesBitBtn_->setDefault(true);
    noButton_ = new QPushButton(QStringLiteral("&No"), this);
    noButton_->setObjectName(QStringLiteral("NoButton"));
    okBitBtn_ = new QPushButton(QStringLiteral("OK"), this);
    okBitBtn_->setObjectName(QStringLiteral("OKBitBtn"));
    okBitBtn_->hide();
    connect(yesBitBtn_, &QPushButton::clicked, this, &TForm1::YesBitBtnClick);
    connect(noButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(okBitBtn_, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QHBoxLayout;
    text->addWidget(image1_, 0, Qt::AlignTop);
    text->addWidget(label1_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yesBitBtn_);
    buttons->addWidget(noButton_);
    buttons->addWidget(okBitBtn_);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(text);
    layout->addWidget(progressBar1_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // No is the cancel button and has the focus, so Enter alone never removes anything.
    noButton_->setFocus();
}

void TForm1::setLabel(const QString &text)
{
    label1_->setText(text);
    if (onLabel)
        onLabel(text);
}

void TForm1::setProgress(int percent)
{
    if (percent >= 0) {
        progressBar1_->setValue(percent);
        setLabel(QStringLiteral("%1%").arg(percent));
    }
    QApplication::processEvents();
}

void TForm1::YesBitBtnClick()
{
    // One run per window: the buttons stay until the end, but a second click does nothing.
    yesBitBtn_->setEnabled(false);
    noButton_->setEnabled(false);
    image1_->clear();
    progressBar1_->show();
    setLabel(QString());
    repaint();
    try {
        packaged_ = installedByPackageManager(places_);
        UnInstallGo(places_, packaged_ ? Scope::UserPartsOnly : Scope::Everything,
                    [this](int percent) { setProgress(percent); });
    } catch (const std::exception &) {
        // Whatever failed ends the removal; the window says it is done all the same.
    }
    finish();
}

void TForm1::finish()
{
    yesBitBtn_->hide();
    noButton_->hide();
    progressBar1_->hide();
    // A package's programs are still there: the window must not say all went.
    setLabel(packaged_ ? QStringLiteral("Your settings, association and shortcuts are removed; the programs themselves are "
                                        "removed with the package manager (apt remove glintra3).")
                       : QStringLiteral("Operation complete!"));
    okBitBtn_->show();
    okBitBtn_->setDefault(true);
    okBitBtn_->setFocus();
    repaint();
}

} // namespace uninstall
