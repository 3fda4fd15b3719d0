/*
 * Carries the runs' reads and writes of window controls onto the GUI thread through the router,
 * and switches to a per-control snapshot once closing starts. Read and Tell are the two paths
 * every getter and setter takes: Read asks the router to run Capture and returns its result,
 * otherwise the stored snapshot; Tell asks the router to run the live change, otherwise applies
 * the offline change to the snapshot. BeginClosing fills the snapshots under snapMutex_ before the
 * router reports closing, so getters after that point find them. Message boxes and folder openings
 * have no offline form and are dropped once closing.
 */
#include "GuiWindowPort.h"

#include "CComboBox2.h"
#include "CGleanerDlg.h"
#include "CMyGridCtrl.h"
#include "DesktopServices.h"

#include <QCheckBox>

GuiWindowPort::GuiWindowPort(DesktopServices &desktop) : desktop_(desktop), router_(this) {}

void GuiWindowPort::BeginClosing()
{
    // A second call returns here, so snapshots that setters have changed offline since the first
    // call are not overwritten by fresh captures.
    if (router_.IsClosing())
        return;
    // With no window attached nothing is captured, and every later Read answers a
    // default-constructed ControlState.
    if (window_) {
        std::lock_guard lock(snapMutex_);
        for (int id : window_->ControlIds())
            snapshots_.insert(id, Capture(id));
    }
    // The router switches only after every control id of the window has its snapshot, so no Read
    // after IsClosing turns true misses one of them.
    router_.BeginClosing();
}

ControlState GuiWindowPort::Capture(int id) const
{
    ControlState snap;
    QWidget *widget = window_->Control(id);
    // An id with no widget gives an all-default state rather than failing.
    if (!widget)
        return snap;
    snap.text = window_->TextOf(id);
    snap.enabled = widget->isEnabled();
    snap.shown = !widget->isHidden();
    // Only a check box fills checked and only a CComboBox2 fills history; every other widget
    // leaves those fields at their defaults.
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        snap.checked = box->isChecked();
    if (auto *combo = qobject_cast<CComboBox2 *>(widget))
        snap.history = combo->History();
    return snap;
}

ControlState GuiWindowPort::Read(int id)
{
    if (!router_.IsClosing()) {
        // An empty optional from Call falls through to the snapshot, just as closing does.
        if (std::optional<ControlState> live =
                router_.Call<ControlState>([this, id] { return Capture(id); }))
            return *live;
    }
    // QHash::value answers a default ControlState for an id never captured, without inserting it.
    std::lock_guard lock(snapMutex_);
    return snapshots_.value(id);
}

void GuiWindowPort::Tell(int id, std::function<void()> live,
                         const std::function<void(ControlState &)> &offline)
{
    if (!router_.IsClosing() && router_.Run(std::move(live)))
        return;
    std::lock_guard lock(snapMutex_);
    // operator[] inserts a default state for an id never captured, so a setter after closing
    // creates the entry a later Read returns.
    offline(snapshots_[id]);
}

QString GuiWindowPort::ControlText(int id)
{
    return Read(id).text;
}

void GuiWindowPort::SetControlText(int id, const QString &text)
{
    // The live lambda copies text because it may run on the GUI thread; the offline one may take
    // it by reference since Tell applies it before returning.
    Tell(
        id, [this, id, text] { window_->SetTextOf(id, text); },
        [&text](ControlState &s) { s.text = text; });
}

bool GuiWindowPort::IsControlEnabled(int id)
{
    return Read(id).enabled;
}

void GuiWindowPort::EnableControl(int id, bool enabled)
{
    Tell(
        id,
        [this, id, enabled] {
            if (QWidget *widget = window_->Control(id))
                widget->setEnabled(enabled);
        },
        [enabled](ControlState &s) { s.enabled = enabled; });
}

bool GuiWindowPort::IsControlShown(int id)
{
    return Read(id).shown;
}

void GuiWindowPort::ShowControl(int id, bool shown)
{
    Tell(
        id,
        [this, id, shown] {
            if (QWidget *widget = window_->Control(id))
                widget->setVisible(shown);
        },
        [shown](ControlState &s) { s.shown = shown; });
}

bool GuiWindowPort::IsChecked(int id)
{
    return Read(id).checked;
}

void GuiWindowPort::SetChecked(int id, bool checked)
{
    Tell(
        id,
        [this, id, checked] {
            if (auto *box = qobject_cast<QCheckBox *>(window_->Control(id)))
                box->setChecked(checked);
        },
        [checked](ControlState &s) { s.checked = checked; });
}

void GuiWindowPort::AppendHistory(int id, const QString &text)
{
    Tell(
        id,
        [this, id, text] {
            if (auto *combo = qobject_cast<CComboBox2 *>(window_->Control(id)))
                combo->AppendHistory(text);
        },
        [&text](ControlState &s) { s.history.append(text); });
}

QStringList GuiWindowPort::History(int id)
{
    return Read(id).history;
}

void GuiWindowPort::MessageBox(const QString &text)
{
    if (router_.IsClosing())
        return;
    router_.Run([this, text] {
        // Checked again on the GUI thread: closing may begin between queuing this call and running
        // it.
        if (!router_.IsClosing())
            desktop_.ShowMessage(window_, CGleanerDlg::Caption(), text);
    });
}

GridOps &GuiWindowPort::Grid()
{
    // Goes straight to the window, not through the router, so the window must already be attached.
    return window_->GridWidget();
}

void GuiWindowPort::OpenFolder(const QString &path)
{
    if (router_.IsClosing())
        return;
    router_.Run([this, path] {
        if (!router_.IsClosing())
            desktop_.OpenFolder(path);
    });
}

void GuiWindowPort::PicturesDone(int seconds, int jobCount)
{
    // An album's pictures are done; the window keeps no per-album figures.
    Q_UNUSED(seconds);
    Q_UNUSED(jobCount);
}
