/*
 * Wires the program together: the constructor attaches the port to the window, builds the three
 * runs on the shared state and port, and hands out the cover loader and thumbnail list. Init runs
 * the window's start-up steps and then either the hook or OnStartupDone. RunStartup starts the
 * start-up task, whose result comes back on the window's thread to OnStartupResult. Shutdown
 * closes the port first, so that run threads blocked on the GUI are released, and then stops and
 * joins every run.
 */
#include "GleanerApp.h"

#include "CGleanerDlg.h"
#include "CMyGridCtrl.h"
#include "CSplashScreenEx.h"
#include "DesktopServices.h"
#include "GuiWindowPort.h"
#include "LoginProfile.h"

#include "download/DownloadRun.h"
#include "listing/ListRun.h"
#include "model/SiteRecognition.h"
#include "model/ThumbConvertRun.h"
#include "settings/UpdateCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

GleanerApp::GleanerApp(const QString &programFolder, DesktopServices &desktop)
    : desktop_(desktop), state_(programFolder, GleanerState::CookieFileIn(programFolder)),
      srvInfo_(CSrvInfo::BaseAddressesFromEnvironment(), &state_.cookies),
      port_(std::make_unique<GuiWindowPort>(desktop)), window_(std::make_unique<CGleanerDlg>(*this))
{
    port_->Attach(*window_);
    listRun_ = std::make_unique<ListRun>(state_, *port_);
    downloadRun_ = std::make_unique<DownloadRun>(state_, *port_);
    thumbRun_ = std::make_unique<ThumbConvertRun>(state_, *port_);
    // The loader is published through store() so that the runs' threads can reach it through the
    // state.
    state_.covers.store(&coverLoader_);
    window_->GridWidget().SetThumbnails(&thumbnails_);
}

GleanerApp::~GleanerApp()
{
    Shutdown();
}

QWebEngineProfile *GleanerApp::BrowserProfile()
{
    if (!loginProfile_)
        loginProfile_ = std::make_unique<LoginProfile>(state_.ProgramFolder(), state_.cookies);
    return loginProfile_->Profile();
}

void GleanerApp::Init()
{
    window_->OnInitDialog();
    // A hook replaces OnStartupDone and must call it itself.
    if (startupHook_)
        startupHook_(*this);
    else
        window_->OnStartupDone();
}

void GleanerApp::RunStartup(bool withSplash)
{
    if (withSplash) {
        splash_ = new CSplashScreenEx;
        // The splash deletes itself on close or after fading out; splash_ is a QPointer, so it
        // turns null then, which OnStartupResult's check relies on.
        splash_->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(splash_, &CSplashScreenEx::EscapePressed, qApp,
                         [] { QCoreApplication::exit(0); });
        QObject::connect(splash_, &CSplashScreenEx::FadedOut, splash_, &QObject::deleteLater);
        splash_->ShowSplash();
    }
    startupTask_ = std::make_unique<StartupTask>(srvInfo_, SiteRecognition::BuiltInSiteNames());
    // With the window as context, the lambda runs on the window's thread, queued when the task
    // emits from its own thread.
    QObject::connect(startupTask_.get(), &StartupTask::WM_STARTUP_DONE, window_.get(),
                     [this](const StartupResult &result) { OnStartupResult(result); });
    startupTask_->Start();
}

void GleanerApp::OnStartupResult(const StartupResult &result)
{
    // A result arriving after Shutdown is ignored.
    if (IsShutDown())
        return;
    if (splash_)
        splash_->FadeOut();
    window_->ShowStartupResult(result);
    if (result.verdict.kind == UpdateVerdict::Newer) {
        port_->MessageBox(UpdateCheck::NewerMessage(result.verdict));
        desktop_.OpenPage(QUrl(result.verdict.updatePage));
        // The program ends only after the message has been dismissed and the page opened, and then
        // after a further delay.
        QTimer::singleShot(UpdateCheck::kExitDelayMs, qApp, [] { QCoreApplication::exit(0); });
    }
}

bool GleanerApp::IsShutDown() const
{
    // Only Shutdown closes the port.
    return port_->IsClosing();
}

void GleanerApp::Shutdown()
{
    // Guards the second call, which the destructor makes after an explicit Shutdown.
    if (port_->IsClosing())
        return;
    // Closing first releases every run thread waiting in a router call, so the Waits below cannot
    // deadlock.
    port_->BeginClosing();
    if (startupTask_)
        startupTask_->Stop();
    // Every stop is requested before any Wait, so the runs wind down at the same time.
    listRun_->RequestStop();
    downloadRun_->RequestStop();
    thumbRun_->RequestStop();
    listRun_->Wait();
    downloadRun_->Wait();
    thumbRun_->Wait();
}

void GleanerApp::StopThumbConversion()
{
    if (thumbRun_->IsFinished())
        return;
    thumbRun_->RequestStop();
    // Serving the router lets a run that is blocked on a window call finish; waiting without
    // serving would leave it blocked.
    port_->Router().ServeUntil([this] { return thumbRun_->IsFinished(); });
    thumbRun_->Wait();
}
