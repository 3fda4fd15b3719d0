/*
 * Draws the splash picture once into an image, masks out its key-coloured pixels so the window
 * takes the rounded card's shape, and shows it centred with two opacity animations. ShowSplash
 * fades in from zero; FadeOut fades from whatever opacity has been reached, and when that
 * animation finishes the window hides and emits FadedOut. Esc emits EscapePressed, and mouse
 * presses are swallowed.
 */
#include "CSplashScreenEx.h"

#include "GleanerVersion.h"

#include <QBitmap>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>

// Both animations drive windowOpacity and have this widget as parent, so they go with it.
CSplashScreenEx::CSplashScreenEx(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(DrawPicture()), fadeIn_(new QPropertyAnimation(this, "windowOpacity", this)),
      fadeOut_(new QPropertyAnimation(this, "windowOpacity", this))
{
    setObjectName(QStringLiteral("SplashScreenExClass"));
    setFixedSize(kWidth, kHeight);
    // Strong focus lets the window take keyboard focus, which Esc needs to reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers every pixel with the picture, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The bitmap is cleared (transparent) exactly where the picture has the key colour.
    setMask(QBitmap::fromImage(picture_.createMaskFromColor(kKeyColour, Qt::MaskInColor)));

    fadeIn_->setDuration(kFadeInMs);
    fadeIn_->setStartValue(0.0);
    fadeIn_->setEndValue(1.0);
    fadeOut_->setDuration(kFadeOutMs);
    fadeOut_->setStartValue(1.0);
    fadeOut_->setEndValue(0.0);
    // Only the fade-out has a finished handler; a finished fade-in leaves the window shown at full
    // opacity.
    connect(fadeOut_, &QPropertyAnimation::finished, this, [this] {
        hide();
        Q_EMIT FadedOut();
    });
}

CSplashScreenEx::~CSplashScreenEx() = default;

QString CSplashScreenEx::SplashText()
{
    return QStringLiteral("gleaner %1\n\n正在连接配置服务，请稍候……\n按 Esc 键退出。")
        .arg(QStringLiteral(GLEANER_VERSION));
}

QImage CSplashScreenEx::DrawPicture()
{
    // The image starts entirely in the key colour; whatever is not painted over, such as the
    // card's corners, is masked out.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(kKeyColour));

    QPainter painter(&image);
    // The body: a rounded card whose corners stay key-coloured (cut out). Drawn without
    // antialiasing so that no blended edge pixel comes near the key colour.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 18, 18);
    QLinearGradient body(0, 0, 0, kHeight);
    body.setColorAt(0.0, QColor(38, 62, 96));
    body.setColorAt(1.0, QColor(16, 28, 48));
    painter.fillPath(card, body);
    // A band behind the title and a thin rule above the text.
    painter.fillRect(QRect(0, 14, kWidth, 26), QColor(58, 92, 138));
    // The rule is one pixel high and inset 30 px from each side.
    painter.fillRect(QRect(30, 44, kWidth - 60, 1), QColor(120, 150, 190));

    QFont title;
    title.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Sans Serif")});
    title.setPointSize(14);
    title.setBold(true);
    title.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(title);
    painter.setPen(QColor(200, 220, 245));
    painter.drawText(QRect(30, 14, kWidth - 60, 26), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("gleaner"));

    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Sans Serif")});
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(TextColour());
    painter.drawText(kTextRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, SplashText());
    painter.end();
    return image;
}

void CSplashScreenEx::ShowSplash()
{
    // Centred on the widget's own screen, or on the primary screen when it has none; with neither,
    // the window stays where it is.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A fade-out still running would otherwise finish, hide the window just shown and emit
    // FadedOut.
    fadeOut_->stop();
    // Opacity is zero before show so that the first frame does not flash at full opacity.
    setWindowOpacity(0.0);
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    fadeIn_->start();
}

void CSplashScreenEx::FadeOut()
{
    fadeIn_->stop();
    // A FadeOut during the fade-in continues from the opacity reached: at 0.5 it fades 0.5 to 0
    // over the full kFadeOutMs instead of jumping to 1.
    fadeOut_->setStartValue(windowOpacity());
    fadeOut_->start();
}

void CSplashScreenEx::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void CSplashScreenEx::keyPressEvent(QKeyEvent *event)
{
    // Esc only emits the signal; what follows is up to its receivers. Every other key goes on to
    // QWidget.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        Q_EMIT EscapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CSplashScreenEx::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps the press from travelling on to a parent widget.
    event->accept(); // clicks are ignored
}
