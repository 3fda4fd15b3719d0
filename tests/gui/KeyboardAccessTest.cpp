// The window for keyboard and screen-reader users and for drops: files dropped on the text
// boxes, Space and Ctrl+A in the grid, what assistive technology reads, links, one Enter after
// a paste, and Qt's own texts in Chinese.

#include "BlogListing.h"
#include "CComboBox2.h"
#include "CLinkLabel.h"
#include "CMyGridCtrl.h"
#include "GuiHarness.h"
#include "QtPrint.h"
#include "QtTranslations.h"
#include "WaitFor.h"
#include "listing/ListRun.h"
#include "window/ControlIds.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

namespace {

using guitest::FillRows;
using guitest::GuiHarness;
using testsupport::WaitFor;

// Sends a drag over `target` at its centre and drops it; answers whether the drop was taken.
bool DragAndDrop(QWidget *target, const QMimeData &mime)
{
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

void Key(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// A dropped folder is the window's drop wherever it lands: the save folder changes and no box
// gets "file://" text. Text dragged into a box stays text.
TEST(KeyboardAccess, FilesDroppedOnTheBoxesAndTheGridSetTheSaveFolder)
{
    GuiHarness h;
    h.Init();
    CGleanerDlg &w = *h.window;
    h.Port().SetControlText(IDC_ADDRESS, QStringLiteral("http://b.lofter.com/"));
    struct Case {
        const char *name;
        QWidget *target;
    };
    const Case cases[] = {
        {"address box", w.AddressBox().lineEdit()},
        {"save-path box", w.SavePathBox().lineEdit()},
        {"grid", w.GridWidget().viewport()},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = h.dir.path() + QStringLiteral("/dir.with.dot/dropped_%1").arg(n++);
        ASSERT_TRUE(QDir().mkpath(folder));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(folder)});
        mime.setText(QUrl::fromLocalFile(folder).toString());
        // A widget that does not take drops hands them to its parent: the window.
        QWidget *taker = c.target;
        while (taker && !taker->acceptDrops())
            taker = taker->parentWidget();
        ASSERT_NE(taker, nullptr);
        EXPECT_TRUE(DragAndDrop(taker, mime));
        EXPECT_EQ(h.Text(IDC_SAVE_PATH), folder + QStringLiteral("/"));
        EXPECT_EQ(h.Text(IDC_ADDRESS), QStringLiteral("http://b.lofter.com/"));
    }

    QMimeData text;
    text.setText(QStringLiteral("xyz"));
    QLineEdit *edit = w.AddressBox().lineEdit();
    edit->clear();
    EXPECT_TRUE(DragAndDrop(edit, text));
    EXPECT_EQ(h.Text(IDC_ADDRESS), QStringLiteral("xyz"));
}

TEST(KeyboardAccess, SpaceTogglesTheCurrentRowAndCtrlASelectsAll)
{
    GuiHarness h;
    h.Init();
    CMyGridCtrl &grid = h.window->GridWidget();
    FillRows(grid, 4);
    EXPECT_EQ(grid.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_FALSE(grid.tabKeyNavigation()); // Tab leaves the grid

    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 1));
    Key(&grid, Qt::Key_Down);
    Key(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    Key(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.NextSelectedRow(0), 3); // grid row 3 is model row 2
    EXPECT_EQ(grid.NextSelectedRow(3), -1);
    Key(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.NextSelectedRow(0), -1);

    Key(&grid, Qt::Key_A, Qt::ControlModifier);
    for (int row = 1; row <= 4; ++row)
        EXPECT_TRUE(grid.IsCellSelected(row, 0)) << row;
    EXPECT_FALSE(grid.IsCellSelected(0, 0));
    // The check box is a command, not a mirror of the selection.
    EXPECT_FALSE(h.Port().IsChecked(IDC_SELECT_ALL));
}

// Screen readers read the status lines' current texts and see which rows are selected.
TEST(KeyboardAccess, AssistiveTechnologySeesTextsAndSelection)
{
    GuiHarness h;
    h.Init();
    for (int id : {IDC_ALBUM_STATUS, IDC_PIC_STATUS, IDC_SERVICE_STATUS, IDC_NOTICE}) {
        SCOPED_TRACE(id);
        h.Port().SetControlText(id, QStringLiteral("已下载%1/9......").arg(id));
        QAccessibleInterface *label = QAccessible::queryAccessibleInterface(h.window->Control(id));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(QAccessible::Name), QStringLiteral("已下载%1/9......").arg(id));
    }
    h.Port().SetControlText(IDC_ALBUM_FRAME, QStringLiteral("相册列表(共3个)"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(h.window->Control(IDC_ALBUM_FRAME))
                  ->text(QAccessible::Name),
              QStringLiteral("相册列表(共3个)"));

    CMyGridCtrl &grid = h.window->GridWidget();
    FillRows(grid, 4);
    grid.ClickCell(2, 1);
    grid.SetCellSelected(4, 0, true);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface *cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->columnCount(), 4); // the zero-width columns are not shown
    EXPECT_FALSE(cells->isRowSelected(0));
    EXPECT_TRUE(cells->isRowSelected(1));
    EXPECT_FALSE(cells->isRowSelected(2));
    QAccessibleInterface *cell = cells->cellAt(3, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->state().selected);
    grid.SelectAll();
    EXPECT_EQ(cells->selectedRowCount(), 4);
    grid.ClearSelection();
    EXPECT_EQ(cells->selectedRowCount(), 0);
}

