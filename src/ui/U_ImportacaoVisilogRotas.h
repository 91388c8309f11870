#pragma once

#include "ui/U_ImportacaoRotas.h"

#include <memory>

namespace db {
class Session;
}
class VisilogReturnImport;

// Import window of the Visilog routes: runs the import of the service's reply for the company selected
// in the routing window and lists the inconsistencies stored by the run.
class TF_ImportacaoVisilogRotas : public TF_ImportacaoRotas {
    Q_OBJECT
public:
    // A window with an import of its own, for the company the routing window has selected.
    TF_ImportacaoVisilogRotas(db::Session& session, platform::Dialogs& dialogs, double codigo_empresa,
                              QWidget* parent = nullptr);
    ~TF_ImportacaoVisilogRotas() override;

    double processaRetorno(const QString& arquivoJSon);

    VisilogReturnImport& importacao() { return *m_import; }

private:
    void build();

    std::unique_ptr<VisilogReturnImport> m_ownImport;
    VisilogReturnImport* m_import;
    double m_codigoEmpresa = 0;
};
