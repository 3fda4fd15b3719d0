#pragma once

#include <QObject>
#include <QString>

class CookieStore;
class QNetworkCookie;
class QTimer;
class QWebEngineProfile;

// What the browser engine needs before the QApplication exists: shared OpenGL contexts, and
// no sandbox when the program runs as root (Chromium refuses to start there with it). Call
// once in main(), before constructing the QApplication.
void PrepareBrowserEngine();

// The login browser's profile and its tie to the program's cookie jar.
//
// The profile is persistent and lives in "browser" in the program folder, so a service's
// "stay signed in" survives a restart in the browser; the cookie file keeps it for the HTTP
// engine. Every cookie the profile receives goes into the jar at once, and every cookie it
// drops (deleted by the service, overwritten, expired) leaves the jar, so a list or download
// run sends the session from its next request on. Persistent cookies are written to the
// cookie file shortly after they change (and when this object goes); session cookies stay in
// memory. Cookies flow one way: the jar's own cookies never enter the browser, and the
// browser's stored cookies enter the jar only when the browser sets them again, so a sign-out
// from the command line ("gleaner cookies clear") is not undone by opening the window.
//
// Owned by the application object, created on first use (the engine starts with it); GUI
// thread. Every page that uses Profile() must be destroyed before this object, and `cookies`
// must outlive it.
class LoginProfile : public QObject {
    Q_OBJECT
public:
    LoginProfile(const QString &programFolder, CookieStore &cookies, QObject *parent = nullptr);
    ~LoginProfile() override;
    LoginProfile(const LoginProfile &) = delete;
    LoginProfile &operator=(const LoginProfile &) = delete;

    QWebEngineProfile *Profile() const { return profile_; }
    // The profile's folder: "browser" in the program folder.
    static QString StorageFolderIn(const QString &programFolder);

private:
    void OnCookieAdded(const QNetworkCookie &cookie);
    void OnCookieRemoved(const QNetworkCookie &cookie);

    CookieStore &cookies_;
    QWebEngineProfile *profile_ = nullptr; // child of this object
    QTimer *saveTimer_ = nullptr;
};
