#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class CDlgWebOpen;
class QAction;
class QDialog;
class QMenu;
class QMenuBar;
class QWebEngineProfile;
class SettingsBlock;
struct LoginEntry;

// What the menu needs of the window it sits in.
struct MainMenuHooks {
    // The current site kind (whose records the options and dialogs edit).
    std::function<int()> siteKind;
    // Opens a web page in the default browser; a page that cannot be opened is not reported.
    std::function<void(const QUrl &)> openPage;
    // Writes soft.dat after a change; a file that cannot be written is reported by the window.
    std::function<void()> save;
    // The address box's text and the sub-kind combo's selected index (-1: none), which the
    // QQ login entry reads.
    std::function<QString()> addressText;
    std::function<int()> subKindIndex;
    // The login browser's profile; the browser engine starts on the first call.
    std::function<QWebEngineProfile *()> browserProfile;
};

// The main window's menu bar: "<登录>" (the login browser at a service's sign-in page),
// "<设置>" (the two settings dialogs and the option toggles),
// "<辅助功能>", a disabled item of 13 spaces, and "<帮助>" (the shipped pages and the about box).
// Each entry is a QAction whose data and object name are its command id.
//
// OnMenuCommand dispatches the ids 32772 to 32823 (ids without an entry do nothing): a toggle
// flips its bit in the current site kind's option bits (OptionToggles) and saves soft.dat at
// once; the settings dialogs run modally on a copy of the current site kind's record, which
// is stored and saved only when the dialog ends with OK; web entries open the pages shipped
// with the program. A login entry first destroys an open modeless login browser, then opens
// one at the entry's start address (LoginEntries), modally without parent or modelessly beside
// the window. OnInitMenuPopup sets check marks and grayed states when a popup opens.
//
// Owned by the window (a QObject child); GUI thread. The settings block must outlive it.
class MainMenu : public QObject {
    Q_OBJECT

public:
    // Runs a dialog modally and answers its result (QDialog::Accepted or Rejected).
    using DialogRunner = std::function<int(QDialog &)>;

    // Fills `bar` (empty) with the menus. `dialogParent` is the parent of the dialogs.
    MainMenu(QMenuBar *bar, SettingsBlock &settings, MainMenuHooks hooks, QWidget *dialogParent);

    void OnMenuCommand(int id);
    // Check marks and grayed states of `menu`'s entries, from the current site kind.
    void OnInitMenuPopup(QMenu *menu);
    // The about box, modally.
    void ShowAbout();

    // The entry with command id `id`, or null.
    QAction *Action(int id) const { return actions_.value(id); }
    // The top-level menus, left to right.
    QList<QMenu *> Menus() const { return menus_; }
    QMenuBar *Bar() const { return bar_; }
    // The open modeless login browser ("QQ空间/QQ群", "人人"), or null.
    CDlgWebOpen *LoginDialog() const;

    // Tests: how dialogs run (default QDialog::exec), and where the shipped pages are looked
    // for (default beside the executable, then the installed data folder).
    void SetDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }
    void SetPageFolders(QStringList folders) { pageFolders_ = std::move(folders); }
    QStringList PageFolders() const { return pageFolders_; }

private:
    void SaveSettings();
    QMenu *AddMenu(const QString &title);
    QAction *AddEntry(QMenu *menu, int id, const QString &text);
    void RunDownSettings(int siteKind);
    void RunNameSettings(int siteKind);
    void OpenShippedPage(const char *fileName);
    void RunLogin(const LoginEntry &entry);

    QMenuBar *bar_;
    SettingsBlock &settings_;
    MainMenuHooks hooks_;
    QWidget *dialogParent_;
    DialogRunner runDialog_;
    QStringList pageFolders_;
    QHash<int, QAction *> actions_;
    QList<QMenu *> menus_;
    QPointer<CDlgWebOpen> loginDlg_; // a child of dialogParent_
};
