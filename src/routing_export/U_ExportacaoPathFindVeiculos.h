#pragma once

#include "routing_export/RemittanceFiles.h"

#include <QString>

namespace db {
class Dataset;
class Query;
}

// PathFind vehicle file REMESSA_VEICULO: one 71-character record per vehicle row (the statement binds
// nothing). Returns the file's full path; on a failure it shows its own message and returns an empty text.
QString ExportarVeiculosPathFind(const RemittanceContext& context, const QString& folder, db::Query& veiculos);

// Vehicle records of the rows of a vehicle statement.
class RegistroVeiculoRemessa {
public:
    explicit RegistroVeiculoRemessa(const db::Dataset& veiculos);
    QString operator()(int row) const;

private:
    QString text(int row, int column) const;

    const db::Dataset& m_rows;
    int m_placa, m_codigo, m_situacao, m_capacidadeCarga, m_capacidadeM3;
};
