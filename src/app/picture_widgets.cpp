/*
 * Draws one image centred in a widget and reports left clicks on it, and builds framed panels with
 * a caption bar over a body that can be hidden. Painting asks placement() for the target rectangle
 * each time, so no geometry is stored that a resize could make stale. A panel keeps its full
 * caption apart from the label's text, and the event filter fits that text again when the label is
 * resized.
 */
#include "app/picture_widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace glintra {

PictureWidget::PictureWidget(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(16, 16);
}

void PictureWidget::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void PictureWidget::setStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

// An empty picture gives a null rectangle, which also keeps the aspect division away from zero.
// With stretch off, 50x20 in 100x100 keeps its size and lands at (25, 40).
QRect PictureWidget::placement(QSize picture, QSize client, bool stretch)
{
    int w = picture.width(), h = picture.height();
    const int cw = client.width(), ch = client.height();
    if (w <= 0 || h <= 0)
        return {};
    if (stretch || w > cw || h > ch) {
        const double a = double(w) / h;
        // The longer side is fitted first, and the other side takes over if the result is still
        // too large. 200x100 in 100x40: width 100 gives height 50, over 40, so height 40 gives
        // width 80, placed at x = 10.
        if (w > h) {
            w = cw;
            h = int(cw / a);
            if (h > ch) {
                h = ch;
                w = int(ch * a);
            }
        } else {
            h = ch;
            w = int(ch * a);
            if (w > cw) {
                w = cw;
                h = int(cw / a);
            }
        }
    }
    return QRect((cw - w) / 2, (ch - h) / 2, w, h);
}

void PictureWidget::paintEvent(QPaintEvent *)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placement(image_.size(), size(), stretch_), image_);
}

void PictureWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget is no click, so dragging off it cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

HeaderPanel::HeaderPanel(const QString &objectName, QWidget *parent, bool rollButton) : QFrame(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 1, 1, 1);
    caption_ = new QLabel(bar);
    caption_->setObjectName(objectName + QStringLiteral("Caption"));
    caption_->setTextFormat(Qt::PlainText);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    // The bar decides the caption's width, not the caption: a long one is elided to fit.
    caption_->setMinimumWidth(1);
    caption_->installEventFilter(this);
    barLayout->addWidget(caption_, 1);
    if (rollButton) {
        rollButton_ = new QToolButton(bar);
        rollButton_->setObjectName(objectName + QStringLiteral("RollButton"));
        rollButton_->setAutoRaise(true);
        rollButton_->setArrowType(Qt::UpArrow);
        // Toggles from the current state, so the button stays right after setRolledUp() is called
        // from code.
        connect(rollButton_, &QToolButton::clicked, this, [this] { setRolledUp(!rolledUp_); });
        barLayout->addWidget(rollButton_);
    }
    layout->addWidget(bar);
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(1);
    layout->addWidget(body_, 1);
}

void HeaderPanel::setCaption(const QString &caption)
{
    fullCaption_ = caption;
    showCaption();
}

void HeaderPanel::showCaption()
{
    // Starts from the full caption, not the label's text: eliding a shortened text again could not
    // bring back characters when the bar widens.
    caption_->setText(caption_->fontMetrics().elidedText(fullCaption_, Qt::ElideMiddle, caption_->width()));
}

bool HeaderPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == caption_ && event->type() == QEvent::Resize)
        showCaption();
    return QFrame::eventFilter(watched, event);
}

void HeaderPanel::setContent(QWidget *content)
{
    addContent(content, 1);
}

void HeaderPanel::addContent(QWidget *widget, int stretch)
{
    bodyLayout_->addWidget(widget, stretch);
}

void HeaderPanel::setRolledUp(bool rolledUp)
{
    // An unchanged state emits nothing, so rolled() reports real changes only.
    if (rolledUp_ == rolledUp)
        return;
    rolledUp_ = rolledUp;
    body_->setVisible(!rolledUp);
    if (rollButton_)
        rollButton_->setArrowType(rolledUp ? Qt::DownArrow : Qt::UpArrow);
    emit rolled(rolledUp);
}

void HeaderPanel::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    setFrameShadow(highlighted ? QFrame::Sunken : QFrame::Plain);
    setBackgroundRole(highlighted ? QPalette::Highlight : QPalette::Window);
    // Without the fill the highlight role would set a colour that is not painted.
    setAutoFillBackground(highlighted);
    caption_->setForegroundRole(highlighted ? QPalette::HighlightedText : QPalette::WindowText);
}

} // namespace glintra
