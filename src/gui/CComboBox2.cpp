/*
 * Joins an editable combo box to a separately driven QCompleter. Typing goes to OnTextEdited,
 * which filters history_ into filterModel_ and shows or hides the completer's pop-up. Opening the
 * drop-down instead refills the combo's own items with the whole history, sorted. An event filter
 * on the pop-up makes Enter there take an entry and press the window's default button. history_ is
 * the state both paths read.
 */
#include "CComboBox2.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>

#include <algorithm>

CComboBox2::CComboBox2(QWidget *parent)
    : QComboBox(parent), completer_(new QCompleter(this)), filterModel_(new QStringListModel(this))
{
    setEditable(true);
    // Enter does not add the text as an item; the history grows only through AppendHistory.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
    completer_->setModel(filterModel_);
    // The list is shown as given, because FilterHistory has already done the filtering.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setWidget(lineEdit());
    // The completer is not installed with setCompleter: it must not complete by itself, only
    // show the list this box computes. A chosen entry becomes the box's text.
    connect(completer_, qOverload<const QString &>(&QCompleter::activated), this,
            [this](const QString &text) { setEditText(text); });
    connect(lineEdit(), &QLineEdit::textEdited, this, &CComboBox2::OnTextEdited);
    completer_->popup()->installEventFilter(this);
}

bool CComboBox2::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the filter pop-up (as after pasting an address) takes the entry the user moved
    // to, if any, closes the pop-up and does what Enter in the box does (the window's default
    // button), so that one Enter is enough.
    QAbstractItemView *popup = completer_->popup();
    if (watched == popup && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndexList picked = popup->selectionModel()->selectedIndexes();
            popup->hide();
            if (!picked.isEmpty())
                setEditText(picked.first().data().toString());
            // Only the first visible default button counts; if it is disabled, Enter is still
            // consumed and nothing runs.
            for (QPushButton *button : window()->findChildren<QPushButton *>()) {
                if (button->isDefault() && button->isVisible()) {
                    if (button->isEnabled())
                        button->click();
                    break;
                }
            }
            // Returning true keeps the key from the pop-up's own handling.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CComboBox2::AppendHistory(const QString &text)
{
    history_.append(text);
}

QStringList CComboBox2::FilterHistory(const QStringList &history, const QString &typed)
{
    QStringList entries;
    if (typed.isEmpty())
        return entries;
    // History {"Blog/A", "blog/b"} with the typed text "LOG" gives {"blog/a", "blog/b"};
    // duplicates are kept.
    const QString needle = typed.toLower();
    const QString marker = QString::fromUtf16(kCutMarker);
    for (const QString &text : history) {
        QString lower = text.toLower();
        if (!lower.contains(needle))
            continue;
        // The cut comes after the match, so the matched text can lie in the part that is cut off.
        const qsizetype cut = lower.indexOf(marker);
        if (cut >= 0)
            lower.truncate(cut);
        entries.append(lower);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

void CComboBox2::OnTextEdited(const QString &text)
{
    // The cursor is saved before the completer is updated and restored afterwards, together with
    // the text if it changed.
    const int cursor = lineEdit()->cursorPosition();
    const QStringList entries = FilterHistory(history_, text);
    filterModel_->setStringList(entries);
    if (entries.isEmpty()) {
        completer_->popup()->hide();
    } else {
        completer_->complete();
        setCursor(Qt::ArrowCursor);
    }
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
    Q_EMIT TextTyped(text);
}

bool CComboBox2::IsFilterShown() const
{
    return completer_->popup()->isVisible();
}

QStringList CComboBox2::FilterEntries() const
{
    return filterModel_->stringList();
}

void CComboBox2::showPopup()
{
    const QString text = currentText();
    completer_->popup()->hide();
    // Sorted as a copy; history_ keeps its order of appending.
    QStringList sorted = history_;
    std::sort(sorted.begin(), sorted.end());
    // Signals are blocked so that clearing and refilling emit no changes. Index -1 leaves no item
    // chosen, and the text is put back as it was.
    blockSignals(true);
    clear();
    addItems(sorted);
    setCurrentIndex(-1);
    setEditText(text);
    blockSignals(false);
    QComboBox::showPopup();
}
