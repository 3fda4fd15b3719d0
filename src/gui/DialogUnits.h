#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

// Converts the main window's layout, given in dialog units as in a dialog template, into
// pixels. One horizontal unit is a quarter of the base width, one vertical unit an eighth of
// the base height. The base units are taken from the dialog font the way Windows does: the
// width is the average advance of "A".."Z" + "a".."z", rounded (sum / 26 + 1) / 2; the height
// is the font's line height. Pixel values are rounded as MulDiv does. A value type; any
// thread.
class DialogUnits {
public:
    explicit DialogUnits(const QFont &font);
    DialogUnits(int baseWidth, int baseHeight) : base_(baseWidth, baseHeight) {}

    QSize Base() const { return base_; }
    int X(int units) const;
    int Y(int units) const;
    QRect ToPixels(int x, int y, int w, int h) const;
    QSize ToPixels(int w, int h) const;

private:
    QSize base_;
};

class QDialog;
class QWidget;

// Gives `widget` the dialog font (the application font at 9 points, as the templates' "MS Shell
// Dlg" 8 is on a Chinese system) and answers its dialog units. GUI thread.
DialogUnits UseDialogFont(QWidget &widget);

// Sets up a fixed-size dialog of the template kind: caption `title`, a title bar with only the
// close button, the dialog font (the application font at 9 points) and a size of `width` ×
// `height` dialog units. Answers the dialog units of that font for placing the controls. GUI
// thread.
DialogUnits SetUpFixedDialog(QDialog &dialog, const QString &title, int width, int height);
