#pragma once

#include "db/Value.h"
#include "ui/U_ImportacaoRotas.h"

#include <memory>

namespace db {
class Session;
}
class RoadnetReturnImport;

// Import window of Roadnet return files: runs the import and lists the inconsistencies it found.
class TF_ImportacaoRoadnetRotas : public TF_ImportacaoRotas {
    Q_OBJECT
public:
    // A window with an import of its own.
    TF_ImportacaoRoadnetRotas(db::Session& session, platform::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TF_ImportacaoRoadnetRotas() override;

    // Toll expense type handed over by the caller as for PathFind; this import posts no toll.
    db::Value idTipoDespesaPedagio{qint64(0)};

    double processaRetorno(const QString& caminho, double codigo_empresa);

    RoadnetReturnImport& importacao() { return *m_import; }

private:
    void build();

    std::unique_ptr<RoadnetReturnImport> m_ownImport;
    RoadnetReturnImport* m_import;
};
