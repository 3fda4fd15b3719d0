#include "DesktopServices.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QStandardPaths>

void SystemDesktop::ShowMessage(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void SystemDesktop::OpenFolder(const QString &path)
{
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
