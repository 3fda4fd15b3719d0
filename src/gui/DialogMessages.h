#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// How a settings dialog shows a message box: by default a modal box with an OK button over the
// dialog; tests install a sink that records the text instead, so nothing blocks. GUI thread.
using MessageSink = std::function<void(const QString &text)>;

// Shows `text` in a modal box with an OK button, captioned `caption`, over `parent`.
void ShowMessageBox(QWidget *parent, const QString &caption, const QString &text);
