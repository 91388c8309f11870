#pragma once

#include "monitoring/MonitoringCall.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace db {
class Session;
}

namespace monitoring {

class MonitoringSession;
enum class TripAction;

// The Trafegus trip protocol (layout 'T'): the vehicle, the driver, the first delivery helper
// and the carrier searched and inserted when missing, the trip inserted (status 1), made effective
// (status 2) or cancelled (status 3). Basic authentication and the X-App-Trafegus header come from the
// session; every key that reaches a URL is percent-encoded as one path segment.
namespace trafegus {

// The API row's Trafegus settings; the route code and description default to "3901" and "Teste Rota".
struct TrafegusSettings {
    QString codigoAplicacao;
    QString rotaCodigo;
    QString rotaDescricao;
};
TrafegusSettings Q_ConfiguracaoTrafegus(db::Session& session, qint64 idApi);

// Q_InserirViagemTrafegus: the manifest as a trip; none when it does not qualify (cancelled,
// transshipment, no outgoing invoice, an outgoing invoice returned).
struct TripHeader {
    QString viagCodigoExterno;
    QString viagTtraCodigo; // '1' every invoice within the origin state, '2' some interstate one
    QString viagPgpgCodigo;
    QString documentoTransportador;
    QString razaoSocial;
};

// The crew and vehicle the searches send.
struct TripCrew {
    qint64 codigoVeiculo = 0;
    QString placa;       // blanks removed
    QString tipoRodado;  // Trafegus vehicle type
    QString cpfMotorista;
    QString nomeMotorista;
    qint64 idEntidadeMotorista = 0;
    bool possuiEntregador = false;
    QString cpfAjudante; // the first helper
    QString nomeAjudante;
    qint64 idEntidadeAjudante = 0;
    QString idViagemTrafegus; // "0" when none
    QString polyline;
};

// An address of the trip document (origin, a delivery place, the destination).
struct TripPlace {
    qint64 codigoCliente = 0;
    QString nomeFantasia, endereco, numero, municipio, bairro, estado, cep, latitude, longitude, cnpj, codigoIbge;
};

struct TripInvoice {
    QString numero, pedido, valor;
};
struct TripTransportDocument {
    qint64 idCte = 0;
    QString numero, valor;
    QList<TripInvoice> notas;
};

// Reads of one manifest of one company.
class TrafegusQueries {
public:
    TrafegusQueries(db::Session& session, qint64 company, qint64 romaneio)
        : m_session(session), m_company(company), m_romaneio(romaneio) {}

    std::optional<TripHeader> Q_InserirViagemTrafegus();
    QString refusalReason();
    std::optional<TripCrew> crew();
    TripPlace Q_OrigemEmpresaTrafegus();
    QList<TripPlace> Q_LocalEntregaTrafegus();
    QList<TripTransportDocument> Q_ConhecimentosTrafegus(qint64 codigoCliente);
    QList<TripInvoice> Q_NFeConhecimentosTrafegus(qint64 idCte);
    std::optional<TripTransportDocument> Q_ConhecimentoUltimaEntregaTrafegus();

    void tripInserted(const QString& codViagem);
    void setStatus(int status);
    void storeVehicleCode(qint64 codigoVeiculo, const QString& code);
    // Every employee row of the person's entity.
    void storeEmployeeCode(qint64 idEntidade, const QString& code);

private:
    db::Session& m_session;
    qint64 m_company;
    qint64 m_romaneio;
};

// "AV. BRASIL" and "1.200" as "AV. BRASIL,1.200", the address cut so that the whole fits in 50.
QString enderecoComNumero(const QString& endereco, const QString& numero);
// The trade name as Trafegus takes it: Ç→C, Ã→A, Õ→O, 30 characters.
QString nomeFantasiaTrafegus(const QString& nome);

// The InserirViagem document, built with the JSON writer; `now` is the workstation's time.
nlohmann::ordered_json tripDocument(TrafegusQueries& queries, const TripHeader& header, const TripCrew& crew,
                                    const TrafegusSettings& settings, const QDateTime& now);

// Envia, Resolve and Cancela after validation; `status` is what the validation read. The manifest and
// the settings are checked first, then `authenticate` runs, then the calls.
bool operate(MonitoringSession& monitoring, TripAction action, qint64 company, qint64 romaneio, int status,
             const std::function<bool()>& authenticate);

} // namespace trafegus
} // namespace monitoring
