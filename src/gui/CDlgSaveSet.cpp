/*
 * Builds the naming settings dialog, loads a NamingRecord into six line edits and two radio
 * groups, and writes them back when the user confirms. The constructor creates the controls in
 * template order, installs a message sink that shows a message box, and calls OnInitDialog to fill
 * the controls from the record. OnConfirm reads the edit texts in the record's field order and
 * both groups' checked ids, then replaces the whole record with ApplyNamingEdits' result before
 * accepting. Edit finds an edit by template id through kEditIds, and Radio finds a radio button
 * through the object name that place sets.
 */
#include "CDlgSaveSet.h"

#include "DialogUnits.h"

#include "settings/SettingsEdits.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace {

// Edit ids in the record's field order: file prefix, file suffix, replace-from, replace-to,
// folder prefix, folder suffix.
constexpr int kEditIds[6] = {CDlgSaveSet::IDC_FILE_PREFIX,   CDlgSaveSet::IDC_FILE_SUFFIX,
                             CDlgSaveSet::IDC_REPLACE_FROM,  CDlgSaveSet::IDC_REPLACE_TO,
                             CDlgSaveSet::IDC_FOLDER_PREFIX, CDlgSaveSet::IDC_FOLDER_SUFFIX};

} // namespace

// The record is read by OnInitDialog at the end of this constructor, so the pointer must already
// point at a live record when the dialog is built.
CDlgSaveSet::CDlgSaveSet(NamingRecord *record, QWidget *parent) : QDialog(parent), record_(record)
{
    // The DialogUnits returned here are what every place call uses to turn template coordinates
    // into pixels.
    const DialogUnits du = SetUpFixedDialog(*this, QStringLiteral("设置"), 265, 154);

    // An id of 0 leaves the widget without an object name, so labels and group boxes cannot be
    // found by id.
    auto place = [&](QWidget *widget, int id, int x, int y, int w, int h) {
        widget->setGeometry(du.ToPixels(x, y, w, h));
        if (id > 0)
            widget->setObjectName(QString::number(id));
    };
    auto label = [&](const QString &text, int x, int y, int w, int h) {
        auto *widget = new QLabel(text, this);
        place(widget, 0, x, y, w, h);
        return widget;
    };
    // `field` indexes both kEditIds and edits_, which keeps each template id paired with its slot;
    // Edit(id) relies on that pairing.
    auto edit = [&](int field, const QString &name, int x, int y, int w, int h) {
        auto *widget = new QLineEdit(this);
        widget->setAccessibleName(name);
        place(widget, kEditIds[field], x, y, w, h);
        edits_[field] = widget;
        return widget;
    };
    // `index` becomes the button's id inside the group, and that is what checkedId returns and
    // what OnInitDialog compares with the record's mode index. The template id only becomes the
    // object name.
    auto radio = [&](QButtonGroup *group, int index, int id, const QString &text, int x, int y) {
        auto *widget = new QRadioButton(text, this);
        place(widget, id, x, y, 35, 12);
        group->addButton(widget, index);
        return widget;
    };

    // Creation order is the tab order of the template.
    auto *fileGroup = new QGroupBox(QStringLiteral("文件名"), this);
    place(fileGroup, 0, 7, 7, 251, 77);
    label(QStringLiteral("前缀"), 11, 33, 20, 9)
        ->setBuddy(edit(0, QStringLiteral("文件名前缀"), 31, 31, 67, 12));
    nameModes_ = new QButtonGroup(this);
    nameModes_->setExclusive(true);
    // The list needs at least three entries, because `at` is called with 0, 1 and 2.
    const QStringList nameTexts = NameModeTexts();
    radio(nameModes_, 0, IDC_NAME_BY_DESCRIPTION, nameTexts.at(0), 118, 15);
    radio(nameModes_, 1, IDC_NAME_BY_NUMBER, nameTexts.at(1), 118, 31);
    radio(nameModes_, 2, IDC_NAME_BY_ADDRESS, nameTexts.at(2), 118, 47);
    label(QStringLiteral("后缀"), 167, 33, 20, 9)
        ->setBuddy(edit(1, QStringLiteral("文件名后缀"), 187, 31, 67, 12));
    edit(2, QStringLiteral("要替换的文字"), 11, 65, 87, 12);
    label(QStringLiteral("替换为"), 120, 67, 31, 10)
        ->setBuddy(edit(3, QStringLiteral("替换为"), 167, 65, 87, 12));

    auto *folderGroup = new QGroupBox(QStringLiteral("相册路径(相册名)"), this);
    place(folderGroup, 0, 7, 89, 251, 39);
    label(QStringLiteral("前缀"), 11, 106, 20, 9)
        ->setBuddy(edit(4, QStringLiteral("相册路径前缀"), 31, 103, 67, 12));
    folderModes_ = new QButtonGroup(this);
    folderModes_->setExclusive(true);
    // The list needs at least two entries, for the two folder modes.
    const QStringList folderTexts = FolderModeTexts();
    radio(folderModes_, 0, IDC_FOLDER_BY_ALBUM, folderTexts.at(0), 118, 97);
    radio(folderModes_, 1, IDC_FOLDER_NONE, folderTexts.at(1), 118, 112);
    label(QStringLiteral("后缀"), 167, 106, 20, 9)
        ->setBuddy(edit(5, QStringLiteral("相册路径后缀"), 187, 103, 67, 12));

    helpLink_ = new QLabel(QStringLiteral("<a href=\"#\">前后缀说明</a>"), this);
    helpLink_->setTextFormat(Qt::RichText);
    helpLink_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    helpLink_->setAccessibleName(QStringLiteral("前后缀说明"));
    helpLink_->setToolTip(QStringLiteral("前后缀说明 (F1)"));
    place(helpLink_, IDC_HELP_LINK, 12, 134, 49, 9);
    // The link's href is never followed; activating it only runs OnHelpLink.
    connect(helpLink_, &QLabel::linkActivated, this, &CDlgSaveSet::OnHelpLink);
    // The link's key: F1 shows the same help.
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &CDlgSaveSet::OnHelpLink);

    confirm_ = new QPushButton(QStringLiteral("确 定"), this);
    confirm_->setAccessibleName(QStringLiteral("确定"));
    place(confirm_, IDC_CONFIRM, 206, 131, 49, 16);
    confirm_->setDefault(true);
    connect(confirm_, &QPushButton::clicked, this, &CDlgSaveSet::OnConfirm);

    // The sink is set here so the help link works from the first show. SetMessageSink can replace
    // it afterwards.
    messageSink_ = [this](const QString &text) { ShowMessageBox(this, windowTitle(), text); };
    OnInitDialog();
}

