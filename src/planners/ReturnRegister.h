#pragma once

#include "db/Value.h"

#include <QByteArray>
#include <QString>

namespace db {
class Session;
}

// The rows an import run writes: the register row, one manifest per route, the routed-order rows
// with the orders' attachment, and afterwards the stored file and the delivery-sequence adjustment.
class ReturnRegister {
public:
    static constexpr int KeyManifests = 2;
    static constexpr int KeyRouteOrders = 3;

    // Column values of a new manifest that differ by layout; null means the column is not written.
    struct Manifest {
        double romaneio = 0;
        QString tipoTransporte;
        db::Value frete;
        db::Value kmFinal;
        db::Value valorPedagio;
        db::Value codigoVeiculo;
        db::Value placaVeiculo;
        db::Value sequencialTransportadora;
    };

    // How a layout attaches an order.
    struct AttachmentRules {
        bool keyRouteOrders = true;        // order number under key 3 (file layouts)
        bool orderGetsPosition = false;    // ORDEM_CARREGAMENTO of the order (Roadnet, Visilog)
        bool monitoringRoute = false;      // ROTA_MONITORAMENTO_* of the order (PathFind 14.6)
    };

    struct Attachment {
        double idRoteirizado = 0;
        double romaneio = 0;
        double pedido = 0;
        QString placa;
        int ordemCarregamento = 0;
        db::Value codigoRotaVisilog;
        QString rotaMonitoramentoId;
        QString rotaMonitoramentoCodigo;
        QString rotaMonitoramentoPoi;
    };

    ReturnRegister(db::Session& session, double codigoEmpresa);

    double codigoEmpresa() const { return m_codigoEmpresa; }

    // Values read once per run: the company's default freight mode and the database user.
    // fallbackModalidade replaces an empty FRETE_PADRAO ("0" for the file layouts, null for Visilog).
    void readRunValues(const db::Value& fallbackModalidade);
    QString usuario() const { return m_usuario; }

    // The register row of the run, SITUACAO 'F'; returns its ID.
    double insertRegister(const QString& nomeArquivo);
    // Stores the imported file into the register row.
    void storeFile(double idRetorno, const QByteArray& contents);

    // Inserts the manifest; clears key 3 first and adds the manifest under key 2 when asked.
    void insertManifest(const Manifest& manifest, bool clearRouteOrders, bool keyManifest);
    void updatePolyline(double romaneio, const QString& polyline);
    // Removes a manifest of the run that received no order.
    void deleteManifest(double romaneio);

    void attachOrder(double idRetorno, const Attachment& attachment, const AttachmentRules& rules);

    // Delivery-sequence adjustment of every manifest under key 2.
    void AjustaOrdemPedidos();

private:
    db::Session& m_session;
    double m_codigoEmpresa;
    db::Value m_modalidadeFrete;
    QString m_usuario;
};
