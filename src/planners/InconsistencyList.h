#pragma once

#include "db/Dataset.h"

#include <QDateTime>
#include <QString>

// One problem found while importing a route return.
struct ReturnInconsistency {
    double id = 0;                 // ID_INCONSISTENCIA
    double romaneio = 0;           // manifest being built when it was found
    double pedido = 0;             // 0 for a problem of the whole route
    QString descricao;
    double codigoEmpresa = 0;
    QDateTime dataImportacao;
    QString placa;
};

// The import window's list of inconsistencies: an in-memory table with the columns of
// NORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS, in the order the problems were found.
class InconsistencyList {
public:
    // The list keeps only the start of a long message, as the window's field does.
    static constexpr int DescriptionWidth = 250;

    InconsistencyList();

    void append(const ReturnInconsistency& record);
    void clear();

    int count() const { return m_dataset.rowCount(); }
    ReturnInconsistency at(int row) const;
    db::Dataset& dataset() { return m_dataset; }
    const db::Dataset& dataset() const { return m_dataset; }

private:
    db::Dataset m_dataset;
};
