/*
 * Connects a PathFindReturnImport to the shared import window, which lists the importer's own
 * inconsistency data, and forwards both return-file variants to it.
 */
#include "ui/U_ImportacaoPathFindRotas.h"

#include "planners/pathfind/PathFindReturnImport.h"

TF_ImportacaoPathFindRotas::TF_ImportacaoPathFindRotas(db::Session& session, platform::Dialogs& dialogs, QWidget* parent)
    : TF_ImportacaoRotas(dialogs, parent),
      m_ownImport(std::make_unique<PathFindReturnImport>(session, dialogs)),
      m_import(m_ownImport.get())
{
    // Needs m_import, which is set from m_ownImport; that member must stay declared first.
    build();
}

TF_ImportacaoPathFindRotas::~TF_ImportacaoPathFindRotas() = default;

void TF_ImportacaoPathFindRotas::build()
{
    TF_ImportacaoRotas::build(m_import->inconsistencias(), QStringLiteral("F_ImportacaoPathFindRotas"),
                              QStringLiteral("Importação Pathfind Inconsistências"));
}

double TF_ImportacaoPathFindRotas::processaRetorno(const QString& caminho, double codigo_empresa)
{
    // Copied at each run, so the caller can change the expense type until this call.
    m_import->idTipoDespesaPedagio = idTipoDespesaPedagio.toDouble();
    return m_import->processaRetorno(caminho, codigo_empresa);
}

double TF_ImportacaoPathFindRotas::processaRetorno14_6(const QString& caminho, double codigo_empresa)
{
    m_import->idTipoDespesaPedagio = idTipoDespesaPedagio.toDouble();
    return m_import->processaRetorno14_6(caminho, codigo_empresa);
}
