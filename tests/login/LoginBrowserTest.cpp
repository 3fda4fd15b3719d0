// The login browser against the fake service: a sign-in in the browser reaches the runs'
// requests, a sign-out leaves them, a restart keeps what the service keeps; the dialog's
// layout and start; the "<登录>" menu.
//
// Every browser here runs in the application's own profile with a request filter that lets
// only loopback and local files through: the menu's real sign-in addresses are recorded as
// blocked, never fetched.

#include "../gui/GuiHarness.h"

#include "BlogListing.h"
#include "CComboBox2.h"
#include "CDlgWebOpen.h"
#include "CExplorer1.h"
#include "LoginProfile.h"
#include "QtPrint.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "download/DownloadRun.h"
#include "listing/ListRun.h"
#include "model/SiteRecognition.h"
#include "settings/LoginEntries.h"
#include "window/ControlIds.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

#include <mutex>

namespace {

using guitest::GuiHarness;
using testsupport::FakeBlog;
using testsupport::FakeLofter;
using testsupport::RecordedRequest;
using testsupport::Reply;
using testsupport::WaitFor;

// Lets the browser reach loopback and local pages only; records what it refused. Declared
// before the harness, so that it outlives the profile, which keeps a pointer to it.
class LoopbackOnly : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.isLocalFile() || url.scheme() == QLatin1String("data") ||
            url.host() == QLatin1String("127.0.0.1"))
            return;
        info.block(true);
        std::lock_guard lock(mutex_);
        blocked_.append(url);
    }
    QStringList BlockedTexts() const
    {
        QStringList texts;
        for (const QUrl &url : Blocked())
            texts.append(url.toString());
        return texts;
    }
    QList<QUrl> Blocked() const
    {
        std::lock_guard lock(mutex_);
        return blocked_;
    }

private:
    mutable std::mutex mutex_;
    QList<QUrl> blocked_;
};

// A service with a sign-in page: the form posts, the reply sets a session cookie and a
// persistent one and redirects, as sign-in pages do; /signout deletes the session cookie.
// The blog at /b/ answers its archive page only to the session.
struct SignInService {
    SignInService()
    {
        Reply form;
        form.body = "<html><head><title>sign in</title></head><body>"
                    "<form method=\"post\" action=\"/signin\"><input name=\"user\" value=\"u\">"
                    "<button type=\"submit\">登录</button></form></body></html>";
        lofter.ServeFixed("GET", QStringLiteral("/signin"), form);
        Reply signedIn;
        signedIn.status = 302;
        signedIn.headers = {{"Location", "/welcome"},
                            {"Set-Cookie", "sid=abc123; Path=/"},
                            {"Set-Cookie", "stay=yes; Path=/; Max-Age=86400"}};
        lofter.ServeFixed("POST", QStringLiteral("/signin"), signedIn);
        Reply page;
        page.body = "<html><head><title>welcome</title></head><body>ok</body></html>";
        lofter.ServeFixed("GET", QStringLiteral("/welcome"), page);
        lofter.ServeFixed("GET", QStringLiteral("/echo"), page);
        Reply signedOut;
        signedOut.status = 302;
        signedOut.headers = {{"Location", "/welcome"}, {"Set-Cookie", "sid=; Path=/; Max-Age=0"}};
        lofter.ServeFixed("GET", QStringLiteral("/signout"), signedOut);

        FakeBlog blog = testsupport::PlainBlog(QStringLiteral("/b/"), QStringLiteral("Blog"), 3);
        lofter.AddBlog(blog);
        testsupport::ReplyOptions guarded;
        guarded.requiredCookie = "sid=abc123";
        lofter.SetOptions(QStringLiteral("/b/view"), guarded);
    }

    FakeLofter lofter;
};

bool JarHolds(GleanerApp &app, const QByteArray &name)
{
    for (const CookieRecord &cookie : app.State().cookies.Cookies()) {
        if (cookie.name == name)
            return true;
    }
    return false;
}

// The Cookie header of the last request for `path`.
QByteArray LastCookieHeader(const FakeLofter &lofter, const QString &path)
{
    const std::vector<RecordedRequest> requests = lofter.RequestsFor(path);
    return requests.empty() ? QByteArray("<no request>") : requests.back().Header("Cookie");
}

