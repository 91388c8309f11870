/*
 * Stores inconsistencies as rows of an in-memory dataset and turns a row back into a record.
 * append and at address the columns by position, so both depend on the order set up in the
 * constructor.
 */
#include "planners/InconsistencyList.h"

namespace {

const QStringList kColumns = {
    QStringLiteral("ID_INCONSISTENCIA"),  QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("SEQUENCIAL_PEDIDO"),
    QStringLiteral("DESCRICAO_INCONSISTENCIA"), QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA_IMPORTACAO"),
    QStringLiteral("PLACA")};

} // namespace

InconsistencyList::InconsistencyList()
{
    using Kind = db::Value::Kind;
    // The kinds pair with kColumns by position, and the values in append and the indexes in at
    // follow the same order; moving a column means changing all four.
    m_dataset.defineColumns(kColumns, {Kind::Integer, Kind::Integer, Kind::Integer, Kind::Text, Kind::Integer,
                                       Kind::DateTime, Kind::Text});
}

void InconsistencyList::append(const ReturnInconsistency& record)
{
    // Numbers held as double become whole here, and an invalid date becomes null.
    m_dataset.appendRow({db::Value(qint64(record.id)), db::Value(qint64(record.romaneio)),
                         db::Value(qint64(record.pedido)), db::Value(record.descricao.left(DescriptionWidth)),
                         db::Value(qint64(record.codigoEmpresa)),
                         record.dataImportacao.isValid() ? db::Value(record.dataImportacao) : db::Value(),
                         db::Value(record.placa)});
}

void InconsistencyList::clear() { m_dataset.clearRows(); }

ReturnInconsistency InconsistencyList::at(int row) const
{
    ReturnInconsistency record;
    record.id = m_dataset.value(row, 0).toDouble();
    record.romaneio = m_dataset.value(row, 1).toDouble();
    record.pedido = m_dataset.value(row, 2).toDouble();
    record.descricao = m_dataset.value(row, 3).toString();
    record.codigoEmpresa = m_dataset.value(row, 4).toDouble();
    record.dataImportacao = m_dataset.value(row, 5).toDateTime();
    record.placa = m_dataset.value(row, 6).toString();
    return record;
}