TEST(KeyboardAccess, LinksAreLinksAndDisabledOnesDoNothing)
{
    GuiHarness h;
    h.Init();
    auto *link = qobject_cast<CLinkLabel *>(h.window->Control(IDC_FIND_LINK));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus);
    int activated = 0;
    QObject::connect(link, &CLinkLabel::Activated, [&] { ++activated; });

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("查找"));
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    Key(link, Qt::Key_Return);
    Key(link, Qt::Key_Space);
    EXPECT_EQ(activated, 3);

    h.Port().EnableControl(IDC_FIND_LINK, false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(activated, 3);
    EXPECT_TRUE(accessible->state().disabled);
    // A disabled link is drawn in the disabled text colour, not in the link colour.
    EXPECT_NE(link->palette().color(QPalette::Disabled, QPalette::WindowText),
              link->palette().color(QPalette::Active, QPalette::Link));
    EXPECT_FALSE(link->font().underline());
}

// Pasting an address that is in the history opens the filter pop-up; one Enter starts the list.
TEST(KeyboardAccess, OneEnterAfterAPasteStartsTheList)
{
    testsupport::FakeLofter lofter;
    const testsupport::FakeBlog blog =
        testsupport::PlainBlog(QStringLiteral("/b/"), QStringLiteral("Blog"), 2);
    lofter.AddBlog(blog);
    const QString address = lofter.Url(QStringLiteral("/b/"));

    GuiHarness h;
    h.Init();
    CGleanerDlg &w = *h.window;
    CComboBox2 &box = w.AddressBox();
    box.AppendHistory(address);
    QLineEdit *edit = box.lineEdit();
    w.activateWindow();
    edit->setFocus();
    edit->clear();
    QGuiApplication::clipboard()->setText(address);
    edit->paste(); // emits textEdited, as typing does
    ASSERT_TRUE(box.IsFilterShown());
    QWidget *popup = QApplication::activePopupWidget();
    QWidget *target = popup ? popup : edit;
    Key(target, Qt::Key_Return);
    EXPECT_FALSE(box.IsFilterShown());
    ASSERT_TRUE(WaitFor([&] { return lofter.RequestCount() >= 1 && w.IsListFinished(); }));
    EXPECT_EQ(w.List().Result(), ListEnd::Completed);
    EXPECT_EQ(h.Text(IDC_ADDRESS), address);
}

TEST(KeyboardAccess, QtsOwnTextsAreChineseWhateverTheLocale)
{
    for (const char *locale : {"en_US", "zh_CN", "de_DE"}) {
        SCOPED_TRACE(locale);
        const QtTranslations translations{QLocale(QString::fromLatin1(locale))};
        ASSERT_TRUE(translations.Loaded());
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("x"),
                        QMessageBox::Ok);
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    }
}

} // namespace
