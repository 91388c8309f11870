#pragma once

#include "db/Value.h"

#include <QDate>
#include <QString>
#include <optional>

namespace db {
class Query;
class Session;
}
class InconsistencyRecorder;

// Posts the toll of a route as a fleet expense of the manifest's trip: the trip expense sheet of
// the manifest and its expense line for the toll expense type. Problems are recorded as route
// inconsistencies and counted; a vehicle without owner abandons the run.
class TollPosting {
public:
    static const QString MensagemSemCategoria;
    static const QString MensagemSemFornecedor;

    TollPosting(db::Session& session, InconsistencyRecorder& recorder, double idTipoDespesaPedagio);

    void lancaDespesaPedagio(const QString& placa, int& falhas, double romaneio, double codigoVeiculo,
                             double codigo_empresa, double kmInicial, double kmFinal, int quantidadeEntrega,
                             double valorPedagio, const QDate& dataViagem, const QDate& dataFinalViagem);

private:
    struct ExpenseType {
        db::Value idGrupoDespesa;
        QString situacaoAprovacao;
    };

    // Values that do not change during a run are read once.
    db::Value categoriaViagem(double codigo_empresa);
    const ExpenseType& tipoDespesa();
    db::Value fornecedorEmpresa(double codigo_empresa);

    db::Value sheetOf(double romaneio);
    void insertSheet(const QString& placa, int& falhas, double romaneio, double codigoVeiculo, double kmInicial,
                     double kmFinal, int quantidadeEntrega, const QDate& dataViagem, const QDate& dataFinalViagem,
                     const db::Value& categoria);
    void upsertExpenseLine(const QString& placa, int& falhas, double romaneio, const db::Value& sheet,
                           double valorPedagio, const QDate& dataOcorrencia, const db::Value& fornecedor);
    // A failing statement is undone alone and recorded as a route problem of the run.
    void executeRecordingFailure(db::Query& statement, const QString& placa, int& falhas, double romaneio);

    db::Session& m_session;
    InconsistencyRecorder& m_recorder;
    double m_idTipoDespesaPedagio;
    std::optional<db::Value> m_categoria;
    std::optional<ExpenseType> m_tipoDespesa;
    std::optional<db::Value> m_fornecedor;
};
