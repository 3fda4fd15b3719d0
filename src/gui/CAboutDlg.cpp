/*
 * Builds the about box at fixed dialog-unit positions and fills its two text lines from static
 * strings, so the texts can be read without opening the box. Line maps the two control ids to
 * their labels and gives null for any other id.
 */
#include "CAboutDlg.h"

#include "AppIcon.h"
#include "DialogUnits.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    const DialogUnits du = SetUpFixedDialog(*this, QStringLiteral("关于"), 210, 79);

    auto *group = new QGroupBox(ProductName(), this);
    group->setGeometry(du.ToPixels(7, 4, 142, 68));

    auto *icon = new QLabel(this);
    const QRect iconRect = du.ToPixels(15, 20, 21, 20);
    // The icon is kept square from the smaller side of its template rectangle so the pixmap is not
    // stretched: 40 by 38 pixels gives 38.
    const int side = std::min(iconRect.width(), iconRect.height());
    icon->setGeometry(iconRect.x(), iconRect.y(), side, side);
    icon->setPixmap(MakeAppIcon().pixmap(side, side));
    icon->setAccessibleName(QStringLiteral("程序图标"));

    version_ = new QLabel(this);
    // The id serves as the object name, so the label can be found by its number.
    version_->setObjectName(QString::number(IDC_VERSION));
    version_->setGeometry(du.ToPixels(42, 20, 104, 10));
    about_ = new QLabel(this);
    about_->setObjectName(QString::number(IDC_ABOUT_LINE));
    about_->setWordWrap(true);
    about_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    about_->setGeometry(du.ToPixels(42, 34, 104, 34));

    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setGeometry(du.ToPixels(155, 58, 48, 14));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    // What OnInitDialog sets when the box opens.
    version_->setText(VersionLine());
    version_->setAccessibleName(VersionLine());
    about_->setText(AboutLine());
    about_->setAccessibleName(AboutLine());
    // The focus starts on the default button, so Enter closes the box.
    ok_->setFocus();
}

QString CAboutDlg::ProductName()
{
    return QStringLiteral("晴岚 gleaner");
}

QString CAboutDlg::VersionLine()
{
    return QStringLiteral("版本号：15.04.08.01");
}

QString CAboutDlg::AboutLine()
{
    return QStringLiteral("LOFTER插画收集器：按相册下载博客中的图片。");
}

QLabel *CAboutDlg::Line(int id) const
{
    if (id == IDC_VERSION)
        return version_;
    if (id == IDC_ABOUT_LINE)
        return about_;
    return nullptr;
}
