#pragma once

#include "core/Dialogs.h"
#include "planners/RouteReturnOperations.h"
#include "planners/ReturnImportRun.h"
#include "planners/RoutingContext.h"

#include <QStringList>

// Passes every box and question of a run on to the caller's dialogs, and keeps the boxes as
// "kind: text" lines for the run's result.
class RecordingDialogs : public platform::Dialogs {
public:
    RecordingDialogs(platform::Dialogs& shown, QStringList& lines) : m_shown(shown), m_lines(lines) {}
    void information(const QString& text, const QString& title) override
    {
        m_lines << QStringLiteral("informação: ") + text;
        m_shown.information(text, title);
    }
    void warning(const QString& text, const QString& title) override
    {
        m_lines << QStringLiteral("aviso: ") + text;
        m_shown.warning(text, title);
    }
    void error(const QString& text, const QString& title) override
    {
        m_lines << QStringLiteral("erro: ") + text;
        m_shown.error(text, title);
    }
    bool question(const QString& text, const QString& title) override { return m_shown.question(text, title); }
    QString openFile(const QString& title, const QString& filter) override { return m_shown.openFile(title, filter); }
    QString saveFile(const QString& title, const QString& filter, const QString& defaultExtension) override
    {
        return m_shown.saveFile(title, filter, defaultExtension);
    }
    QString saveFileNamed(const QString& title, const QString& filter, const QString& defaultExtension,
                          const QString& proposedName) override
    {
        return m_shown.saveFileNamed(title, filter, defaultExtension, proposedName);
    }

private:
    platform::Dialogs& m_shown;
    QStringList& m_lines;
};

// The run of a return import and its result, with the toll expense type of the company's parameters.
template <class Import, class Run>
ImportResult runReturnImport(RoutingContext& context, const ImportRequest& request, const Run& run)
{
    QStringList messages;
    RecordingDialogs dialogs(context.dialogs(), messages);
    Import import(context.session(), dialogs);
    import.setNamesManifests(request.namesManifests);
    import.idTipoDespesaPedagio = context.parametro(QStringLiteral("ID_TIPO_DESPESA_PEDAGIO")).toDouble();
    const double code = run(import);
    return resultOfRun(context.session(), import, code, messages);
}
