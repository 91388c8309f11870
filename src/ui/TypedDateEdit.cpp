/*
 * Turns plain digit and separator keys into a day, month and year typed in sequence, while other
 * keys keep the section editing of QDateEdit. The digits collect in m_groups, which is empty when
 * no typed entry is in progress, and applyTyped moves them into the shown date as groups fill.
 * Leaving the field or pressing another key finishes the entry first.
 */
#include "ui/TypedDateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

TypedDateEdit::TypedDateEdit(QWidget* parent) : QDateEdit(parent) {}

void TypedDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Shift and the keypad flag are let through because separators may need Shift and keypad
    // digits carry that flag; Ctrl or Alt combinations go to QDateEdit.
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    // A date is typed whole from its first section or over the whole text; a digit typed into
    // another section edits that section only.
    const bool fromStart = !m_groups.isEmpty() || currentSection() == QDateTimeEdit::DaySection
        || lineEdit()->selectedText() == lineEdit()->text();
    if (plain && fromStart && text.size() == 1 && text.front().isDigit()) {
        typeDigit(text.front());
        event->accept();
        return;
    }
    if (plain && text.size() == 1 && QStringLiteral("/.-").contains(text.front())) {
        closeGroup();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace && !m_groups.isEmpty()) {
        QString& last = m_groups.last();
        if (!last.isEmpty())
            last.chop(1);
        else
            m_groups.removeLast();
        event->accept();
        return;
    }
    // The pending entry is applied before the base class sees the key, so that an arrow key, for
    // example, acts on the typed date.
    if (!m_groups.isEmpty())
        applyTyped(true);
    QDateEdit::keyPressEvent(event);
}

void TypedDateEdit::focusInEvent(QFocusEvent* event)
{
    // Digits left from an earlier visit must not join the next entry.
    m_groups.clear();
    QDateEdit::focusInEvent(event);
}

void TypedDateEdit::focusOutEvent(QFocusEvent* event)
{
    if (!m_groups.isEmpty())
        applyTyped(true);
    QDateEdit::focusOutEvent(event);
}

void TypedDateEdit::typeDigit(QChar digit)
{
    if (m_groups.isEmpty())
        m_groups.append(QString());
    if (m_groups.size() == 3 && m_groups.last().size() == 4)
        m_groups = {QString()}; // a new date
    m_groups.last().append(digit);
    const qsizetype full = m_groups.size() == 3 ? 4 : 2;
    if (m_groups.last().size() < full) {
        applyTyped(false);
        return;
    }
    if (m_groups.size() < 3)
        m_groups.append(QString());
    applyTyped(m_groups.size() == 3 && m_groups.last().size() == 4);
}

void TypedDateEdit::closeGroup()
{
    // A separator after a full group was already taken by the group itself.
    if (m_groups.isEmpty() || m_groups.last().isEmpty() || m_groups.size() == 3)
        return;
    // "5/" becomes "05" and opens the month group.
    m_groups.last() = m_groups.last().rightJustified(2, u'0');
    m_groups.append(QString());
    applyTyped(false);
}

void TypedDateEdit::applyTyped(bool finished)
{
    const QDate shown = date();
    const auto group = [this](int index) -> QString { return index < m_groups.size() ? m_groups[index] : QString(); };
    const QString dayText = group(0), monthText = group(1);
    QString yearText = group(2);
    // Partial groups wait for their next digit; a finished entry takes what it has.
    if (!finished && (dayText.size() < 2 || (!monthText.isEmpty() && monthText.size() < 2) || !yearText.isEmpty()))
        return;
    // With 2024 shown, a typed "25" becomes "2025"; a year of one or three digits is dropped and
    // the shown year stays.
    if (yearText.size() == 2)
        yearText.prepend(QString::number(shown.year() / 100));
    const int day = dayText.isEmpty() ? shown.day() : dayText.toInt();
    const int month = monthText.isEmpty() ? shown.month() : monthText.toInt();
    const int year = yearText.size() == 4 ? yearText.toInt() : shown.year();
    const QDate typed(year, month, day);
    // An impossible date leaves the shown one. With February shown, "31" changes nothing yet, but
    // the digits stay in m_groups, so "3101" then gives 31 January.
    if (typed.isValid())
        setDate(typed);
    if (finished)
        m_groups.clear();
}
