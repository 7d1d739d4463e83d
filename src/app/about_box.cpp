/*
 * Draws the two pictures of a small fixed-size dialog in code and lays them out with the version,
 * a button and a link. One event filter serves two labels: shift and the left button on the
 * picture flip second_ and redraw, the left button on the link opens the address. A long address
 * is shrunk or broken for display, and once broken its plain form is kept in a property, which the
 * filter reads before the label's text.
 */
#include "app/about_box.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace glintra {

namespace {

constexpr QSize kBoxSize(233, 314);
// Both drawing functions use fixed coordinates laid out for this size, so a change here means
// moving them too.
constexpr QSize kPictureSize(191, 175);

// A small picture of the grid: a sky, a hill and a sun, in a hue of its own.
void drawTile(QPainter &p, const QRect &r, int hue)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 255));
    sky.setColorAt(1, QColor::fromHsv(hue, 200, 140));
    p.fillRect(r, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 120));
    p.drawEllipse(QPoint(r.right() - r.width() / 4, r.top() + r.height() / 4), r.width() / 8, r.width() / 8);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.quadTo(r.center().x(), r.top() + r.height() / 3, r.right() + 1, r.bottom());
    // fromHsv takes hues from 0 to 359, hence the remainder: the last tile's 320 gives 440, which
    // becomes 80.
    p.setBrush(QColor::fromHsv((hue + 120) % 360, 160, 110));
    p.drawPath(hill);
    p.setPen(QPen(QColor(230, 230, 230), 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the outline one pixel beyond the QRect's width and height, so it is
    // shrunk to stay inside the tile.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

QImage AboutBox::firstPicture()
{
    QImage image(kPictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Tiles of 50 by 38 at steps of 56 and 44: the last starts at 126, 98 and so ends above the
    // caption, which begins at 142. The hues run from 0 to 320.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            drawTile(p, QRect(14 + col * 56, 10 + row * 44, 50, 38), (row * 3 + col) * 40);
    // The lens over the middle picture.
    p.setPen(QPen(QColor(220, 220, 220), 5));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPoint(96, 76), 34, 34);
    p.setPen(QPen(QColor(220, 220, 220), 9, Qt::SolidLine, Qt::RoundCap));
    // The handle starts 25 right of and 25 below the lens centre, about 35 away, so it meets the
    // rim of radius 34.
    p.drawLine(121, 101, 148, 128);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(18);
    p.setFont(font);
    p.drawText(QRect(0, 142, kPictureSize.width(), 30), Qt::AlignCenter, QStringLiteral("Glintra 3"));
    return image;
}

QImage AboutBox::secondPicture()
{
    QImage image(kPictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    p.setFont(font);
    // The first bytes of a picture as a cache holds it, one row per line, fading out.
    static const char *const rows[] = {"FF D8 FF E0 00 10 4A 46", "49 46 00 01 01 01 00 60", "00 60 00 00 FF DB 00 43",
                                       "00 08 06 06 07 06 05 08", "07 07 07 09 09 08 0A 0C", "14 0D 0C 0B 0B 0C 19 12",
                                       "13 0F 14 1D 1A 1F 1E 1D", "1A 1C 1C 20 24 2E 27 20", "22 2C 23 1C 1C 28 37 29",
                                       "2C 30 31 34 34 34 1F 27", "39 3D 38 32 3C 2E 33 34", "32 FF C0 00 0B 08 00 60"};
    int y = 14;
    int shade = 255;
    for (const char *row : rows) {
        p.setPen(QColor(shade, shade, 255));
        p.drawText(12, y, QLatin1String(row));
        y += 13;
        // Red and green fall by 14 a row while blue stays at 255. The twelfth row is drawn at 101,
        // so the floor of 90 matters only if rows are added.
        shade = std::max(90, shade - 14);
    }
    return image;
}

namespace {

// The whole address, however long: a smaller font first, then lines broken after its
// separators (the label's own text stays the address, for the click).
void fitWhole(QLabel *label, int width)
{
    QFont font = label->font();
    // The font stops at 6 points. One set in pixels has a pointSize of -1, which skips the loop
    // and leaves only the line breaks.
    while (QFontMetrics(font).horizontalAdvance(label->text()) > width && font.pointSize() > 6) {
        font.setPointSize(font.pointSize() - 1);
        label->setFont(font);
    }
    if (QFontMetrics(font).horizontalAdvance(label->text()) > width) {
        // Escaped before the zero-width spaces go in, or their own ampersands would be escaped
        // too. The escapes contain no slash or dot, so the replacements cannot split them.
        QString broken = label->text().toHtmlEscaped();
        broken.replace(QLatin1Char('/'), QStringLiteral("/&#8203;")).replace(QLatin1Char('.'), QStringLiteral(".&#8203;"));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        // Stored before setText, after which text() returns the broken markup and not the address.
        label->setProperty("address", label->text());
        label->setText(broken);
    }
}

} // namespace

AboutBox::AboutBox(const QString &webAddress, const QString &versionText, QWidget *parent, const QString &title) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(title);
    setFixedSize(kBoxSize);
    setStyleSheet(QStringLiteral("QDialog { background: black; }"));
    auto *layout = new QVBoxLayout(this);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("picture"));
    picture_->setFixedSize(kPictureSize);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setToolTip(versionText);
    picture_->installEventFilter(this);
    layout->addWidget(picture_, 0, Qt::AlignHCenter);
    auto *version = new QLabel(versionText, this);
    version->setObjectName(QStringLiteral("versionLabel"));
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("QLabel { background: black; color: white; }"));
    layout->addWidget(version);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    auto *link = new QLabel(webAddress, this);
    link->setObjectName(QStringLiteral("webAddressLink"));
    link->setTextFormat(Qt::PlainText);
    link->setAlignment(Qt::AlignCenter);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QLabel { background: black; color: white; font-weight: bold; }"));
    link->installEventFilter(this);
    layout->addWidget(link);
    // Needs the link's text and the layout's margins: with a left margin of 9, 233 - 18 leaves 215
    // pixels.
    fitWhole(link, kBoxSize.width() - 2 * layout->contentsMargins().left());
    showPicture();
}

void AboutBox::showPicture()
{
    const QImage picture = second_ ? secondPicture() : firstPicture();
    picture_->setPixmap(QPixmap::fromImage(second_ ? picture : picture.scaled(kPictureSize, Qt::KeepAspectRatio)));
}

void AboutBox::togglePicture()
{
    second_ = !second_;
    showPicture();
}

// The constructor sets this filter on the picture and the link. A plain click on the picture does
// nothing, as the second branch leaves picture_ out. The event is passed on in every case, so the
// labels still get it.
bool AboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (watched == picture_ && (mouse->modifiers() & Qt::ShiftModifier))
                togglePicture();
            else if (auto *label = qobject_cast<QLabel *>(watched); label && label != picture_)
                QDesktopServices::openUrl(QUrl(label->property("address").isValid() ? label->property("address").toString()
                                                                                     : label->text()));
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace glintra
