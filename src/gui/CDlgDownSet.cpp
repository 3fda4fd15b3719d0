/*
 * Lays out the download settings dialog and moves values between the DownParams record and four
 * edits. OnInitDialog fills the edits through DownEditsOf. OnConfirm reads them back through
 * ReadDownEdits, writes the result to the record and then decides whether to close. Messages go
 * through messageSink_, which SetMessageSink can replace.
 */
#include "CDlgDownSet.h"

#include "DialogUnits.h"

#include "settings/SettingsEdits.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDlgDownSet::CDlgDownSet(DownParams *params, QWidget *parent) : QDialog(parent), params_(params)
{
    const DialogUnits du = SetUpFixedDialog(*this, QStringLiteral("设置"), 196, 137);

    auto *group = new QGroupBox(QStringLiteral("下载参数设置"), this);
    group->setGeometry(du.ToPixels(7, 7, 182, 106));

    // Label, then its edit: creation order is the tab order of the template.
    auto row = [&](const QString &text, const QString &name, int id, int y, int labelY) {
        auto *label = new QLabel(text, this);
        label->setGeometry(du.ToPixels(34, labelY, 57, 9));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        edit->setAccessibleName(name);
        edit->setGeometry(du.ToPixels(100, y, 61, 13));
        label->setBuddy(edit);
        return edit;
    };
    threads_ = row(QStringLiteral("线程数(1~15)："), QStringLiteral("线程数"), IDC_THREADS, 26, 28);
    timeout_ =
        row(QStringLiteral("超时(S, >=10)："), QStringLiteral("超时(秒)"), IDC_TIMEOUT, 46, 48);
    minSize_ = row(QStringLiteral("图片最小值(K)："), QStringLiteral("图片最小值(K)"), IDC_MIN_SIZE,
                   66, 68);
    maxSize_ = row(QStringLiteral("图片最大值(K)："), QStringLiteral("图片最大值(K)"), IDC_MAX_SIZE,
                   86, 89);

    confirm_ = new QPushButton(QStringLiteral("确 定"), this);
    confirm_->setObjectName(QString::number(IDC_CONFIRM));
    confirm_->setAccessibleName(QStringLiteral("确定"));
    confirm_->setGeometry(du.ToPixels(143, 116, 46, 16));
    confirm_->setDefault(true);
    connect(confirm_, &QPushButton::clicked, this, &CDlgDownSet::OnConfirm);

    // The default sink shows a message box under the dialog's own title; it is set before
    // OnInitDialog runs.
    messageSink_ = [this](const QString &text) { ShowMessageBox(this, windowTitle(), text); };
    OnInitDialog();
}

void CDlgDownSet::OnInitDialog()
{
    const DownEdits edits = DownEditsOf(*params_);
    threads_->setText(edits.threadCount);
    timeout_->setText(edits.timeoutSec);
    minSize_->setText(edits.minSizeK);
    maxSize_->setText(edits.maxSizeK);
    // The worker count starts focused with its text selected, so typing replaces it.
    threads_->setFocus();
    threads_->selectAll();
}

void CDlgDownSet::OnConfirm()
{
    const DownEditResult result =
        ReadDownEdits({threads_->text(), timeout_->text(), minSize_->text(), maxSize_->text()});
    *params_ = result.params;
    if (result.accepted) {
        accept();
        return;
    }
    messageSink_(DownParamsErrorText());
}

QLineEdit *CDlgDownSet::Edit(int id) const
{
    switch (id) {
    case IDC_THREADS:
        return threads_;
    case IDC_TIMEOUT:
        return timeout_;
    case IDC_MIN_SIZE:
        return minSize_;
    case IDC_MAX_SIZE:
        return maxSize_;
    default:
        return nullptr;
    }
}
