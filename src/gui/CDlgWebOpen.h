#pragma once

#include <QDialog>
#include <QString>

class CExplorer1;
class QLineEdit;
class QPushButton;
class QWebEngineProfile;

// Control ids of the login browser.
inline constexpr int IDC_WEB_ADDRESS = 1001; // address edit
inline constexpr int IDC_WEB_BROWSER = 1025; // the web view
inline constexpr int IDC_WEB_OPEN = 1026;    // "打开", the default button

// The login browser: a small web browser in a resizable dialog in which the user signs in to
// a service and then closes it by hand (its caption says so). The cookies the service sets go
// to the program's jar through the profile (LoginProfile), so later requests carry them.
//
// Set `startUrl` before the dialog first shows: OnInitDialog then opens it; without one the
// edit shows the clipboard's text and nothing is loaded. Closing hides the dialog (a modeless
// one stays until its owner destroys it). GUI thread; the profile must outlive the dialog.
class CDlgWebOpen : public QDialog {
    Q_OBJECT
public:
    explicit CDlgWebOpen(QWebEngineProfile *profile, QWidget *parent = nullptr);

    // The address to open when the dialog starts.
    QString startUrl;

    // Runs once, when the dialog first shows: centres it on its parent (the screen without
    // one), then fills the edit and opens startUrl, or shows the clipboard's text untrimmed.
    void OnInitDialog();
    // Opens the edit's text (button 1026, Enter).
    void OnOpen();

    CExplorer1 &Browser() const { return *browser_; }
    QLineEdit &AddressEdit() const { return *address_; }
    QPushButton &OpenButton() const { return *open_; }

protected:
    void showEvent(QShowEvent *event) override;
    // OnSize: the browser reaches the right and bottom edges, the button keeps its size with
    // its right edge at the right edge, the edit ends 5 pixels left of the button.
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnSize(int width, int height);

    QLineEdit *address_ = nullptr;
    QPushButton *open_ = nullptr;
    CExplorer1 *browser_ = nullptr;
    bool initialised_ = false;
};
