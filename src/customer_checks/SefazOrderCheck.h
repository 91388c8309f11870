#pragma once

#include "db/Dataset.h"

#include <QString>

namespace db {
class Session;
}
namespace platform {
class Progress;
}
class TF_SEFAZ;

// The registration check of the selected pending orders, without widgets: queries each legal-person
// customer, records the occurrence, blocks inactive customers' orders and takes them out of the
// selection. Its result table holds one row per order examined.
class SefazOrderCheck {
public:
    SefazOrderCheck(db::Session& session, TF_SEFAZ& sefaz, platform::Progress& progress);

    // PEDIDO, CLIENTE, SITUACAO, BLOQUEADO, COR.
    db::Dataset& memPedidos() { return m_memPedidos; }

    // Whether some selected order's category asks for the check.
    static bool needsCheck(const db::Dataset& pedidos);

    // Walks the order list; a row that fails gets an error line and the walk goes on.
    void consultarDadosSefaz(db::Dataset& pedidos);

    // True while the order being processed belongs to a blocked customer.
    bool bloqueado() const { return m_bloqueado; }

    // "%8d-" and the customer's name: code 42 becomes six blanks, "42-" and the name.
    static QString clienteText(qint64 codigoCliente, const QString& nome);

    // Texts of the occurrence history.
    static const QString HistoricoConsulta;
    static const QString HistoricoSemConexao;

private:
    void checkRow(db::Dataset& pedidos, int row, const QString& cliente);
    void insertOcorrencia(qint64 codigoCliente, const QString& historico, const QString& cgc, const QString& xml);
    void insertHistoricoBloqueio(qint64 codigoCliente);
    void updateSituacao(qint64 pedido, const QString& situacao);
    void addResult(qint64 pedido, const QString& cliente, const QString& situacao, const QString& bloqueado,
                   const QString& cor);

    db::Session& m_session;
    TF_SEFAZ& m_sefaz;
    platform::Progress& m_progress;
    db::Dataset m_memPedidos;
    bool m_bloqueado = false;
};
