#pragma once

#include "settings/CSrvInfo.h"
#include "settings/StartupTask.h"

#include "images/CoverLoader.h"
#include "images/ThumbnailList.h"
#include "model/GleanerState.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CGleanerDlg;
class CSplashScreenEx;
class DesktopServices;
class DownloadRun;
class GuiWindowPort;
class ListRun;
class LoginProfile;
class QWebEngineProfile;
class ThumbConvertRun;

// The window program's application object: owns what lives as long as the program — the
// program state (album list, settings, cookies, run states), the configuration list, the
// start-up task, the GUI's window port, the main window and the runs — and ends them in order.
// The main window is given the application by reference and shows and commands; the runs reach
// it only through the port.
//
// Created and destroyed on the GUI thread, after the QApplication; `desktop` must outlive it.
// Destruction: Shutdown (the port closes, the start-up task and the runs are stopped and
// joined), then the runs, the task, the window and the port go, in that order.
class GleanerApp {
public:
    // `programFolder`: the folder of soft.dat and of the cookie file, normally the working
    // folder. Builds the window (hidden) and the runs.
    GleanerApp(const QString &programFolder, DesktopServices &desktop);
    ~GleanerApp();
    GleanerApp(const GleanerApp &) = delete;
    GleanerApp &operator=(const GleanerApp &) = delete;

    // Set before Init to take start-up over; the hook must end start-up with
    // Window().OnStartupDone() (RunStartup does, through OnStartupResult). Without one the
    // window is ready at once.
    void SetStartupHook(std::function<void(GleanerApp &)> hook) { startupHook_ = std::move(hook); }
    // The window's start-up steps (OnInitDialog), then the start-up hook.
    void Init();
    // The program's start-up hook: fetches the configuration list on the start-up thread and
    // ends start-up when it is done (OnStartupResult); with `withSplash` the splash window shows
    // meanwhile, and Esc on it ends the program.
    void RunStartup(bool withSplash);
    // What WM_STARTUP_DONE does, on the GUI thread: the splash goes, the window shows the
    // result, and a newer version shows a message, opens the update page and ends the program
    // a second later.
    void OnStartupResult(const StartupResult &result);

    // Closes the port and stops and joins the start-up task and the runs; idempotent. GUI
    // thread.
    void Shutdown();
    bool IsShutDown() const;

    GleanerState &State() { return state_; }
    DesktopServices &Desktop() { return desktop_; }
    GuiWindowPort &Port() { return *port_; }
    CGleanerDlg &Window() { return *window_; }
    ListRun &List() { return *listRun_; }
    DownloadRun &Download() { return *downloadRun_; }
    ThumbConvertRun &Thumbs() { return *thumbRun_; }
    // The login browser's profile, tied to the cookie jar; made (and the browser engine
    // started) on the first call. GUI thread.
    QWebEngineProfile *BrowserProfile();
    // GUI thread: stops a going view conversion and waits for it while serving its calls of
    // the window, so that no other run fills the grid at the same time.
    void StopThumbConversion();

private:
    DesktopServices &desktop_;
    GleanerState state_;
    CSrvInfo srvInfo_;
    std::function<void(GleanerApp &)> startupHook_;
    // Before the runs, which load covers into them.
    ThumbnailList thumbnails_;
    CoverLoader coverLoader_{state_, thumbnails_};
    QPointer<CSplashScreenEx> splash_;

    // Declared in the order of their lives: the port before the window (the grid routes its
    // calls through it), the runs last so that they go first.
    std::unique_ptr<GuiWindowPort> port_;
    // Before the window: the login browsers (children of the window) go before their profile.
    std::unique_ptr<LoginProfile> loginProfile_;
    std::unique_ptr<CGleanerDlg> window_;
    std::unique_ptr<StartupTask> startupTask_;
    std::unique_ptr<ListRun> listRun_;
    std::unique_ptr<DownloadRun> downloadRun_;
    std::unique_ptr<ThumbConvertRun> thumbRun_;
};
