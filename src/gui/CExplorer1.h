#pragma once

#include <QWebEngineView>

class QWebEngineProfile;

// The login browser's web view (control 1025). Pages open in the profile it is given, so
// their cookies reach the program's jar (LoginProfile). A page's request for a new window
// (a sign-in pop-up, a link with a target) opens in this view: the dialog has one view and
// the user closes the dialog, not pop-ups.
//
// GUI thread; the profile must outlive the view.
class CExplorer1 : public QWebEngineView {
    Q_OBJECT
public:
    CExplorer1(QWebEngineProfile *profile, QWidget *parent = nullptr);

    // Opens `address` as a browser's address bar does: an address without a scheme is taken
    // as a web address (http), a local path as a file.
    void Navigate(const QString &address);

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;
};