// The application's profile with the loopback filter.
QWebEngineProfile *FilteredProfile(GleanerApp &app, LoopbackOnly &filter)
{
    QWebEngineProfile *profile = app.BrowserProfile();
    profile->setUrlRequestInterceptor(&filter);
    return profile;
}

// Opens `dialog` and waits for its first page.
bool ShowAndLoad(CDlgWebOpen &dialog)
{
    bool loaded = false;
    // `loaded` lives on this frame: the connection must not outlive it, or a later page load
    // writes to a dead stack slot.
    const QMetaObject::Connection connection =
        QObject::connect(&dialog.Browser(), &QWebEngineView::loadFinished, &dialog,
                         [&loaded](bool) { loaded = true; });
    dialog.show();
    const bool done = WaitFor([&] { return loaded; });
    QObject::disconnect(connection);
    return done;
}

// Signs in through the service's form in `dialog` and waits until the jar has the session.
void SignIn(GleanerApp &app, CDlgWebOpen &dialog, const FakeLofter &lofter)
{
    dialog.startUrl = lofter.Url(QStringLiteral("/signin"));
    ASSERT_TRUE(ShowAndLoad(dialog));
    dialog.Browser().page()->runJavaScript(QStringLiteral("document.forms[0].submit()"));
    ASSERT_TRUE(WaitFor([&] { return JarHolds(app, "sid") && JarHolds(app, "stay"); }));
}

ListEnd ListBlog(GuiHarness &h, const FakeLofter &lofter)
{
    h.Port().SetControlText(IDC_ADDRESS, lofter.Url(QStringLiteral("/b/")));
    qobject_cast<QPushButton *>(h.window->Control(IDC_GET_LIST))->click();
    EXPECT_TRUE(WaitFor([&] { return h.window->IsListFinished(); }));
    return h.window->List().Result();
}

TEST(LoginBrowser, SignInReachesTheListRunAndSignOutLeavesIt)
{
    SignInService service;
    FakeLofter &lofter = service.lofter;
    LoopbackOnly filter;
    GuiHarness h;
    h.Init();
    CDlgWebOpen dialog(FilteredProfile(*h.app, filter), h.window);

    // Before the sign-in the blog refuses the list run.
    EXPECT_NE(ListBlog(h, lofter), ListEnd::Completed);
    EXPECT_EQ(h.window->GridWidget().model()->rowCount(), 0);

    SignIn(*h.app, dialog, lofter);
    ASSERT_TRUE(WaitFor([&] {
        return dialog.Browser().url().toString() == lofter.Url(QStringLiteral("/welcome"));
    }));
    // The persistent cookie reaches the cookie file soon; the session cookie never does.
    const QString cookieFile = GleanerState::CookieFileIn(h.programFolder);
    ASSERT_TRUE(WaitFor([&] { return testsupport::ReadAll(cookieFile).contains("\tstay\tyes"); }));
    EXPECT_FALSE(testsupport::ReadAll(cookieFile).contains("abc123"));

    lofter.ClearRequests();
    EXPECT_EQ(ListBlog(h, lofter), ListEnd::Completed);
    EXPECT_EQ(h.window->GridWidget().model()->rowCount(), 3);
    EXPECT_TRUE(LastCookieHeader(lofter, QStringLiteral("/b/view")).contains("sid=abc123"));

    // The service deletes the session cookie: it leaves the jar, and the next request goes
    // without it.
    dialog.Browser().Navigate(lofter.Url(QStringLiteral("/signout")));
    ASSERT_TRUE(WaitFor([&] { return !JarHolds(*h.app, "sid"); }));
    EXPECT_TRUE(JarHolds(*h.app, "stay"));
    lofter.ClearRequests();
    EXPECT_NE(ListBlog(h, lofter), ListEnd::Completed);
    const QByteArray sent = LastCookieHeader(lofter, QStringLiteral("/b/view"));
    EXPECT_FALSE(sent.contains("sid=")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("stay=yes")) << sent.toStdString();
    EXPECT_TRUE(filter.Blocked().isEmpty())
        << filter.BlockedTexts().join(QLatin1Char(' ')).toStdString();
}

