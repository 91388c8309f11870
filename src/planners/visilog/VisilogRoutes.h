#pragma once

#include <QList>
#include <QString>
#include <optional>

// One order of a Visilog route.
struct VisilogOrder {
    double pedido = 0;  // PED_DOC
    qint64 sequencia = 0; // PED_ROTA_SEQ
    int posicao = 0;    // loading position: orders of the route - PED_ROTA_SEQ + 1
    // PED_ROTA; needed only when the order is attached, so a missing or unreadable one is an error then.
    std::optional<qint64> codigoRota;
    QString codigoRotaProblema; // why codigoRota is empty
};

// One route of the Visilog reply.
struct VisilogRoute {
    QString placa;      // ROT_PLACA as sent, not trimmed
    QString codigoRota; // ROT_CODROTA as text, for messages
    // ROT_LISTPED in its order; left unread (empty) for a route without plate, which is skipped.
    QList<VisilogOrder> pedidos;
};

// The routes of a Visilog reply: a JSON array of route objects, each with its orders. Everything the
// import needs is read and checked before the run writes anything.
class VisilogRoutes {
public:
    // Largest reply read; far beyond any real one.
    static constexpr qint64 DefaultMaximumBytes = 64LL * 1024 * 1024;

    // Empty when the text is not JSON at all. Throws norva::Error, with a message naming the route and
    // order, when it is JSON but not routes as the import needs them.
    static std::optional<VisilogRoutes> read(const QString& arquivoJSon, qint64 maximumBytes = DefaultMaximumBytes);

    const QList<VisilogRoute>& rotas() const { return m_rotas; }
    // The order numbers of the routes that will be walked, to lock them before they are checked.
    QList<qint64> pedidos() const;

private:
    QList<VisilogRoute> m_rotas;
};
