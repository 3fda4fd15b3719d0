#pragma once

#include "CDlgFind.h"

#include "settings/StartupTask.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <atomic>

class CComboBox2;

class CLinkLabel;
class CMyGridCtrl;
class DownloadRun;
class GleanerApp;
class GleanerState;
class ListRun;
class MainMenu;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;

// The program's main window: the blog address box, the save folder box, the album grid, the
// buttons that start and stop the list run and the download run, the status lines and the
// links, laid out in dialog units (DialogUnits) at a fixed size. It shows the application's
// state and turns the user's commands into calls of the application's runs; the runs change
// its controls only through the application's window port (GuiWindowPort).
//
// Owned by the application object (GleanerApp), which it is given by reference and which
// outlives it. GUI thread only.
class CGleanerDlg : public QDialog {
    Q_OBJECT

public:
    explicit CGleanerDlg(GleanerApp &app, QWidget *parent = nullptr);
    ~CGleanerDlg() override;

    // The caption of the window and of its message boxes.
    static QString Caption();

    // Start-up steps of the window, in order: caption, notice, grid, the address from the
    // clipboard, the proposed save folder, the settings and histories. The window stays
    // hidden; the application's start-up ends with OnStartupDone.
    void OnInitDialog();
    // The end of start-up: the window is shown and accepts commands.
    void OnStartupDone();
    bool IsReady() const { return ready_.load(); }
    void MarkReady() { ready_.store(true); }
    // The start-up thread's result: the site combo is filled and LOFTER selected, the window
    // shows, and a newer version shows the update link, else line 1031 the status text.
    void ShowStartupResult(const StartupResult &result);
    // Site recognition: a new selection of the site combo, an edit of the address box, a pick
    // from its drop-down list.
    void OnSiteChange();
    void OnAddressChange();
    void OnAddressSelect(int pickedIndex);

    // Commands.
    void OnGetList();
    void OnDownload();
    void OnSetPath();
    void OnOpenPath();
    void OnSelectAll(bool checked);
    // Check box 1014 ("预览图"), after the click has toggled it.
    void OnThumbnails(bool checked);
    // Links 1034 ("查找"), 1036 ("筛选") and 1037 ("导出").
    void OnFindLink();
    void OnFilterLink();
    void OnExportLink();
    // The find dialog once the find link has made it; the filter dialog while it is open.
    CDlgFind *FindDialog() const { return findDlg_; }
    CDlgFind *FilterDialog() const { return filterDlg_; }
    // The save folder chosen by a drop of `path` (a file or a folder); empty for nothing.
    static QString SavePathFromDrop(const QString &path);
    // A file or folder dropped anywhere on the window, the text boxes included.
    void OnDropFiles(const QString &path);
    // Makes `path` the save folder: box text, history, settings.
    void AcceptSavePath(const QString &path);
    // AddHistory(kind, text) of the settings block; true when the text was added (and saved).
    bool AddHistory(int kind, const QString &text);

    GleanerState &State();
    CMyGridCtrl &GridWidget() { return *grid_; }
    QWidget *Control(int id) const { return controls_.value(id); }
    QList<int> ControlIds() const { return controls_.keys(); }
    CComboBox2 &AddressBox() { return *address_; }
    CComboBox2 &SavePathBox() { return *savePath_; }
    ListRun &List();
    DownloadRun &Download();
    MainMenu &Menu() { return *menu_; }
    bool IsListFinished() const;
    bool IsDownloadFinished() const;

    // A control's text as the user sees it (a link without its markup), and setting it.
    QString TextOf(int id) const;
    void SetTextOf(int id, const QString &text);

    // Closing the window (Esc or the close button) shuts the application down.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    // A drag entering or moving (accepted) or a drop (OnDropFiles) of local files, on the
    // window or a text box; true when taken. Other drags are left to the widget.
    bool TakeFileDrop(QDropEvent *event);
    void EnableControlById(int id, bool enabled);
    void OpenPage(const QUrl &page);

    GleanerApp &app_;
    QIcon icon_;
    std::atomic<bool> ready_{false};

    QMenuBar *menuBar_ = nullptr;
    MainMenu *menu_ = nullptr;
    QWidget *client_ = nullptr;
    QLabel *albumStatus_ = nullptr;
    QLabel *picStatus_ = nullptr;
    QLabel *notice_ = nullptr;
    QComboBox *site_ = nullptr;
    QComboBox *subKind_ = nullptr;
    CComboBox2 *address_ = nullptr;
    QPushButton *getList_ = nullptr;
    QPushButton *download_ = nullptr;
    CComboBox2 *savePath_ = nullptr;
    QPushButton *setPath_ = nullptr;
    QPushButton *openPath_ = nullptr;
    QGroupBox *frame_ = nullptr;
    QCheckBox *thumbs_ = nullptr;
    QCheckBox *selectAll_ = nullptr;
    CMyGridCtrl *grid_ = nullptr;
    CLinkLabel *updateLink_ = nullptr;
    QString updatePage_; // the update page of a Newer verdict (checked by the core), else empty
    CDlgFind *findDlg_ = nullptr; // created on first use, kept (a child of the window)
    QPointer<CDlgFind> filterDlg_;
    QHash<int, QWidget *> controls_;
};
