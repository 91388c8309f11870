/*
 * Connects a RoadnetReturnImport to the shared import window: the base displays the importer's
 * inconsistencies, and processaRetorno forwards the file and company to it.
 */
#include "ui/U_ImportacaoRoadnetRotas.h"

#include "planners/roadnet/RoadnetReturnImport.h"

TF_ImportacaoRoadnetRotas::TF_ImportacaoRoadnetRotas(db::Session& session, platform::Dialogs& dialogs, QWidget* parent)
    : TF_ImportacaoRotas(dialogs, parent),
      m_ownImport(std::make_unique<RoadnetReturnImport>(session, dialogs)),
      m_import(m_ownImport.get())
{
    // Runs once m_import is set, because build() reads the inconsistency list through it.
    build();
}

TF_ImportacaoRoadnetRotas::~TF_ImportacaoRoadnetRotas() = default;

void TF_ImportacaoRoadnetRotas::build()
{
    TF_ImportacaoRotas::build(m_import->inconsistencias(), QStringLiteral("F_ImportacaoRoadnetRotas"),
                              QStringLiteral("Importação Roadnet Inconsistências"));
}

double TF_ImportacaoRoadnetRotas::processaRetorno(const QString& caminho, double codigo_empresa)
{
    // Handed over just before the run, so a value set after construction still counts.
    m_import->idTipoDespesaPedagio = idTipoDespesaPedagio.toDouble();
    return m_import->processaRetorno(caminho, codigo_empresa);
}
