#pragma once

#include "DialogMessages.h"

#include "settings/NamingRecord.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The file-name settings dialog: prefix and suffix of picture names, one replace pair, the
// source of a picture's name, prefix and suffix of album folders and whether the album name
// is used. Edits the NamingRecord behind the pointer given at construction (owned by the
// caller; the window passes a copy and stores it only when the dialog ends with OK).
// "确 定" cuts each text to 38 characters and stores the modes (ApplyNamingEdits); a mode byte
// outside its radio group shows no button selected and is kept unless the user picks one.
// The link "前后缀说明" (and F1) shows the help on prefixes, suffixes and escapes. There is no
// cancel button: the close button and Esc cancel.
//
// Controls carry their template ids as object names ("1016"). GUI thread.
class CDlgSaveSet : public QDialog {
    Q_OBJECT

public:
    static constexpr int IDD = 130;
    static constexpr int IDC_FILE_PREFIX = 1000;
    static constexpr int IDC_FILE_SUFFIX = 1001;
    static constexpr int IDC_FOLDER_PREFIX = 1002;
    static constexpr int IDC_FOLDER_SUFFIX = 1003;
    static constexpr int IDC_HELP_LINK = 1010;
    static constexpr int IDC_NAME_BY_DESCRIPTION = 1016;
    static constexpr int IDC_NAME_BY_NUMBER = 1017;
    static constexpr int IDC_NAME_BY_ADDRESS = 1018;
    static constexpr int IDC_FOLDER_BY_ALBUM = 1019;
    static constexpr int IDC_FOLDER_NONE = 1020;
    static constexpr int IDC_REPLACE_FROM = 1021;
    static constexpr int IDC_REPLACE_TO = 1022;
    static constexpr int IDC_CONFIRM = 1023;

    CDlgSaveSet(NamingRecord *record, QWidget *parent = nullptr);

    // Fills the edits and selects the radio buttons from the record. Runs once, from the
    // constructor.
    void OnInitDialog();
    // Command 1023: stores the edits and modes and ends with OK.
    void OnConfirm();
    // Click on 1010: shows the help text.
    void OnHelpLink();

    // The radio groups' selections (-1: none).
    int NameModeIndex() const;
    int FolderModeIndex() const;

    void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }
    QLineEdit *Edit(int id) const;
    QRadioButton *Radio(int id) const;
    QLabel *HelpLink() const { return helpLink_; }
    QPushButton *ConfirmButton() const { return confirm_; }

private:
    NamingRecord *record_;
    MessageSink messageSink_;
    QLineEdit *edits_[6] = {}; // in the record's field order
    QButtonGroup *nameModes_ = nullptr;
    QButtonGroup *folderModes_ = nullptr;
    QLabel *helpLink_ = nullptr;
    QPushButton *confirm_ = nullptr;
};
