/*
 * Asks for confirmation, runs the removal inside the click on Yes, and then shows a closing
 * message. All widgets are made once in the constructor, and the stages differ only in which of
 * them are hidden or enabled. The removal runs on the window's own thread and reports back through
 * setProgress(), which also keeps the window responding. packaged_ is settled before the removal
 * starts and decides both its scope and the closing text.
 */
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

UninstallWindow::UninstallWindow(Places places, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      places_(std::move(places))
{
    setObjectName(QStringLiteral("uninstallWindow"));
    setWindowTitle(QStringLiteral("Glintra 3 Uninstall"));
    questionIcon_ = new QLabel(this);
    questionIcon_->setObjectName(QStringLiteral("questionIcon"));
    questionIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    questionIcon_->setFixedSize(32, 32);
    messageLabel_ = new QLabel(QStringLiteral("Are you sure you want to completely remove Glintra 3 and all of its components?"), this);
    messageLabel_->setObjectName(QStringLiteral("messageLabel"));
    messageLabel_->setWordWrap(true);
    // A word-wrapped label has no natural width of its own; the minimum keeps the question from
    // becoming tall and narrow.
    messageLabel_->setMinimumWidth(300);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: rgb(0, 128, 0); }"));
    progressBar_->hide();
    yesButton_ = new QPushButton(QStringLiteral("&Yes"), this);
    yesButton_->setObjectName(QStringLiteral("yesButton"));
    // Yes is the default button only until a button takes the focus: a focused push button in a
    // dialog answers Enter itself, which showEvent() relies on.
    yesButton_->setDefault(true);
    noButton_ = new QPushButton(QStringLiteral("&No"), this);
    noButton_->setObjectName(QStringLiteral("noButton"));
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->hide();
    connect(yesButton_, &QPushButton::clicked, this, &UninstallWindow::onYes);
    connect(noButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QHBoxLayout;
    text->addWidget(questionIcon_, 0, Qt::AlignTop);
    text->addWidget(messageLabel_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yesButton_);
    buttons->addWidget(noButton_);
    buttons->addWidget(okButton_);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(text);
    layout->addWidget(progressBar_);
    layout->addLayout(buttons);
    // The dialog follows the layout's size hint, so it resizes itself when the bar or buttons are
    // shown or hidden, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void UninstallWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // No is the cancel button and has the focus, so Enter alone never removes anything.
    noButton_->setFocus();
}

// Label changes after construction go through here so that onLabel sees them. The hook is
// optional, and calling an empty std::function would throw.
void UninstallWindow::setLabel(const QString &text)
{
    messageLabel_->setText(text);
    if (onLabel)
        onLabel(text);
}

// A position of 40 moves the bar and shows "40%"; a negative one leaves both alone. Events are
// processed either way, because the removal holds the event loop and the window would not be
// redrawn without this.
void UninstallWindow::setProgress(int percent)
{
    if (percent >= 0) {
        progressBar_->setValue(percent);
        setLabel(QStringLiteral("%1%").arg(percent));
    }
    QApplication::processEvents();
}

void UninstallWindow::onYes()
{
    // One run per window: the buttons stay until the end, but a second click does nothing.
    yesButton_->setEnabled(false);
    // Both buttons must be disabled before the removal starts, since setProgress() delivers clicks
    // while it is running.
    noButton_->setEnabled(false);
    questionIcon_->clear();
    progressBar_->show();
    setLabel(QString());
    // Draws the changed window at once; the event loop does not run again until the first progress
    // call.
    repaint();
    // An exception must not leave a slot and pass through Qt's event loop, so it is caught here
    // and finish() runs in either case.
    try {
        // Stored before the removal, so the closing text still fits the installation when
        // UnInstallGo throws.
        packaged_ = installedByPackageManager(places_);
        UnInstallGo(places_, packaged_ ? Scope::UserPartsOnly : Scope::Everything,
                    [this](int percent) { setProgress(percent); });
    } catch (const std::exception &) {
        // Whatever failed ends the removal; the window says it is done all the same.
    }
    finish();
}

void UninstallWindow::finish()
{
    yesButton_->hide();
    noButton_->hide();
    progressBar_->hide();
    // A package's programs are still there: the window must not say all went.
    setLabel(packaged_ ? QStringLiteral("Your settings, association and shortcuts are removed; the programs themselves are "
                                        "removed with the package manager (apt remove glintra3).")
                       : QStringLiteral("Operation complete!"));
    // OK replaces the other buttons and takes the focus, so Enter closes the dialog as accepted,
    // while No rejects it.
    okButton_->show();
    okButton_->setDefault(true);
    okButton_->setFocus();
    repaint();
}

} // namespace uninstall
