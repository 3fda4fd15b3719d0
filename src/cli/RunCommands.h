#pragma once

#include <QString>
#include <QStringList>

class GleanerState;
class WindowPort;

// What the two run commands (list, download) share: their option syntax and the state their
// runs start from. Main thread.

// An option with a value, written "--name=value" or "--name value".
struct OptionValue {
    QString name;
    QString value;
    bool hasValue = false; // false: "--name" was the last argument
};

// Reads the option at `args[i]`, which starts with "--"; moves `i` past a separate value.
OptionValue TakeOptionValue(const QStringList &args, qsizetype &i);

// As the window is once started: the settings loaded, the histories in their boxes, LOFTER as
// the site, and `address` in the address box.
void StartLikeTheWindow(GleanerState &state, WindowPort &window, const QString &address);
