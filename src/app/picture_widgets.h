#pragma once
// The preview picture, the small pictures of the page strip, and header panels that roll up.

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace glintra {

// Shows one picture centred. Scaled (aspect kept) when stretch is on or when it does not fit.
class PictureWidget : public QWidget {
    Q_OBJECT
public:
    explicit PictureWidget(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    const QImage &image() const { return image_; }
    void setStretch(bool stretch);
    bool stretch() const { return stretch_; }
    // Where the picture lands in a client area of the given size.
    static QRect placement(QSize picture, QSize client, bool stretch);

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage image_;
    bool stretch_ = true;
};

// A panel with a caption bar; the caption's button rolls the content up and down. A caption
// wider than the bar is shown elided; caption() keeps it whole.
class HeaderPanel : public QFrame {
    Q_OBJECT
public:
    HeaderPanel(const QString &objectName, QWidget *parent = nullptr, bool rollButton = true);
    void setCaption(const QString &caption);
    QString caption() const { return fullCaption_; }
    void setContent(QWidget *content);
    void addContent(QWidget *widget, int stretch = 0);
    void setRolledUp(bool rolledUp);
    bool rolledUp() const { return rolledUp_; }
    void setHighlighted(bool highlighted);
    bool highlighted() const { return highlighted_; }

signals:
    void rolled(bool rolledUp);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCaption();

    QString fullCaption_;
    QLabel *caption_;
    QToolButton *rollButton_ = nullptr;
    QWidget *body_;
    QVBoxLayout *bodyLayout_;
    bool rolledUp_ = false;
    bool highlighted_ = false;
};

} // namespace glintra
