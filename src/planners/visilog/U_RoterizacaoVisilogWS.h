#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace db {
class Session;
}
class RoutingContext;

// Client of the Visilog route service (SOAP 1.1, document/literal): the one call the module makes,
// getRotasPer, asking for the active routes of a period.
namespace visilog_ws {

extern const QString Caminho;     // path of the endpoint under the installation's address
extern const QString Namespace;   // target namespace of the service
extern const QString SemRotas;    // the reply of a period without routes
extern const QString MensagemSemRotas;

constexpr int TimeoutMilliseconds = 30000;

// Who the module is at the service: the installation's address and account, the company's user and
// password (the password travels only inside the request body).
struct Access {
    QString endereco; // scheme, host and port; the path is added
    qint64 conta = 0;
    QString usuario;
    QString senha;
};

// The installation's address and account (NORVA.CONFIG_NORVA); norva::Error when no address is set.
Access readInstallation(db::Session& session);

// SeacAut: [{"AUT_CONTA":n,"AUT_LOCAL":"001","AUT_SENHA":"...","AUT_USUARIO":"..."}], compact.
QByteArray seacAut(const Access& access);
// The SOAP envelope of getRotasPer; every value is written as XML text.
QByteArray envelope(const QByteArray& seacAut, const QString& dateI, const QString& dateF);
// The getRotasPerResult text of a reply; norva::Error for a SOAP fault, an HTTP failure without a
// fault, or a reply that is not the operation's answer.
QString resultado(int httpStatus, const QByteArray& reply);
// A result that starts with "T" loses its first two characters.
QString semPrefixo(const QString& result);

// Asks the service for the routes of the period (dates sent as day/month/four-digit year).
QString getRotasPer(const Access& access, const QDate& inicio, const QDate& fim, int timeoutMilliseconds = TimeoutMilliseconds);

} // namespace visilog_ws

// The routes of the period for the context's company: the installation's access with the company's
// user and password from its parameters row.
QString ConsultarRotasVisilog(RoutingContext& context, const QDate& inicio, const QDate& fim);
