/*
 * Shows Qt message boxes and file dialogs on behalf of code that knows only the Dialogs interface.
 * Texts pass through plain and empty titles get a Portuguese default before a box opens. File
 * filters arrive in the "description|masks" form and are rewritten by toQtFilter. Both save
 * commands end in saveFileNamed, which completes the chosen name with withChosenExtension; an
 * empty path means that the user cancelled.
 */
#include "ui/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

namespace platform {

namespace {

QString titleOr(const QString& title, const QString& fallback) { return title.isEmpty() ? fallback : title; }

// The pair "\r\n" is replaced first; the other way round each pair would become two line breaks.
QString plain(const QString& text)
{
    QString result = text;
    return result.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

} // namespace

void QtDialogs::information(const QString& text, const QString& title)
{
    QMessageBox::information(m_parent, titleOr(title, QStringLiteral("Informação")), plain(text));
}

void QtDialogs::warning(const QString& text, const QString& title)
{
    QMessageBox::warning(m_parent, titleOr(title, QStringLiteral("Aviso")), plain(text));
}

void QtDialogs::error(const QString& text, const QString& title)
{
    QMessageBox::critical(m_parent, titleOr(title, QStringLiteral("Erro")), plain(text));
}

bool QtDialogs::question(const QString& text, const QString& title)
{
    // Built by hand instead of with the static helper so that its buttons can carry Portuguese
    // captions. Closing the box counts as No.
    QMessageBox box(QMessageBox::Question, titleOr(title, QStringLiteral("Confirmação")), plain(text),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::toQtFilter(const QString& hostFilter)
{
    const QStringList parts = hostFilter.split(u'|');
    QStringList filters;
    // Descriptions and masks alternate, so the loop steps by two; a last description without masks
    // is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString masks = parts[i + 1];
        QStringList patterns = masks.split(u';', Qt::SkipEmptyParts);
        // Walks its own split because patterns grows inside the loop. "Arquivos de Texto
        // (*.txt)|*.TXT" gives "Arquivos de Texto (*.TXT *.txt)", which also finds lower-case
        // names on case-sensitive file systems.
        for (const QString& mask : masks.split(u';', Qt::SkipEmptyParts))
            if (!patterns.contains(mask.toLower()))
                patterns << mask.toLower();
        // Masks written in the description are cut off, since the pattern list is appended in
        // parentheses below.
        const qsizetype paren = description.indexOf(u'(');
        if (paren >= 0)
            description = description.left(paren).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    return filters.join(QStringLiteral(";;"));
}

QString QtDialogs::openFile(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(m_parent, title, QString(), toQtFilter(filter));
}

QString QtDialogs::saveFile(const QString& title, const QString& filter, const QString& defaultExtension)
{
    return saveFileNamed(title, filter, defaultExtension, QString());
}

QString QtDialogs::saveFileNamed(const QString& title, const QString& filter, const QString& defaultExtension,
                                 const QString& proposedName)
{
    QFileDialog dialog(m_parent, title, QString(), toQtFilter(filter));
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The overwrite question is asked by the caller in its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(defaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return withChosenExtension(dialog.selectedFiles().first(), dialog.selectedNameFilter());
}

QString QtDialogs::withChosenExtension(const QString& path, const QString& qtFilter)
{
    // Whatever follows the last dot counts as an extension, so "rota.v2" is returned unchanged.
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    // The first mask with a literal extension wins: "rota" with "Excel (*.XLSX *.xls)" becomes
    // "rota.xlsx". "*.*" does not match and leaves the path alone.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(qtFilter);
    return match.hasMatch() ? path + u'.' + match.captured(1).toLower() : path;
}

} // namespace platform
