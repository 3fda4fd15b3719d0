#pragma once

#include <QDialog>
#include <QPoint>

class DesktopServices;
class GridOps;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The album search dialog (template 704): a small pop-up without a title bar, moved by dragging
// its body, in two modes.
// - Find mode (modeless, created once by the main window and kept): "下一个" (1006) and
//   "上一个" (1701) select the next or previous row whose cell texts hold the keyword (1639),
//   from the first selected row, wrapping around once; "区分大小写" (1033) and "全字匹配"
//   (1034) refine the match; an empty keyword says "关键字不能为空". "×" (1699) or Esc hides
//   the dialog and switches the grid's single-row selection off.
// - Filter mode (modal): only the keyword and "筛选" (1006); OK with the trimmed keyword, "×"
//   or Esc cancels.
// Keys: Tab walks the controls, Enter presses the default button (1006), Esc closes; the
// dialog moves with Alt+arrow keys as well as with the mouse.
//
// Owned by the main window (a child window). GUI thread only; the grid is searched through
// GridOps on the same thread.
class CDlgFind : public QDialog {
    Q_OBJECT

public:
    static constexpr int kFilterMode = 0;
    static constexpr int kFindMode = 1;

    CDlgFind(GridOps &grid, DesktopServices &desktop, int findMode, QWidget *parent);

    // What OnInitDialog does for the mode: 1033, 1034 and 1701 shown and 1006 "下一个" in find
    // mode; hidden and "筛选" in filter mode. Also the window's modality.
    void SetMode(int findMode);
    // The keyword confirmed in filter mode (trimmed).
    QString Keyword() const { return keyword_; }
    QWidget *Control(int id) const;

    void OnFindNext();
    void OnFindPrev();
    void OnFindClose();

    // Esc: as the close button.
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Find(bool forward);

    GridOps &grid_;
    DesktopServices &desktop_;
    int findMode_;
    QString keyword_;

    QLabel *caption_ = nullptr;
    QLineEdit *edit_ = nullptr;
    QCheckBox *matchCase_ = nullptr;
    QCheckBox *wholeMatch_ = nullptr;
    QPushButton *prev_ = nullptr;
    QPushButton *next_ = nullptr;
    QPushButton *close_ = nullptr;
    bool dragging_ = false;
    QPoint dragOffset_;
};
