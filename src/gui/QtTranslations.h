#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

// Qt's own texts (the buttons of message boxes, the file dialogs) in the user's language, or in
// Simplified Chinese when that language is not Chinese: the window is Chinese throughout.
// Installs the translators into the running QCoreApplication while it lives; removes them when
// it goes. GUI thread.
class QtTranslations {
public:
    explicit QtTranslations(const QLocale &locale = QLocale::system());
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // True when at least one catalogue was found and installed.
    bool Loaded() const { return !translators_.empty(); }

private:
    std::vector<std::unique_ptr<QTranslator>> translators_;
};
