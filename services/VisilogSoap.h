#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <string>

// The SOAP 1.1 side of the substitute Visilog service: reading a call's envelope, writing the
// result, the fault and the service description.
namespace visilog_service {

inline constexpr char kEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char kServiceNamespace[] = "http://tempuri.org/";
inline constexpr char kServicePath[] = "/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx";

struct SoapCall {
    QString operation;                // local name of the Body's element
    QMap<QString, QString> parameters; // its children's texts by local name
    QString problem;                  // why the envelope was refused; empty when it was read
};

// Reads the envelope with a namespace-aware XML reader; documents with a DTD are refused.
SoapCall readCall(const QByteArray& envelope);

// The operation a SOAPAction header names ("http://tempuri.org/getRotasPer", quoted or not);
// empty when the action is outside the service's namespace.
QString actionOperation(const std::string& soapAction);

QByteArray resultEnvelope(const QString& operation, const QString& result);
// faultCode is "soap:Client" or "soap:Server".
QByteArray faultEnvelope(const QString& faultCode, const QString& faultString);
// The WSDL 1.1 description, with address as the endpoint's location.
QByteArray serviceDescription(const QString& address);

struct Credentials {
    qint64 account = 0;
    std::string user;
    std::string password;
};

// Whether the SeacAut text is [{"AUT_CONTA":account,"AUT_LOCAL":"001","AUT_SENHA":..,"AUT_USUARIO":..}]
// holding these credentials.
bool authenticates(const std::string& seacAut, const Credentials& credentials);

} // namespace visilog_service
