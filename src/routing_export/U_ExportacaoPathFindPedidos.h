#pragma once

#include "routing_export/RemittanceFiles.h"

#include <QString>

namespace db {
class Dataset;
class Query;
}

// PathFind order file REMESSA_PEDIDO: per order row one line of a 118-character order part followed
// by one 68-character part per item. The item dataset holds the items of every order of the order
// dataset, ordered by order and product code (one statement instead of one per order); both are
// bound to CODIGO_EMPRESA and reopened here. Returns the file's full path; on a failure it shows its
// own message and returns an empty text.
QString ExportarPedidosPathFind(const RemittanceContext& context, const QString& folder, double company,
                                db::Query& pedidos, db::Query& itens);

// Order parts of the rows of an order statement.
class RegistroPedidoRemessa {
public:
    explicit RegistroPedidoRemessa(const db::Dataset& pedidos);
    QString operator()(int row) const;

private:
    QString text(int row, int column) const;

    const db::Dataset& m_rows;
    int m_cliente, m_tipoEntrega, m_ano, m_mes, m_dia, m_pedido, m_codigoRepresentante, m_nomeRepresentante,
        m_valorTotal;
};

// Item parts of the rows of an item statement.
class RegistroItemPedidoRemessa {
public:
    explicit RegistroItemPedidoRemessa(const db::Dataset& itens);
    QString operator()(int row) const;

private:
    QString text(int row, int column) const;

    const db::Dataset& m_rows;
    int m_produto, m_pesoBruto, m_volume, m_caixa;
};