// A sign-in made while a download runs goes with the run's next request.
TEST(LoginBrowser, SignInDuringADownloadReachesItsNextRequest)
{
    SignInService service;
    FakeLofter &lofter = service.lofter;
    lofter.ClearOptions(); // the blog lists without a session here
    const FakeBlog blog = *lofter.Blog(QStringLiteral("/b/"));
    const QString firstPost = QStringLiteral("/b/post/") + blog.posts[0].permalink;
    guitest::Gate gate;
    Reply post;
    post.body = FakeLofter::PostPageText(blog.posts[0], lofter.Origin());
    lofter.Serve("GET", firstPost, gate.Hold(post));

    LoopbackOnly filter;
    GuiHarness h;
    h.Init();
    // One worker: one request at a time, in album order.
    DownParams params = h.app->State().settings.GetDownParams(SITE_KIND_LOFTER);
    params.threadCount = 1;
    h.app->State().settings.SetDownParams(SITE_KIND_LOFTER, params);
    DownRunOptions options;
    options.retryWaitSeconds = 0;
    options.singleWorkerPauseMs = 0;
    h.window->Download().SetOptions(options);
    h.Port().SetControlText(IDC_SAVE_PATH, h.dir.path() + QStringLiteral("/save/"));
    ASSERT_EQ(ListBlog(h, lofter), ListEnd::Completed);
    qobject_cast<QCheckBox *>(h.window->Control(IDC_SELECT_ALL))->click();

    qobject_cast<QPushButton *>(h.window->Control(IDC_DOWNLOAD))->click();
    ASSERT_TRUE(WaitFor([&] { return lofter.RequestsFor(firstPost).size() == 1; }))
        << h.Messages().join(QLatin1Char('|')).toStdString();
    CDlgWebOpen dialog(FilteredProfile(*h.app, filter), h.window);
    SignIn(*h.app, dialog, lofter);
    const std::size_t before = lofter.RequestCount();
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return h.window->IsDownloadFinished(); }));
    EXPECT_EQ(h.window->Download().Result(), DownEnd::Completed);

    const std::vector<RecordedRequest> requests = lofter.Requests();
    EXPECT_FALSE(LastCookieHeader(lofter, firstPost).contains("sid=")); // sent before
    ASSERT_GT(requests.size(), before);
    for (std::size_t i = before; i < requests.size(); ++i)
        EXPECT_TRUE(requests[i].Header("Cookie").contains("sid=abc123"))
            << requests[i].target.toStdString();
}

TEST(LoginBrowser, RestartKeepsThePersistentCookieAndDropsTheSessionCookie)
{
    SignInService service;
    FakeLofter &lofter = service.lofter;
    LoopbackOnly filter;
    GuiHarness h;
    h.Init();
    {
        CDlgWebOpen dialog(FilteredProfile(*h.app, filter), h.window);
        SignIn(*h.app, dialog, lofter);
    }

    h.Restart();

    // The engine: from the cookie file.
    EXPECT_TRUE(JarHolds(*h.app, "stay"));
    EXPECT_FALSE(JarHolds(*h.app, "sid"));
    // The browser: from its profile.
    CDlgWebOpen dialog(FilteredProfile(*h.app, filter), h.window);
    dialog.startUrl = lofter.Url(QStringLiteral("/echo"));
    lofter.ClearRequests();
    ASSERT_TRUE(ShowAndLoad(dialog));
    const QByteArray sent = LastCookieHeader(lofter, QStringLiteral("/echo"));
    EXPECT_TRUE(sent.contains("stay=yes")) << sent.toStdString();
    EXPECT_FALSE(sent.contains("sid=")) << sent.toStdString();
}

TEST(LoginBrowser, WithoutAStartAddressTheEditShowsTheClipboardAndNothingLoads)
{
    LoopbackOnly filter;
    GuiHarness h(QStringLiteral("  abc "));
    CDlgWebOpen dialog(FilteredProfile(*h.app, filter));
    dialog.show();
    EXPECT_EQ(dialog.AddressEdit().text(), QStringLiteral("  abc "));
    EXPECT_TRUE(dialog.Browser().url().isEmpty());
    EXPECT_TRUE(filter.Blocked().isEmpty());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("登录成功后手动关闭对话框"));
    EXPECT_TRUE(dialog.OpenButton().isDefault());
    // Every control is named for screen readers; the label names the edit it stands for.
    for (QWidget *control : std::initializer_list<QWidget *>{
             &dialog.AddressEdit(), &dialog.OpenButton(), &dialog.Browser()})
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), QStringLiteral("网址："));
    EXPECT_EQ(labels.first()->buddy(), &dialog.AddressEdit());

    // Enter in the edit opens its text, as the button does.
    dialog.AddressEdit().setText(QStringLiteral("http://example.invalid/login"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dialog.AddressEdit(), &enter);
    ASSERT_TRUE(WaitFor([&] { return !filter.Blocked().isEmpty(); }));
    EXPECT_EQ(filter.Blocked().first(), QUrl(QStringLiteral("http://example.invalid/login")));
}

