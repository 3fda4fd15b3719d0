#pragma once

#include <QString>
#include <QStringList>

// What a window keeps of one control: its text, its enabled, shown and check states and its
// drop-down history. The defaults are those of a control nothing has changed yet. A plain value.
struct ControlState {
    QString text;
    bool enabled = true;
    bool shown = true;
    bool checked = false;
    QStringList history;
};
