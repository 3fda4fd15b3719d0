#pragma once

#include "DialogMessages.h"

#include "settings/DownParams.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The download settings dialog: worker count, read time-out and the size limits of the
// pictures to keep, for one site kind. Edits the DownParams behind the pointer given at
// construction (owned by the caller; the window passes a copy and stores it only when the
// dialog ends with OK). "确 定" stores the four values, then accepts them only when the worker
// count is 1 to 15 and the time-out at least 10 (ReadDownEdits); otherwise it shows "参数错误"
// and stays open. There is no cancel button: the close button and Esc cancel.
//
// Controls carry their template ids as object names ("1002"). GUI thread.
class CDlgDownSet : public QDialog {
    Q_OBJECT

public:
    static constexpr int IDD = 131;
    static constexpr int IDC_MIN_SIZE = 1000;
    static constexpr int IDC_MAX_SIZE = 1001;
    static constexpr int IDC_THREADS = 1002;
    static constexpr int IDC_TIMEOUT = 1003;
    static constexpr int IDC_CONFIRM = 1023;

    CDlgDownSet(DownParams *params, QWidget *parent = nullptr);

    // Fills the four edits from the record. Runs once, from the constructor.
    void OnInitDialog();
    // Command 1023: stores, checks, ends with OK or stays open.
    void OnConfirm();

    void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }
    QLineEdit *Edit(int id) const;
    QPushButton *ConfirmButton() const { return confirm_; }

private:
    DownParams *params_;
    MessageSink messageSink_;
    QLineEdit *threads_ = nullptr;
    QLineEdit *timeout_ = nullptr;
    QLineEdit *minSize_ = nullptr;
    QLineEdit *maxSize_ = nullptr;
    QPushButton *confirm_ = nullptr;
};
