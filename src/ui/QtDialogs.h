#pragma once

#include "core/Dialogs.h"

class QWidget;

namespace platform {

// Message boxes and file dialogs for people.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    void information(const QString& text, const QString& title = {}) override;
    void warning(const QString& text, const QString& title = {}) override;
    void error(const QString& text, const QString& title = {}) override;
    bool question(const QString& text, const QString& title = {}) override;
    QString openFile(const QString& title, const QString& filter) override;
    QString saveFile(const QString& title, const QString& filter, const QString& defaultExtension) override;
    QString saveFileNamed(const QString& title, const QString& filter, const QString& defaultExtension,
                          const QString& proposedName) override;

    // "Excel XLSX (*.xlsx)|*.XLSX" becomes "Excel XLSX (*.xlsx *.XLSX)".
    static QString toQtFilter(const QString& hostFilter);
    // A name typed without extension takes the first extension of the file type chosen, lower case.
    static QString withChosenExtension(const QString& path, const QString& qtFilter);

private:
    QWidget* m_parent;
};

} // namespace platform