TEST(LoginBrowser, ResizingKeepsTheButtonAtTheRightEdgeAndStretchesTheRest)
{
    LoopbackOnly filter;
    GuiHarness h;
    CDlgWebOpen dialog(FilteredProfile(*h.app, filter));
    dialog.show();
    const QSize button = dialog.OpenButton().size();
    const QRect editBefore = dialog.AddressEdit().geometry();
    const QPoint browserAt = dialog.Browser().geometry().topLeft();

    for (const QSize size : {dialog.size() + QSize(200, 150), dialog.size() - QSize(100, 80)}) {
        dialog.resize(size);
        QApplication::processEvents();
        const QRect view = dialog.Browser().geometry();
        EXPECT_EQ(view.topLeft(), browserAt);
        EXPECT_EQ(view.x() + view.width(), size.width());
        EXPECT_EQ(view.y() + view.height(), size.height());
        const QRect open = dialog.OpenButton().geometry();
        EXPECT_EQ(open.size(), button);
        EXPECT_EQ(open.x() + open.width(), size.width());
        const QRect edit = dialog.AddressEdit().geometry();
        EXPECT_EQ(edit.topLeft(), editBefore.topLeft());
        EXPECT_EQ(edit.height(), editBefore.height());
        EXPECT_EQ(edit.x() + edit.width() + 5, open.x());
    }
}

TEST(LoginMenu, TheFirstMenuHoldsTheTwelveLoginEntries)
{
    GuiHarness h;
    const QList<QMenu *> menus = h.window->Menu().Menus();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.first()->title(), QStringLiteral("<登录>"));
    const QList<std::pair<int, QString>> expected = {
        {32781, QStringLiteral("QQ空间/QQ群")},
        {32782, QStringLiteral("腾讯微博（登录时勾上下次自动登录）")},
        {32789, QStringLiteral("百度")},
        {32790, QStringLiteral("网易")},
        {32791, QStringLiteral("人人")},
        {32792, QStringLiteral("又拍（下载器没弹窗提示你登录，就不要在这里登录）")},
        {32793, QStringLiteral("美空")},
        {32794, QStringLiteral("新浪微博（登录时勾上下次自动登录）")},
        {32803, QStringLiteral("淘宝（强烈建议用小号登录）")},
        {32813, QStringLiteral("56")},
        {32815, QStringLiteral("虎扑")},
        {32795, QStringLiteral("自定义登录")},
    };
    QList<std::pair<int, QString>> shown;
    for (QAction *action : menus.first()->actions())
        shown.append({action->data().toInt(), action->text()});
    EXPECT_EQ(shown, expected);
}

// The modeless entries ("QQ空间/QQ群", "人人") stay beside the window; the next login entry
// destroys an open one first. Modal entries run without parent.
TEST(LoginMenu, ModelessEntriesStayUntilTheNextLoginEntry)
{
    LoopbackOnly filter;
    GuiHarness h;
    h.Init();
    FilteredProfile(*h.app, filter);
    MainMenu &menu = h.window->Menu();
    QStringList modalStarts;
    menu.SetDialogRunner([&](QDialog &dialog) {
        auto *login = qobject_cast<CDlgWebOpen *>(&dialog);
        EXPECT_NE(login, nullptr);
        if (login) {
            EXPECT_EQ(login->parentWidget(), nullptr);
            modalStarts.append(login->startUrl);
        }
        return int(QDialog::Rejected);
    });

    menu.OnMenuCommand(ID_LOGIN_RENREN);
    QPointer<CDlgWebOpen> renren = menu.LoginDialog();
    ASSERT_TRUE(renren);
    EXPECT_TRUE(renren->isVisible());
    EXPECT_EQ(renren->parentWidget(), h.window);
    EXPECT_EQ(renren->startUrl, QString::fromUtf8(FindLoginEntry(ID_LOGIN_RENREN)->startAddress));
    // Closing only hides it.
    renren->close();
    EXPECT_TRUE(renren);

    menu.OnMenuCommand(ID_LOGIN_QQ);
    EXPECT_FALSE(renren);
    QPointer<CDlgWebOpen> qq = menu.LoginDialog();
    ASSERT_TRUE(qq);

    menu.OnMenuCommand(ID_LOGIN_NETEASE);
    EXPECT_FALSE(qq);
    EXPECT_EQ(menu.LoginDialog(), nullptr);
    EXPECT_EQ(modalStarts, QStringList{QStringLiteral("https://www.lofter.com/login")});
}