void CDlgSaveSet::OnInitDialog()
{
    const NamingEdits edits = NamingEditsOf(*record_);
    const QString texts[6] = {edits.filePrefix, edits.fileSuffix,   edits.replaceFrom,
                              edits.replaceTo,  edits.folderPrefix, edits.folderSuffix};
    for (int i = 0; i < 6; ++i)
        edits_[i]->setText(texts[i]);
    // An exclusive group cannot be emptied by unchecking; switching exclusivity off for the
    // moment can.
    auto select = [](QButtonGroup *group, int index) {
        group->setExclusive(false);
        for (QAbstractButton *button : group->buttons())
            button->setChecked(group->id(button) == index);
        group->setExclusive(true);
    };
    // For example, a name mode index of 3 matches none of the ids 0 to 2, so every button ends
    // unchecked and NameModeIndex returns -1.
    select(nameModes_, edits.nameModeIndex);
    select(folderModes_, edits.folderModeIndex);
    edits_[0]->setFocus();
}

int CDlgSaveSet::NameModeIndex() const
{
    return nameModes_->checkedId();
}

int CDlgSaveSet::FolderModeIndex() const
{
    return folderModes_->checkedId();
}

void CDlgSaveSet::OnConfirm()
{
    NamingEdits edits;
    edits.filePrefix = edits_[0]->text();
    edits.fileSuffix = edits_[1]->text();
    edits.replaceFrom = edits_[2]->text();
    edits.replaceTo = edits_[3]->text();
    edits.folderPrefix = edits_[4]->text();
    edits.folderSuffix = edits_[5]->text();
    edits.nameModeIndex = NameModeIndex();
    edits.folderModeIndex = FolderModeIndex();
    *record_ = ApplyNamingEdits(*record_, edits);
    accept();
}

void CDlgSaveSet::OnHelpLink()
{
    messageSink_(NamingHelpText());
}

// This is a linear search over the six edit ids. Any other id, such as IDC_CONFIRM, returns
// nullptr.
QLineEdit *CDlgSaveSet::Edit(int id) const
{
    for (int i = 0; i < 6; ++i) {
        if (kEditIds[i] == id)
            return edits_[i];
    }
    return nullptr;
}

QRadioButton *CDlgSaveSet::Radio(int id) const
{
    // The radio buttons are direct children of the dialog, not of the group boxes, so the
    // direct-child search finds them. The type filter means an id such as IDC_HELP_LINK, which
    // also names a widget, still returns nullptr here.
    return findChild<QRadioButton *>(QString::number(id), Qt::FindDirectChildrenOnly);
}
