#include "LoginProfile.h"

#include "net/BrowserCookie.h"
#include "net/CookieStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkCookie>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <unistd.h>

namespace {

// Coalesces the many cookie changes of one sign-in into one write of the cookie file.
constexpr int kSaveDelayMs = 500;

CookieRecord RecordOf(const QNetworkCookie &cookie)
{
    return BrowserCookie(cookie.name(), cookie.value(), cookie.domain(), cookie.path(),
                         cookie.isSessionCookie() ? QDateTime() : cookie.expirationDate(),
                         cookie.isSecure(), cookie.isHttpOnly());
}

} // namespace

void PrepareBrowserEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium will not start as root with its sandbox on; as root the sandbox would protect
    // nothing the user could not reach anyway. Any other user keeps it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QString LoginProfile::StorageFolderIn(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("browser"));
}

LoginProfile::LoginProfile(const QString &programFolder, CookieStore &cookies, QObject *parent)
    : QObject(parent), cookies_(cookies)
{
    const QString folder = StorageFolderIn(programFolder);
    profile_ = new QWebEngineProfile(QStringLiteral("gleaner"), this);
    profile_->setPersistentStoragePath(folder);
    profile_->setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    profile_->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh;q=0.9,en;q=0.5"));

    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(kSaveDelayMs);
    connect(saveTimer_, &QTimer::timeout, this, [this] { cookies_.Save(); });

    QWebEngineCookieStore *store = profile_->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &LoginProfile::OnCookieAdded);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &LoginProfile::OnCookieRemoved);
}

LoginProfile::~LoginProfile()
{
    if (saveTimer_->isActive())
        cookies_.Save();
}

void LoginProfile::OnCookieAdded(const QNetworkCookie &cookie)
{
    // A cookie the jar cannot keep (see CookieStore::ImportCookie) is the browser's alone.
    if (cookies_.ImportCookie(RecordOf(cookie)))
        saveTimer_->start();
}

void LoginProfile::OnCookieRemoved(const QNetworkCookie &cookie)
{
    const CookieRecord record = RecordOf(cookie);
    if (cookies_.RemoveCookie(record.domain, record.path, record.name))
        saveTimer_->start();
}
