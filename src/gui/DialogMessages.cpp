/*
 * The default message sink's box: modal, without icon, with one OK button.
 */
#include "DialogMessages.h"

#include <QMessageBox>

void ShowMessageBox(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}
