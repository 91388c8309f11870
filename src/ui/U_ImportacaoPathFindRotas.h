#pragma once

#include "db/Value.h"
#include "ui/U_ImportacaoRotas.h"

#include <memory>

namespace db {
class Session;
}
class PathFindReturnImport;

// Import window of PathFind return files: runs the import and lists the inconsistencies it found.
class TF_ImportacaoPathFindRotas : public TF_ImportacaoRotas {
    Q_OBJECT
public:
    // A window with an import of its own.
    TF_ImportacaoPathFindRotas(db::Session& session, platform::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TF_ImportacaoPathFindRotas() override;

    // Toll expense type handed over by the caller before the run, 0 when none.
    db::Value idTipoDespesaPedagio{qint64(0)};

    double processaRetorno(const QString& caminho, double codigo_empresa);
    double processaRetorno14_6(const QString& caminho, double codigo_empresa);

    PathFindReturnImport& importacao() { return *m_import; }

private:
    void build();

    std::unique_ptr<PathFindReturnImport> m_ownImport;
    PathFindReturnImport* m_import;
};
