/*
 * Asks a SOAP service for the routes of a period and hands back the result as unparsed text.
 * ConsultarRotasVisilog gathers the access data from the installation row and the context's
 * parameters, then getRotasPer builds the envelope, posts it and unpacks the reply through
 * resultado and semPrefixo. A missing address and an unusable reply surface as norva::Error. The
 * HTTP client is one static object shared by the calls, so its timeout is set again before each
 * request.
 */
#include "planners/visilog/U_RoterizacaoVisilogWS.h"

#include "core/Error.h"
#include "db/Query.h"
#include "net/HttpClient.h"
#include "planners/RoutingContext.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <nlohmann/json.hpp>

namespace visilog_ws {

const QString Caminho = QStringLiteral("/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx");
const QString Namespace = QStringLiteral("http://tempuri.org/");
const QString SemRotas = QStringLiteral("[]");
const QString MensagemSemRotas = QStringLiteral("Não foi Encontrada rotas Ativas nesse Período!");

namespace {

const QString kSoapNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kOperation = QStringLiteral("getRotasPer");
const QString kPeer = QStringLiteral("do serviço de rotas Visilog");

// nlohmann::json expects its strings in UTF-8, and dump() throws on bytes that are not.
std::string utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// In Qt's format MM is the month, while mm would be minutes: 5 March gives 05/03 and the year. An
// invalid date gives an empty text.
QString dateText(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// Kept for the module's life, so that one connection carries every call of a run.
net::HttpClient& sharedClient()
{
    static net::HttpClient client(kPeer, TimeoutMilliseconds);
    client.setTransport(net::HttpClient::Transport::HttpsOrLoopback);
    return client;
}

} // namespace

Access readInstallation(db::Session& session)
{
    db::Query query(session, QStringLiteral("SELECT endereco_ws_visilog, conta_ws_visilog FROM norva.config_norva"));
    query.open();
    Access access;
    // Without a row the address stays empty, which ends in the same error as a blank one.
    if (!query.isEmpty()) {
        access.endereco = query.value(0, 0).toString().trimmed();
        access.conta = qint64(query.value(0, 1).toDouble());
    }
    if (access.endereco.isEmpty())
        throw norva::Error(QStringLiteral("O endereço do serviço de rotas Visilog não está configurado nesta instalação."));
    return access;
}

QByteArray seacAut(const Access& access)
{
    // ordered_json writes members in the order they were inserted, so these assignments fix the
    // sequence in the text.
    nlohmann::ordered_json member;
    member["AUT_CONTA"] = access.conta;
    member["AUT_LOCAL"] = "001";
    member["AUT_SENHA"] = utf8(access.senha);
    member["AUT_USUARIO"] = utf8(access.usuario);
    const std::string text = nlohmann::ordered_json::array({member}).dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray envelope(const QByteArray& seacAut, const QString& dateI, const QString& dateF)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    // No start tag is open yet, so the writer holds these three declarations and puts them on
    // Envelope.
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    xml.writeNamespace(kSoapNamespace, QStringLiteral("soap"));
    xml.writeStartElement(kSoapNamespace, QStringLiteral("Envelope"));
    xml.writeStartElement(kSoapNamespace, QStringLiteral("Body"));
    // Body's start tag is still open at this point, so the default namespace is declared on Body.
    // The operation and its arguments below are then written without a prefix.
    xml.writeDefaultNamespace(Namespace);
    xml.writeStartElement(Namespace, kOperation);
    xml.writeTextElement(Namespace, QStringLiteral("SeacAut"), QString::fromUtf8(seacAut));
    xml.writeTextElement(Namespace, QStringLiteral("Lote"), QString());
    xml.writeTextElement(Namespace, QStringLiteral("status"), QString());
    xml.writeTextElement(Namespace, QStringLiteral("codRota"), QString());
    xml.writeTextElement(Namespace, QStringLiteral("dateI"), dateI);
    xml.writeTextElement(Namespace, QStringLiteral("dateF"), dateF);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}

// Reads the reply to its end before judging it, because the order of the checks matters. A SOAP
// 1.1 fault normally comes with HTTP 500, so the fault is tested first and its own text wins over
// the bare status. An HTML error page that does not parse is likewise reported by its status, not
// as a malformed answer.
QString resultado(int httpStatus, const QByteArray& reply)
{
    QXmlStreamReader xml(reply);
    QString result;
    QString faultString;
    bool found = false;
    bool fault = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("getRotasPerResult") && xml.namespaceUri() == Namespace) {
            // Called this way, readElementText raises a reader error on a child element, so a
            // result with markup inside ends in the last error below.
            result = xml.readElementText();
            // Kept apart from the text, so that an empty result element still counts as an answer.
            found = true;
        } else if (name == QLatin1String("Fault") && xml.namespaceUri() == kSoapNamespace) {
            // SOAP 1.1 leaves faultstring without a namespace, so this flag is what ties that name
            // to a fault.
            fault = true;
        } else if (fault && name == QLatin1String("faultstring")) {
            faultString = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    const bool succeeded = httpStatus >= 200 && httpStatus < 300;
    if (fault)
        throw norva::Error(QStringLiteral("O serviço de rotas Visilog recusou a consulta: %1").arg(faultString.trimmed()));
    if (!succeeded)
        throw norva::Error(QStringLiteral("O serviço de rotas Visilog respondeu HTTP %1.").arg(httpStatus));
    // The reader error also catches a reply cut off after the result element, even though found is
    // already set.
    if (xml.hasError() || !found)
        throw norva::Error(QStringLiteral("A resposta do serviço de rotas Visilog não traz o resultado de getRotasPer."));
    return result;
}

QString semPrefixo(const QString& result)
{
    // The second character goes whatever it is: "T;[]" becomes "[]", and a lone "T" becomes an
    // empty text.
    return result.startsWith(u'T') ? result.mid(2) : result;
}

QString getRotasPer(const Access& access, const QDate& inicio, const QDate& fim, int timeoutMilliseconds)
{
    net::HttpRequest request;
    request.method = "POST";
    // Caminho begins with a slash, so the configured address is expected without one at its end.
    request.url = QUrl(access.endereco + Caminho);
    request.headers = {
        {"Content-Type", "text/xml; charset=utf-8"},
        {"SOAPAction", ('"' + Namespace + kOperation + '"').toUtf8()},
    };
    request.body = envelope(seacAut(access), dateText(inicio), dateText(fim));
    request.service = QStringLiteral("Visilog");
    net::HttpClient& client = sharedClient();
    // The client outlives this call, so a timeout left by an earlier caller would otherwise still
    // apply.
    client.setTimeout(timeoutMilliseconds);
    const net::HttpResponse response = client.send(request);
    return semPrefixo(resultado(response.status, response.body));
}

} // namespace visilog_ws

QString ConsultarRotasVisilog(RoutingContext& context, const QDate& inicio, const QDate& fim)
{
    visilog_ws::Access access = visilog_ws::readInstallation(context.session());
    access.usuario = context.parametro(QStringLiteral("USUARIO_WS_VISILOG")).toString();
    access.senha = context.parametro(QStringLiteral("SENHA_WS_VISILOG")).toString();
    return visilog_ws::getRotasPer(access, inicio, fim);
}
