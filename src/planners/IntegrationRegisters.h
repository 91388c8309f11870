#pragma once

#include "db/Sequences.h"
#include "planners/U_RegistrosRoteirizador.h"

#include <QList>
#include <QSet>
#include <QString>

namespace db {
class Dataset;
class Session;
}

// Records every order as sent in fileName (NORVA_VEN.PEDIDO_INTEGRACAO: one row per order, rewritten
// on a re-send). A key value of
// NORVA_VEN.SQ_PEDIDO_INTEGRACAO is drawn for every record, even when its row already exists. When a
// record cannot be registered the records before it stay registered and the error is raised.
void GravarPedidoIntegracao(db::Session& session, const QList<RegistroIntegracaoPedido>& pedidos,
                            const QString& fileName);

// Records every Visilog customer as sent in fileName (NORVA_VEN.CLIENTE_INTEGRACAO, one row per customer).
void GravarClienteIntegracao(db::Session& session, const QList<TClienteRastreador>& clientes, const QString& fileName);

// Fills key list 1 with the SEQUENCIAL_PEDIDO of the given rows of the dataset, in that order: the
// ticked rows of the grid's view that the dispatch writes and registers, so that a ticked order the
// filter hides goes neither to the files nor to the register. Returns how many, 0 when there are none.
int CarregarPedidosSelecionados(db::Session& session, const db::Dataset& pedidos, const QList<int>& rows);

// Locks the orders until the session's transaction ends (travarPedidos: PedidosEmUso when another
// session keeps them too long) and returns those of them already in the order-integration register, as
// seen once the locks are held.
QSet<qint64> TravarPedidosJaEnviados(db::Session& session, const QList<qint64>& pedidos);

// The orders, in key order, that are not orders of the company (another company's, or none at all).
QList<qint64> PedidosForaDaEmpresa(db::Session& session, qint64 company, const QList<qint64>& pedidos);
