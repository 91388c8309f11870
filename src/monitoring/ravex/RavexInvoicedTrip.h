#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace db {
class Session;
}

namespace monitoring {

class MonitoringSession;
enum class TripAction;

// The Ravex invoiced trip (layout 'X'): the trip of a load manifest, one delivery per order,
// the authorised invoices under their own order's delivery and their items; "Cancela" cancels the trip
// and clears every Ravex id it left. A record that has its id is not sent again, so a run that stopped
// goes on from there when run again.
namespace ravex {

// Q_ViagemFaturada: one row when the manifest qualifies (not a transshipment, not cancelled, no order
// with a returned outgoing invoice, at least one authorised invoice).
struct InvoicedTrip {
    QString identificador;
    QString temperaturaMinima, temperaturaMaxima;
    QString tipo;
    double pesoBrutoTotal = 0, pesoLiquidoTotal = 0, valor = 0, quantidadeCaixas = 0;
    double kmEstimado = 0;
    QString projetoId;
    QString idEmbarcadorRavex, unidadeId, cooperativaId, transportadoraId, veiculoId;
    QString idMonitoramento; // "0" when the trip was not sent
};

// Q_Entregas: one per order.
struct Delivery {
    int sequencia = 0;
    QString latitude, longitude;
    double pesoBruto = 0, pesoLiquido = 0;
    QString tipoCliente, cidade, bairro;
    QString pontoReferenciaId;
    qint64 sequencialPedido = 0;
    QString idEntregaMonitoramento; // empty when not sent
};

// Q_NotasFiscais: one per authorised electronic invoice.
struct Invoice {
    QString numero, serie;
    double pesoBruto = 0, pesoLiquido = 0, valor = 0, quantidadeCaixas = 0;
    bool temCte = false;
    QString numeroCte;
    QDateTime dataEmissaoCte;
    double valorCte = 0;
    QString remetenteId;
    double quantidadeEstimadaItens = 0;
    QString idViagemMonitoramento;
    qint64 sequencialNotaSaida = 0;
    QString numeroPedido; // the delivery id of the invoice's own order
    QString idMonitoramentoNota;
    qint64 idNotaFiscal = 0;
};

// Q_ItensNotasFiscais.
struct InvoiceItem {
    int sequencia = 0;
    QString referenciaItem, descricaoItem, unidade;
    double valorUnitario = 0, quantidade = 0, pesoBruto = 0, pesoLiquido = 0;
    qint64 idItemNota = 0;
    QString idIntegracaoMonitoramento;
    QString produtoId;
};

class InvoicedTripQueries {
public:
    InvoicedTripQueries(db::Session& session, qint64 company, qint64 romaneio)
        : m_session(session), m_company(company), m_romaneio(romaneio) {}

    std::optional<InvoicedTrip> Q_ViagemFaturada();
    QString refusalReason();
    QList<Delivery> Q_Entregas();
    QList<Invoice> Q_NotasFiscais();
    QList<InvoiceItem> Q_ItensNotasFiscais(qint64 idNotaFiscal);
    // The trip id as the manifest holds it, whether or not it still qualifies; empty when none.
    QString tripId();
    QDateTime serverNow();

    void storeTrip(const QString& id);
    void storeDelivery(qint64 sequencialPedido, const QString& id);
    void storeInvoice(qint64 idNotaFiscal, const QString& id);
    void storeItem(qint64 idItemNota, const QString& id);
    // Every Ravex id of the manifest, its orders, its invoices and their items cleared, together.
    void clearIds();

private:
    db::Session& m_session;
    qint64 m_company;
    qint64 m_romaneio;
};

// Envia and Cancela after validation; Resolve only authenticates. The manifest is checked first, then
// `authenticate` runs, then the calls.
bool operateInvoicedTrip(MonitoringSession& monitoring, TripAction action, qint64 company, qint64 romaneio,
                         const std::function<bool()>& authenticate);

} // namespace ravex
} // namespace monitoring
