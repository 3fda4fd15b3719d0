#include "GuiMain.h"

#include "CGleanerDlg.h"
#include "DesktopServices.h"
#include "GleanerApp.h"
#include "GleanerVersion.h"
#include "GuiWindowPort.h"
#include "LoginProfile.h"
#include "QtTranslations.h"

#include "window/ControlIds.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int RunGui(int argc, char **argv)
{
    PrepareBrowserEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gleaner"));
    QApplication::setApplicationVersion(QStringLiteral(GLEANER_VERSION));
    // Ties the window to its desktop entry (its icon and name in the shell).
    QGuiApplication::setDesktopFileName(QStringLiteral(GLEANER_APP_ID));
    const QtTranslations translations;
    SystemDesktop desktop;
    GleanerApp gleaner(QDir::currentPath(), desktop);
    CGleanerDlg &dialog = gleaner.Window();
    QApplication::setWindowIcon(dialog.windowIcon());
    // Esc ends the dialog without a close event; either way the program ends with it.
    QObject::connect(&dialog, &QDialog::finished, &app, &QCoreApplication::quit);
    gleaner.SetStartupHook([](GleanerApp &application) { application.RunStartup(true); });
    gleaner.Init();
    // The demo's address (and list start) apply once start-up has ended and the window is
    // ready for commands.
    const QString address = qEnvironmentVariable("GLEANER_ADDRESS");
    const bool startList = qEnvironmentVariable("GLEANER_DEMO_LIST") == QLatin1String("1");
    if (!address.isEmpty() || startList) {
        auto *waitReady = new QTimer(&dialog);
        waitReady->setInterval(50);
        QObject::connect(waitReady, &QTimer::timeout, &dialog,
                         [&dialog, waitReady, address, startList] {
                             if (!dialog.IsReady())
                                 return;
                             waitReady->stop();
                             if (!address.isEmpty())
                                 dialog.SetTextOf(IDC_ADDRESS, address);
                             if (startList)
                                 dialog.OnGetList();
                         });
        waitReady->start();
    }
    return app.exec();
}
