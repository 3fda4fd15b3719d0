#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// What the window asks of the desktop around it: message boxes, the file browser, the web
// browser and the user's documents folder. The program uses SystemDesktop; tests inject one
// that records instead of showing or starting anything.
//
// Owned by whoever starts the window (GuiMain, a test) and outliving the application object.
// Called on the GUI thread only.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // A modal message box with an OK button over `parent`; returns when it has been dismissed.
    virtual void ShowMessage(QWidget *parent, const QString &caption, const QString &text) = 0;
    // A modal question with the buttons Yes and No over `parent`; true for Yes.
    virtual bool AskYesNo(QWidget *parent, const QString &caption, const QString &text) = 0;
    // A modal save-file dialog with one file filter (e.g. "Text (*.txt)"); a name typed without
    // an extension gets `suffix` (no dot), and an existing file is overwritten only after
    // the user agrees. The chosen path, or empty when cancelled.
    virtual QString ChooseSaveFile(QWidget *parent, const QString &filter,
                                   const QString &suffix) = 0;
    // Shows the folder `path` in the file browser; does not wait for it.
    virtual void OpenFolder(const QString &path) = 0;
    // Opens `page` in the default web browser; does not wait. A page that cannot be opened is
    // not reported.
    virtual void OpenPage(const QUrl &page) = 0;
    // The user's documents folder, where the proposed save folder starts.
    virtual QString DocumentsFolder() const = 0;

protected:
    DesktopServices() = default;
    DesktopServices(const DesktopServices &) = default;
    DesktopServices &operator=(const DesktopServices &) = default;
};

// The real desktop: QMessageBox, QDesktopServices and QStandardPaths.
class SystemDesktop : public DesktopServices {
public:
    void ShowMessage(QWidget *parent, const QString &caption, const QString &text) override;
    bool AskYesNo(QWidget *parent, const QString &caption, const QString &text) override;
    QString ChooseSaveFile(QWidget *parent, const QString &filter, const QString &suffix) override;
    void OpenFolder(const QString &path) override;
    void OpenPage(const QUrl &page) override;
    QString DocumentsFolder() const override;
};
