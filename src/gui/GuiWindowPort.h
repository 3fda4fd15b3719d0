#pragma once

#include "GuiCallRouter.h"

#include "window/ControlState.h"
#include "window/WindowPort.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

class CGleanerDlg;
class DesktopServices;

// The main window as the runs see it: the WindowPort of the GUI. Every call is carried out on
// the GUI thread while the caller waits (GuiCallRouter); a call made on the GUI thread runs at
// once.
//
// Closing: BeginClosing (GUI thread) takes a snapshot of every control and switches the router
// to closing. From then on no call reaches the widgets: getters answer from the snapshot,
// setters change the snapshot, message boxes and "open folder" are dropped. The GUI thread may
// then join the runs.
//
// Owned by the application object; created before the main window (the grid routes its calls
// through Router()) and attached to it once the window stands. Lives on the GUI thread; the
// WindowPort functions may be called from any thread.
class GuiWindowPort : public QObject, public WindowPort {
public:
    explicit GuiWindowPort(DesktopServices &desktop);

    // GUI thread, before any run starts. The window must outlive every call of the port.
    void Attach(CGleanerDlg &window) { window_ = &window; }
    GuiCallRouter &Router() { return router_; }
    // GUI thread; idempotent.
    void BeginClosing();
    bool IsClosing() const { return router_.IsClosing(); }

    QString ControlText(int id) override;
    void SetControlText(int id, const QString &text) override;
    bool IsControlEnabled(int id) override;
    void EnableControl(int id, bool enabled) override;
    bool IsControlShown(int id) override;
    void ShowControl(int id, bool shown) override;
    bool IsChecked(int id) override;
    void SetChecked(int id, bool checked) override;
    void AppendHistory(int id, const QString &text) override;
    QStringList History(int id) override;
    void MessageBox(const QString &text) override;
    GridOps &Grid() override;
    void OpenFolder(const QString &path) override;
    void PicturesDone(int seconds, int jobCount) override;

private:
    // The state of control `id` as the widget shows it. GUI thread.
    ControlState Capture(int id) const;
    // The state of control `id`, read on the GUI thread, or, once closing, its snapshot.
    ControlState Read(int id);
    // `live` on the GUI thread, or, once closing, `offline` applied to the snapshot of `id`.
    void Tell(int id, std::function<void()> live,
              const std::function<void(ControlState &)> &offline);

    DesktopServices &desktop_;
    GuiCallRouter router_;
    CGleanerDlg *window_ = nullptr;
    mutable std::mutex snapMutex_;
    QHash<int, ControlState> snapshots_; // filled when closing begins
};
