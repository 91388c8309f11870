#pragma once

#include "monitoring/MonitoringSession.h"
#include "monitoring/TripQueries.h"
#include "monitoring/TripValidation.h"

#include <QString>

namespace db {
class Session;
}
namespace platform {
class Dialogs;
}

namespace monitoring {

// The operations of the monitoring window; the label of each is the session's actionLabel().
enum class TripAction { Envia, Resolve, Cancela, EnviaPedido, EnviaCarga, ProcessaRetorno, CancelaRota };

// "Envia", "Resolve", "Cancela", "Envia Pedido", "Envia Carga", "Processa Retorno", "Cancela Rota".
QString actionLabel(TripAction action);

// What an opener hands the monitoring window before it shows.
struct TripRequest {
    qint64 company = 0;          // vCodigoEmpresa
    qint64 romaneio = 0;         // vSequencialRomaneio
    QString form;                // vForm: the opener's name
    qint64 sequencialPedido = 0; // vSequencialPedido, for the order registration
    qint64 codigoEquipamento = 0; // the routing window's current vehicle, for the vehicle registration
    qint64 idRetornoRoteirizador = 0; // vidRetornoRoteirizador: the Ravex route to cancel
};

struct TripResult {
    // The operation ended without a refusal and without a failed call.
    bool completed = false;
    // The failed call or refusal it ended with, as its call-log row records it; the status is also
    // that of the last reply that succeeded.
    CallOutcome failure;
    // A refusal or a failed step since the last "Envia".
    bool refused = false;
};

// The monitoring console behind the window and the command line: open() does what showing the window
// does (parameters, API of the layout, the manifest's rows), run() what a button does. Every step goes
// to the log; the one question, before a trip is cancelled, goes to `dialogs`: without them nobody
// confirms and nothing is cancelled.
class MonitoringConsole {
public:
    MonitoringConsole(db::Session& session, MonitoringLog& log, platform::Dialogs* dialogs = nullptr);

    void open(const TripRequest& request);
    TripResult run(TripAction action);
    // The order and vehicle the batch operations work on, as the opener positions its lists between runs.
    void positionOn(qint64 sequencialPedido, qint64 codigoEquipamento)
    {
        m_request.sequencialPedido = sequencialPedido;
        m_request.codigoEquipamento = codigoEquipamento;
    }

    const TripRequest& request() const { return m_request; }
    const MonitoringParameters& parameters() const { return m_parameters; }
    const QList<ManifestOrder>& manifestOrders() const { return m_orders; }
    const ManifestCrew& crew() const { return m_crew; }
    MonitoringSession& monitoring() { return m_monitoring; }

private:
    bool operate(TripAction action);
    // "Confirma o cancelamento da viagem do romaneio N?"; a "No" stops before any call.
    bool confirmaCancelamento();

    db::Session& m_session;
    platform::Dialogs* m_dialogs;
    MonitoringSession m_monitoring;
    TripRequest m_request;
    MonitoringParameters m_parameters;
    QList<ManifestOrder> m_orders;
    ManifestCrew m_crew;
};

// One operation for one load manifest, as the window runs it after showing.
TripResult runTripOperation(db::Session& session, MonitoringLog& log, const TripRequest& request, TripAction action,
                            platform::Dialogs* dialogs = nullptr);

} // namespace monitoring
