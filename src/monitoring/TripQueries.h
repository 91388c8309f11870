#pragma once

#include "core/Layouts.h"

#include <QList>
#include <QString>

#include <optional>

namespace db {
class Session;
}

namespace monitoring {

// Q_Parametros: the monitoring columns of the company's parameters row (all empty without a row).
struct MonitoringParameters {
    QString layoutIntegracao; // 'P', 'T', 'X' or anything else
    std::optional<qint64> idApiCargaPathfind;
    std::optional<qint64> idApiCargaTrafegus;
    std::optional<qint64> idApiRavex;
    QString codigoPgrPadrao; // empty when null
    QString idEmpresaRavex;
    QString idEmbarcadorRavex;

    MonitoringLayout layout() const { return monitoringLayoutOf(layoutIntegracao); }
    // The API of the company's layout, 0 for a letter no layout has or an API not set.
    qint64 idApiOfLayout() const;
};

// One row of Q_Romaneio: an order of the load manifest with the trip's data.
struct ManifestOrder {
    QString idViagemTrafegus;     // "0" when null
    QString rotaMonitoramentoId;  // "0" when null
    QString numeroPedido;         // zero-padded to 15 digits
    int statusMonitoramento = 0;
    qint64 sequencialRomaneio = 0;
    bool rotaMonitoramentoPendente = false;
    qint64 codigoVeiculo = 0;
    QString placaVeiculo;         // blanks removed
    QString tipoRodado;
    qint64 codigoMotorista = 0;
    QString cpfCnpjMotorista;
    QString nomeMotorista;
    qint64 idEntidadeMotorista = 0;
    QString idMotoristaTrafegus;
    QString polylineRoteirizador;
};

// A row of Q_ValidaRotaMonitoramentoPOI: a point of interest and the route it belongs to.
struct RoutePoint {
    QString poi;
    QString routeId;
};

// A row of Q_ValidaRotaIdRomaneio: an order without a PathFind route id.
struct OrderWithoutRoute {
    qint64 sequencialPedido = 0;
};

// Q_BuscaAjudanteRomaneio: carrier, driver, delivery helpers and vehicle of the load manifest.
struct ManifestCrew {
    QString razaoSocialTransportadora;
    QString nomeMotorista;
    struct Helper {
        qint64 idEntidade = 0;
        QString cpfCnpj;
        QString nome;
    } ajudante1, ajudante2;
    QString descricaoVeiculo; // first 100 characters
    bool possuiEntregador = false;
};

// The monitoring window's statements, every one bound to the company and, where it names one, the load
// manifest: a manifest of another company is seen as empty.
class TripQueries {
public:
    TripQueries(db::Session& session, qint64 company, qint64 romaneio)
        : m_session(session), m_company(company), m_romaneio(romaneio) {}

    MonitoringParameters Q_Parametros();
    QList<ManifestOrder> Q_Romaneio();
    // 0 when null and when the company has no such manifest.
    int Q_ValidaStatusRomaneio();
    QList<OrderWithoutRoute> Q_ValidaRotaIdRomaneio();
    QList<RoutePoint> Q_ValidaRotaMonitoramentoPOI();
    ManifestCrew Q_BuscaAjudanteRomaneio();

    // STATUS_MONITORAMENTO := status for the load manifest.
    void setStatus(int status);

private:
    db::Session& m_session;
    qint64 m_company;
    qint64 m_romaneio;
};

} // namespace monitoring
