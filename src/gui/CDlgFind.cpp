/*
 * A frameless search dialog over the album grid with two modes. In find mode it floats beside the
 * main window, and each button runs FindNextRow forward or backward. In any other mode it is an
 * application-modal prompt whose main button stores the trimmed keyword and accepts. SetMode
 * switches the visible controls, the button text, the window flags and the modality. The dialog
 * moves by dragging its body or with Alt and the arrows, and it draws its own border.
 */
#include "CDlgFind.h"

#include "CGleanerDlg.h"
#include "DesktopServices.h"
#include "DialogUnits.h"

#include "window/GridFind.h"
#include "window/GridOps.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

const QString kEmptyKeyword = QStringLiteral("关键字不能为空");

} // namespace

CDlgFind::CDlgFind(GridOps &grid, DesktopServices &desktop, int findMode, QWidget *parent)
    : QDialog(parent), grid_(grid), desktop_(desktop), findMode_(findMode)
{
    // Children also carry their ids as object names, so Control can find them by number.
    setObjectName(QStringLiteral("704"));
    setAccessibleName(QStringLiteral("相册搜索"));
    const DialogUnits du = UseDialogFont(*this);
    resize(du.ToPixels(150, 62));

    const auto place = [&](QWidget *widget, int id, int x, int y, int w, int h) {
        widget->setGeometry(du.ToPixels(x, y, w, h));
        // Controls with id 0 get no object name and cannot be found through Control.
        if (id > 0)
            widget->setObjectName(QString::number(id));
    };
    caption_ = new QLabel(QStringLiteral("相册搜索"), this);
    caption_->setAlignment(Qt::AlignCenter);
    place(caption_, 0, 14, 3, 122, 9);
    close_ = new QPushButton(QStringLiteral("×"), this);
    close_->setAccessibleName(QStringLiteral("关闭"));
    close_->setAutoDefault(false);
    place(close_, 1699, 136, 2, 11, 10);

    auto *label = new QLabel(QStringLiteral("关键字:"), this);
    place(label, 0, 6, 17, 28, 9);
    edit_ = new QLineEdit(this);
    edit_->setAccessibleName(QStringLiteral("关键字"));
    label->setBuddy(edit_);
    place(edit_, 1639, 36, 15, 108, 12);

    matchCase_ = new QCheckBox(QStringLiteral("区分大小写"), this);
    place(matchCase_, 1033, 6, 31, 64, 10);
    wholeMatch_ = new QCheckBox(QStringLiteral("全字匹配"), this);
    place(wholeMatch_, 1034, 76, 31, 64, 10);

    prev_ = new QPushButton(QStringLiteral("上一个"), this);
    prev_->setAutoDefault(false);
    place(prev_, 1701, 50, 44, 44, 14);
    next_ = new QPushButton(QStringLiteral("下一个"), this);
    // Enter in the keyword edit runs OnFindNext. The other buttons are not auto-default, so
    // focusing them does not take Enter away.
    next_->setDefault(true);
    place(next_, 1006, 100, 44, 44, 14);

    // Tab order: keyword, the two boxes, previous, next, close.
    setTabOrder(edit_, matchCase_);
    setTabOrder(matchCase_, wholeMatch_);
    setTabOrder(wholeMatch_, prev_);
    setTabOrder(prev_, next_);
    setTabOrder(next_, close_);

    connect(next_, &QPushButton::clicked, this, &CDlgFind::OnFindNext);
    connect(prev_, &QPushButton::clicked, this, &CDlgFind::OnFindPrev);
    connect(close_, &QPushButton::clicked, this, &CDlgFind::OnFindClose);
    SetMode(findMode);
}

void CDlgFind::SetMode(int findMode)
{
    findMode_ = findMode;
    const bool find = findMode == kFindMode;
    matchCase_->setVisible(find);
    wholeMatch_->setVisible(find);
    prev_->setVisible(find);
    next_->setText(find ? QStringLiteral("下一个") : QStringLiteral("筛选"));
    // Find mode floats over the main window and leaves it usable; filter mode blocks it.
    setWindowFlags(find ? Qt::Tool | Qt::FramelessWindowHint
                        : Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(find ? Qt::NonModal : Qt::ApplicationModal);
}

QWidget *CDlgFind::Control(int id) const
{
    return findChild<QWidget *>(QString::number(id));
}

void CDlgFind::Find(bool forward)
{
    // The match-case box is negated because FindNextRow takes a flag for ignoring case.
    const FindResult result = FindNextRow(grid_, edit_->text(), forward, !matchCase_->isChecked(),
                                          wholeMatch_->isChecked());
    // Only an empty keyword is reported; every other result leaves the grid as FindNextRow set it.
    if (result == FindResult::EmptyKeyword)
        desktop_.ShowMessage(this, CGleanerDlg::Caption(), kEmptyKeyword);
}

void CDlgFind::OnFindNext()
{
    if (findMode_ != kFindMode) {
        // The trimmed keyword is kept for the caller to read after the dialog is accepted.
        keyword_ = edit_->text().trimmed();
        accept();
        return;
    }
    Find(true);
}

void CDlgFind::OnFindPrev()
{
    if (findMode_ == kFindMode)
        Find(false);
}

void CDlgFind::OnFindClose()
{
    // In filter mode, closing ends the dialog as rejected; in find mode the dialog is only hidden
    // so it can be shown again.
    if (findMode_ != kFindMode) {
        QDialog::reject();
        return;
    }
    grid_.SetSingleRowSelection(false);
    hide();
}

void CDlgFind::reject()
{
    // Esc and the close button both arrive here, so in find mode they hide the dialog as well.
    OnFindClose();
}

void CDlgFind::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    dragging_ = true;
    // The offset from the frame's top-left corner keeps the grabbed point under the cursor while
    // the dialog moves.
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void CDlgFind::mouseMoveEvent(QMouseEvent *event)
{
    // Moves only after a left press on the body itself and while that button stays down.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return QDialog::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - dragOffset_);
    event->accept();
}

void CDlgFind::mouseReleaseEvent(QMouseEvent *event)
{
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

void CDlgFind::keyPressEvent(QKeyEvent *event)
{
    // Alt+arrows move the dialog, as dragging its body does.
    if (event->modifiers() == Qt::AltModifier) {
        // Each Alt+arrow press moves the dialog by 10 pixels.
        const int step = 10;
        QPoint by;
        switch (event->key()) {
        case Qt::Key_Left:
            by = {-step, 0};
            break;
        case Qt::Key_Right:
            by = {step, 0};
            break;
        case Qt::Key_Up:
            by = {0, -step};
            break;
        case Qt::Key_Down:
            by = {0, step};
            break;
        default:
            break;
        }
        if (!by.isNull()) {
            move(pos() + by);
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void CDlgFind::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // Without a title bar the dialog draws its own edge.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // Shrunk by one pixel so that the right and bottom edges fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
