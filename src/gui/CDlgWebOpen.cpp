/*
 * Lays out the login browser in dialog units, waits until the first show to centre it and load the
 * first page, and keeps the address row and the web view fitted to the window. The constructor
 * only builds the controls. showEvent runs OnInitDialog once, guarded by initialised_. Every
 * resize goes to OnSize, which works from the controls' current geometry rather than from the
 * template.
 */
#include "CDlgWebOpen.h"

#include "CExplorer1.h"
#include "Clipboard.h"
#include "DialogUnits.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

namespace {

// The edit's gap to the button, in pixels.
constexpr int kEditGap = 5;

} // namespace

CDlgWebOpen::CDlgWebOpen(QWebEngineProfile *profile, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("登录成功后手动关闭对话框"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    const DialogUnits du = UseDialogFont(*this);

    auto *label = new QLabel(QStringLiteral("网址："), this);
    label->setGeometry(du.ToPixels(2, 4, 24, 9));

    address_ = new QLineEdit(this);
    address_->setObjectName(QString::number(IDC_WEB_ADDRESS));
    address_->setAccessibleName(QStringLiteral("网址"));
    address_->setGeometry(du.ToPixels(27, 2, 410, 12));
    label->setBuddy(address_);

    open_ = new QPushButton(QStringLiteral("打开"), this);
    open_->setObjectName(QString::number(IDC_WEB_OPEN));
    open_->setAccessibleName(QStringLiteral("打开"));
    open_->setGeometry(du.ToPixels(438, 1, 32, 14));
    open_->setDefault(true);
    open_->setAutoDefault(true);
    connect(open_, &QPushButton::clicked, this, &CDlgWebOpen::OnOpen);

    browser_ = new CExplorer1(profile, this);
    browser_->setObjectName(QString::number(IDC_WEB_BROWSER));
    browser_->setAccessibleName(QStringLiteral("网页"));
    browser_->setGeometry(du.ToPixels(0, 17, 470, 364));

    resize(du.ToPixels(470, 381));
    setMinimumSize(du.ToPixels(120, 60));
    address_->setFocus();
}

void CDlgWebOpen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without this guard, hiding the dialog and showing it again would centre it again and reload
    // the page.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
}

void CDlgWebOpen::OnInitDialog()
{
    // Using window() centres the dialog on the top-level window, even when the parent is a widget
    // inside it.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner)
        area = owner->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // The rectangle stays invalid only when there is no owner and no primary screen; the dialog
    // then keeps its position.
    if (area.isValid()) {
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
    // startUrl is read only here, so it has to be set before the first show.
    if (!startUrl.isEmpty()) {
        address_->setText(startUrl);
        OnOpen();
    } else {
        address_->setText(GetClipboardText());
    }
}

void CDlgWebOpen::OnOpen()
{
    browser_->Navigate(address_->text());
}

void CDlgWebOpen::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}

void CDlgWebOpen::OnSize(int width, int height)
{
    if (!browser_)
        return;
    const QRect view = browser_->geometry();
    // For example, with a width of 800 and a view whose left edge is 0, the view becomes 800
    // pixels wide and fills the height below its top edge.
    browser_->setGeometry(view.left(), view.top(), width - view.left(), height - view.top());
    QRect button = open_->geometry();
    // For example, a 60-pixel button in an 800-pixel window moves to left 740. An edit whose left
    // edge is 40 then gets a width of 740 - 5 - 40 = 695.
    button.moveLeft(width - button.width());
    open_->setGeometry(button);
    const QRect edit = address_->geometry();
    address_->setGeometry(edit.left(), edit.top(), button.left() - kEditGap - edit.left(),
                          edit.height());
}
