/*
 * Binds the shared inconsistency window to a return import that the window creates and owns, and
 * passes each reply on to it with the company code fixed at construction.
 */
#include "ui/U_ImportacaoVisilogRotas.h"

#include "planners/visilog/VisilogReturnImport.h"

// m_ownImport is declared before m_import, so the pointer is taken from an import that already
// exists.
TF_ImportacaoVisilogRotas::TF_ImportacaoVisilogRotas(db::Session& session, platform::Dialogs& dialogs,
                                                     double codigo_empresa, QWidget* parent)
    : TF_ImportacaoRotas(dialogs, parent),
      m_ownImport(std::make_unique<VisilogReturnImport>(session, dialogs)),
      m_import(m_ownImport.get()),
      m_codigoEmpresa(codigo_empresa)
{
    build();
}

TF_ImportacaoVisilogRotas::~TF_ImportacaoVisilogRotas() = default;

void TF_ImportacaoVisilogRotas::build()
{
    TF_ImportacaoRotas::build(m_import->inconsistencias(), QStringLiteral("F_ImportacaoVisilogRotas"),
                              QStringLiteral("Importação de Rotas Visilog"));
}

double TF_ImportacaoVisilogRotas::processaRetorno(const QString& arquivoJSon)
{
    return m_import->processaRetorno(arquivoJSon, m_codigoEmpresa);
}
