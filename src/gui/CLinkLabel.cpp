/*
 * Makes a plain-text label act as a link. The constructor and UpdateLook underline it only while
 * it is enabled and colour its text with the palette's Link colour; changeEvent calls UpdateLook
 * again whenever the enabled state flips. A left release inside the label, Return, Enter, Space
 * and the accessibility press action all go through Activate, which emits Activated only when the
 * label is enabled. InstallAccessibility registers LinkFactory once, and the factory gives each
 * CLinkLabel an AccessibleLink interface.
 */
#include "CLinkLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

// The accessible side of a CLinkLabel: role Link, named by its text, pressed by the press
// action.
class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(CLinkLabel *link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        // An explicitly set accessible name wins; without one, the shown text is the name, so
        // screen readers read the same words a sighted user sees.
        if (t == QAccessible::Name && accessibleName().isEmpty())
            return Link()->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        // The press action comes first, ahead of the actions the base widget offers.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        // Going through Activate means a disabled link ignores the press action just as it ignores
        // a click.
        if (name == pressAction())
            Link()->Activate();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QString accessibleName() const { return Link()->accessibleName(); }
    CLinkLabel *Link() const { return static_cast<CLinkLabel *>(widget()); }
};

QAccessibleInterface *LinkFactory(const QString &className, QObject *object)
{
    // Qt asks the factory about objects of every class; returning null for anything else leaves
    // those objects to other factories or the default.
    if (className == QLatin1String("CLinkLabel") && object && object->isWidgetType())
        return new AccessibleLink(static_cast<CLinkLabel *>(object));
    return nullptr;
}

} // namespace

CLinkLabel::CLinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    UpdateLook();
}

void CLinkLabel::InstallAccessibility()
{
    // The static flag makes later calls do nothing, so the factory is installed at most once per
    // process.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(LinkFactory);
}

void CLinkLabel::Activate()
{
    if (isEnabled())
        Q_EMIT Activated();
}

void CLinkLabel::UpdateLook()
{
    QFont f = font();
    f.setUnderline(isEnabled());
    setFont(f);
    QPalette p = palette();
    // Only the Active and Inactive groups take the link colour; the Disabled group is left as the
    // style sets it, which gives disabled links the disabled text colour.
    p.setColor(QPalette::Active, QPalette::WindowText, p.color(QPalette::Active, QPalette::Link));
    p.setColor(QPalette::Inactive, QPalette::WindowText,
               p.color(QPalette::Inactive, QPalette::Link));
    setPalette(p);
}

void CLinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // The focus frame is drawn over the label's normal painting, inside its contents rectangle,
    // and only while the label has focus.
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = contentsRect();
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void CLinkLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The base handler runs first; then the look is refreshed only on an enabled-state change, so
    // that underline and colour follow isEnabled.
    if (event->type() == QEvent::EnabledChange)
        UpdateLook();
}

void CLinkLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Activate();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The release counts only when the pointer is still inside the label, so pressing and dragging
    // off cancels the click; the base handler gets the event either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Activate();
    QLabel::mouseReleaseEvent(event);
}
