#pragma once

#include <QLabel>

// A link of the main window ("导出", "筛选", "查找", "程序有更新", the makers' link): a text
// drawn in the link colour and underlined while enabled, in the disabled text colour while
// disabled. One Tab stop; Enter or Space activates it as a click does. Screen readers see a
// link named by its text, with a press action.
//
// GUI thread only. text() is the plain text shown.
class CLinkLabel : public QLabel {
    Q_OBJECT

public:
    CLinkLabel(const QString &text, QWidget *parent);

    // What a click, Enter, Space and the accessibility press action do: emits Activated when
    // the link is enabled.
    void Activate();

    // Lets screen readers see every CLinkLabel as a link; idempotent, GUI thread.
    static void InstallAccessibility();

Q_SIGNALS:
    void Activated();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void UpdateLook();
};
