#pragma once

// The application for tests: its program folder and documents folder in a temporary folder,
// message boxes recorded instead of shown, folders and pages recorded instead of opened, menu
// dialogs recorded and closed at once.
// Plus mouse clicks on the grid and a gate with which a fake page answers only when the test
// lets it.

#include "CGleanerDlg.h"
#include "CMyGridCtrl.h"
#include "DesktopServices.h"
#include "FakeLofter.h"
#include "GleanerApp.h"
#include "GuiWindowPort.h"
#include "MainMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace guitest {

// The desktop of the tests: message boxes, opened folders and pages are recorded, nothing is
// shown or started; the documents folder is a temporary one.
class RecordingDesktop : public DesktopServices {
public:
    void ShowMessage(QWidget *, const QString &, const QString &text) override
    {
        messages.append(text);
    }
    bool AskYesNo(QWidget *, const QString &caption, const QString &text) override
    {
        questions.append(caption + QLatin1Char('|') + text);
        return yesAnswer;
    }
    QString ChooseSaveFile(QWidget *, const QString &filter, const QString &suffix) override
    {
        saveDialogs.append(filter + QLatin1Char('|') + suffix);
        // As the file dialog does: a name without an extension gets `suffix`.
        if (!saveAnswer.isEmpty() && !suffix.isEmpty() && QFileInfo(saveAnswer).suffix().isEmpty())
            return saveAnswer + QLatin1Char('.') + suffix;
        return saveAnswer;
    }
    void OpenFolder(const QString &path) override { opened.append(path); }
    void OpenPage(const QUrl &page) override { pages.append(page); }
    QString DocumentsFolder() const override { return documentsFolder; }

    QString documentsFolder;
    QStringList messages;
    QStringList opened;
    QStringList questions;   // "caption|text" of every Yes/No question
    bool yesAnswer = false;  // the answer to them
    QStringList saveDialogs; // "filter|suffix" of every save dialog
    QString saveAnswer;      // the path the save dialogs answer (empty: cancelled)
    QList<QUrl> pages;
};

struct GuiHarness {
    // `clipboard`: the clipboard text at start-up.
    explicit GuiHarness(const QString &clipboard = QString())
    {
        programFolder = dir.path() + QStringLiteral("/prog/");
        documentsFolder = dir.path() + QStringLiteral("/docs");
        QDir().mkpath(programFolder);
        QDir().mkpath(documentsFolder);
        desktop.documentsFolder = documentsFolder;
        QGuiApplication::clipboard()->setText(clipboard);
        MakeApp();
    }

    void Init() { app->Init(); }
    // The program ends and starts again in the same folder.
    void Restart()
    {
        app.reset();
        MakeApp();
        Init();
    }

    GuiWindowPort &Port() { return app->Port(); }
    QString Text(int id) { return Port().ControlText(id); }
    bool Enabled(int id) { return Port().IsControlEnabled(id); }
    QStringList Messages() const { return desktop.messages; }

    QTemporaryDir dir;
    QString programFolder;
    QString documentsFolder;
    RecordingDesktop desktop;
    QStringList &opened = desktop.opened;
    QStringList dialogs;
    std::unique_ptr<GleanerApp> app;
    CGleanerDlg *window = nullptr;

private:
    void MakeApp()
    {
        app = std::make_unique<GleanerApp>(programFolder, desktop);
        window = &app->Window();
        // Menu dialogs never block a test: they are recorded and answered with "closed".
        window->Menu().SetDialogRunner([this](QDialog &dialog) {
            dialogs.append(dialog.windowTitle());
            return int(QDialog::Rejected);
        });
    }
};

// Appends `count` rows to the grid: "<i + 1>" and "相册 <i>" in columns 0 and 1, album index i
// as the data of column 0.
inline void FillRows(CMyGridCtrl &grid, int count)
{
    for (int i = 0; i < count; ++i) {
        const int row = grid.AppendRow();
        grid.SetCellText(row, 0, QString::number(i + 1));
        grid.SetCellText(row, 1, QStringLiteral("相册 %1").arg(i));
        grid.SetCellData(row, 0, i);
    }
}

// A left click at the centre of grid cell (row, col), as the mouse sends it.
inline void ClickCell(CMyGridCtrl &grid, int row, int col)
{
    const QPoint at = grid.CellRect(row, col).center();
    QWidget *target = grid.viewport();
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// A reply that waits until the test opens the gate (or a 30 s watchdog passes).
struct Gate {
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);

    testsupport::Handler Hold(testsupport::Reply reply) const
    {
        return [open = open, reply](const testsupport::RecordedRequest &) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!open->load() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return reply;
        };
    }
    void Open() const { open->store(true); }
};

} // namespace guitest