TEST(LoginMenu, QqEntryAppendsTheDigitsOfTheAddressBoxWithTheFirstSubKind)
{
    qunsetenv("GLEANER_CONFIG_URLS");
    LoopbackOnly filter;
    GuiHarness h;
    h.app->SetStartupHook([](GleanerApp &app) { app.RunStartup(false); });
    h.Init();
    ASSERT_TRUE(WaitFor([&] { return h.window->IsReady(); }));
    FilteredProfile(*h.app, filter);
    // A QQ address selects the QQ site, which shows the sub-kind combo at its first item.
    h.window->AddressBox().setEditText(QStringLiteral("http://user.qzone.qq.com/123"));
    auto *subKind = qobject_cast<QComboBox *>(h.window->Control(IDC_SUB_KIND));
    ASSERT_GT(subKind->count(), 1);
    const QString home = QString::fromUtf8(FindLoginEntry(ID_LOGIN_QQ)->startAddress);

    struct Case {
        QString address;
        int subKind;
        QString start;
    };
    const Case cases[] = {
        {QStringLiteral(" 12345 "), 0, home + QStringLiteral("12345")},
        {QStringLiteral("abc"), 0, home},
        {QStringLiteral("12345"), 1, home},
    };
    for (const Case &c : cases) {
        h.Port().SetControlText(IDC_ADDRESS, c.address);
        subKind->setCurrentIndex(c.subKind);
        h.window->Menu().OnMenuCommand(ID_LOGIN_QQ);
        ASSERT_NE(h.window->Menu().LoginDialog(), nullptr);
        EXPECT_EQ(h.window->Menu().LoginDialog()->startUrl, c.start) << c.address.toStdString();
        EXPECT_EQ(h.window->Menu().LoginDialog()->AddressEdit().text(), c.start)
            << c.address.toStdString();
    }
}

// "自定义登录" starts at the shipped page, on which the user types any address.
TEST(LoginMenu, CustomLoginStartsAtTheShippedPageWhichOpensATypedAddress)
{
    SignInService service;
    LoopbackOnly filter;
    GuiHarness h;
    h.Init();
    FilteredProfile(*h.app, filter);
    const QString pages = QStringLiteral(GLEANER_PAGES_DIR);
    h.window->Menu().SetPageFolders({pages});
    QString started;
    QString typedTo;
    h.window->Menu().SetDialogRunner([&](QDialog &dialog) {
        auto &login = static_cast<CDlgWebOpen &>(dialog);
        started = login.startUrl;
        if (!ShowAndLoad(login))
            return int(QDialog::Rejected);
        // An address without a scheme, typed into the page's box and sent with Enter.
        const QString typed = service.lofter.Url(QStringLiteral("/welcome")).mid(7);
        login.Browser().page()->runJavaScript(
            QStringLiteral("document.getElementById('address').value = ' %1 ';"
                           "document.getElementById('go').requestSubmit();")
                .arg(typed));
        WaitFor([&] { return login.Browser().url().host() == QLatin1String("127.0.0.1"); });
        typedTo = login.Browser().url().toString();
        return int(QDialog::Rejected);
    });
    h.window->Menu().OnMenuCommand(ID_LOGIN_CUSTOM);
    EXPECT_EQ(started, QUrl::fromLocalFile(pages + QStringLiteral("/login.html")).toString());
    EXPECT_EQ(typedTo, service.lofter.Url(QStringLiteral("/welcome")));
    EXPECT_TRUE(filter.Blocked().isEmpty())
        << filter.BlockedTexts().join(QLatin1Char(' ')).toStdString();
}

} // namespace
