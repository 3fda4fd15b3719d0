/*
 * Picks the locale for Qt's own catalogues, loads qtbase and qtwebengine from Qt's translations
 * folder, installs each one that loads, and keeps them so the destructor can remove them.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

QtTranslations::QtTranslations(const QLocale &locale)
{
    const QLocale chosen =
        locale.language() == QLocale::Chinese
            ? locale
            : QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase", "qtwebengine"}) {
        auto translator = std::make_unique<QTranslator>();
        // A catalogue missing for that locale is skipped, leaving Loaded false only when both
        // fail.
        if (!translator->load(chosen, QString::fromLatin1(catalogue), QStringLiteral("_"), folder))
            continue;
        QCoreApplication::installTranslator(translator.get());
        translators_.push_back(std::move(translator));
    }
}

QtTranslations::~QtTranslations()
{
    for (const auto &translator : translators_)
        QCoreApplication::removeTranslator(translator.get());
}
