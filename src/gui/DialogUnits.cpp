/*
 * Computes base units from a font's metrics and scales dialog-unit values to pixels with MulDiv's
 * rounding; the free helpers give a widget the 9-point dialog font and size a fixed dialog from
 * its units.
 */
#include "DialogUnits.h"

#include <QDialog>
#include <QFontMetrics>

namespace {

// a * b / c rounded to the nearest integer, halves away from zero (MulDiv).
int MulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits so that a * b cannot overflow int before the division.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    // Example: X(-1) with base width 6 gives -6, minus half (2) is -8, /4 is -2, so -1.5 rounds
    // away from zero; X(3) with base 7 gives (21 + 2) / 4 = 5.
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

DialogUnits::DialogUnits(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int sum = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Example: an advance sum of 338 gives 338 / 26 = 13, then (13 + 1) / 2 = 7 as the base width.
    base_ = QSize((sum / 26 + 1) / 2, metrics.height());
}

int DialogUnits::X(int units) const
{
    return MulDiv(units, base_.width(), 4);
}

int DialogUnits::Y(int units) const
{
    return MulDiv(units, base_.height(), 8);
}

QRect DialogUnits::ToPixels(int x, int y, int w, int h) const
{
    return QRect(X(x), Y(y), X(w), Y(h));
}

QSize DialogUnits::ToPixels(int w, int h) const
{
    return QSize(X(w), Y(h));
}

DialogUnits UseDialogFont(QWidget &widget)
{
    QFont dialogFont = widget.font();
    dialogFont.setPointSize(9);
    widget.setFont(dialogFont);
    return DialogUnits(dialogFont);
}

DialogUnits SetUpFixedDialog(QDialog &dialog, const QString &title, int width, int height)
{
    dialog.setWindowTitle(title);
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    const DialogUnits du = UseDialogFont(dialog);
    // The size is computed after the font is set, so it uses the same units the controls will be
    // placed with.
    dialog.setFixedSize(du.ToPixels(width, height));
    return du;
}
