/*
 * Implements the desktop calls with Qt's standard dialogs and QDesktopServices; each dialog is a
 * local modal object run with exec, so each of these calls returns only after the user has
 * dismissed it.
 */
#include "DesktopServices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

void SystemDesktop::ShowMessage(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool SystemDesktop::AskYesNo(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // No is the default, so pressing Enter without choosing answers false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString SystemDesktop::ChooseSaveFile(QWidget *parent, const QString &filter, const QString &suffix)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix); // also what the overwrite question is asked about
    // Both a cancel and an accept without any selected file answer an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void SystemDesktop::OpenFolder(const QString &path)
{
    // The path becomes a file URL; openUrl's result is dropped, so a folder that cannot be shown
    // is not reported.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SystemDesktop::OpenPage(const QUrl &page)
{
    QDesktopServices::openUrl(page);
}

QString SystemDesktop::DocumentsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
