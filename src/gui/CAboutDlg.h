#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the product name on a group box, the application icon, the version line
// (1014) and a line about the program (1015), and "确定". Run modally by "版本信息" and by the
// window's "关于" link. GUI thread.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int IDD = 100;
    static constexpr int IDC_VERSION = 1014;
    static constexpr int IDC_ABOUT_LINE = 1015;

    explicit CAboutDlg(QWidget *parent = nullptr);

    static QString ProductName();
    static QString VersionLine();
    static QString AboutLine();

    QLabel *Line(int id) const;
    QPushButton *OkButton() const { return ok_; }

private:
    QLabel *version_ = nullptr;
    QLabel *about_ = nullptr;
    QPushButton *ok_ = nullptr;
};
