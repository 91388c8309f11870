#pragma once

#include <QDateEdit>
#include <QStringList>

// A date editor that also takes a date typed whole, "dd/mm/aaaa" or "ddmmaaaa" (a one-digit day or
// month closed by "/", a two-digit year of this century), as the host's date editors do; the
// section-by-section editing of QDateEdit skips a section when a separator follows a full one.
class TypedDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TypedDateEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void typeDigit(QChar digit);
    void closeGroup();
    // Shows the date typed so far, with what is not typed yet taken from the date shown.
    void applyTyped(bool finished);

    QStringList m_groups; // day, month, year as typed
};
