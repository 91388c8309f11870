/*
 * Turns a SOAP 1.1 request into a SoapCall, checks the JSON login text, and builds the XML
 * answers: result, fault and WSDL. readCall walks the envelope with a single reader, which it
 * lends to readBody while inside Body. Both report refusal through SoapCall::problem instead of
 * throwing, so test problem first: operation and parameters may be partly filled in a refused
 * call. Results and faults share the frame written by envelope(), while serviceDescription is
 * driven by the table in operations(). Nothing here keeps state between calls.
 */
#include "VisilogSoap.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <nlohmann/json.hpp>

namespace visilog_service {

namespace {

// These are dynamically initialised at program start, so initialisers of globals in other source
// files must not call into this one: they could find both strings still empty.
const QString kEnvelopeNs = QString::fromLatin1(kEnvelopeNamespace);
const QString kServiceNs = QString::fromLatin1(kServiceNamespace);

// One row of the operation table; the parameter order is the order of the elements in the WSDL
// sequence.
struct Operation {
    const char* name;
    QStringList parameters;
};

const QList<Operation>& operations()
{
    // Built on the first call and shared afterwards. Only the WSDL is generated from it: readCall
    // accepts any operation name, so a new row announces an operation but does not make it
    // answered.
    static const QList<Operation> list = {
        {"getRotas", {"SeacAut", "Lote", "status", "codRota", "date"}},
        {"deletePedidosLote", {"SeacAut", "Lote", "Justificativa"}},
        {"getRotasPer", {"SeacAut", "Lote", "status", "codRota", "dateI", "dateF"}},
    };
    return list;
}

// Parameters may come without a namespace as well as in the service's; the operation element
// itself gets no such leniency in readBody.
bool isServiceElement(const QXmlStreamReader& xml)
{
    return xml.namespaceUri() == kServiceNs || xml.namespaceUri().isEmpty();
}

// The operation's element inside Body and its parameters.
void readBody(QXmlStreamReader& xml, SoapCall& call)
{
    // An empty Body, a foreign element and broken XML at this point all end here with the same
    // problem text.
    if (!xml.readNextStartElement() || xml.namespaceUri() != kServiceNs) {
        call.problem = QStringLiteral("Corpo SOAP sem operação do serviço.");
        return;
    }
    call.operation = xml.name().toString();
    // The loop ends at the operation's end tag or at a reader error; the error stays in the
    // reader, and readCall turns it into a problem.
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        if (!isServiceElement(xml)) {
            // Consumes the foreign element with all its children, so the next turn starts at its
            // sibling.
            xml.skipCurrentElement();
            continue;
        }
        // A child element inside a parameter becomes a reader error here, so the call is refused
        // instead of losing part of the text.
        const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // QMap::insert would silently let the last value win. The key is the local name, so a Lote
        // in the service's namespace and one without a namespace also count as a repeat.
        if (call.parameters.contains(name)) {
            call.problem = QStringLiteral("Parâmetro repetido: %1.").arg(name);
            return;
        }
        call.parameters.insert(name, text);
    }
}

// Declares an element holding a sequence of optional strings. Each member is written as an empty
// element, which needs no end call, so the three end calls close sequence, complexType and
// element.
void writeSchemaElement(QXmlStreamWriter& xml, const QString& name, const QStringList& members)
{
    xml.writeStartElement(QStringLiteral("s:element"));
    xml.writeAttribute(QStringLiteral("name"), name);
    xml.writeStartElement(QStringLiteral("s:complexType"));
    xml.writeStartElement(QStringLiteral("s:sequence"));
    for (const QString& member : members) {
        xml.writeEmptyElement(QStringLiteral("s:element"));
        xml.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("name"), member);
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("s:string"));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

// The tns prefix is declared only on the root that serviceDescription writes, so this works only
// inside that document.
void writeMessage(QXmlStreamWriter& xml, const QString& name, const QString& element)
{
    xml.writeStartElement(QStringLiteral("wsdl:message"));
    xml.writeAttribute(QStringLiteral("name"), name);
    xml.writeEmptyElement(QStringLiteral("wsdl:part"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("parameters"));
    xml.writeAttribute(QStringLiteral("element"), QStringLiteral("tns:") + element);
    xml.writeEndElement();
}

// The direction is input or output and becomes the name of the element.
void writeLiteralBody(QXmlStreamWriter& xml, const QString& direction)
{
    xml.writeStartElement(QStringLiteral("wsdl:") + direction);
    xml.writeEmptyElement(QStringLiteral("soap:body"));
    xml.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
    xml.writeEndElement();
}

// Envelope and Body around what write() puts inside.
template <typename Write>
QByteArray envelope(Write write)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    // Declaring the prefix before the first start element puts it on Envelope. The name soap must
    // stay: fault codes such as soap:Client are plain text that refers to this declaration.
    xml.writeNamespace(kEnvelopeNs, QStringLiteral("soap"));
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    write(xml);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace

SoapCall readCall(const QByteArray& envelope)
{
    SoapCall call;
    QXmlStreamReader xml(envelope);
    // Runs through the prolog up to the root element. A DTD can only stand there, so it is refused
    // before any entity it declares could be expanded in the content.
    while (!xml.atEnd() && !xml.isStartElement()) {
        xml.readNext();
        if (xml.isDTD()) {
            call.problem = QStringLiteral("Documento com DTD recusado.");
            return call;
        }
    }
    if (xml.isStartElement() && xml.namespaceUri() == kEnvelopeNs && xml.name() == QLatin1String("Envelope")) {
        bool sawBody = false;
        // Walks the children of Envelope: Header, unknown elements and a second Body are skipped
        // whole.
        while (call.problem.isEmpty() && xml.readNextStartElement()) {
            if (!sawBody && xml.namespaceUri() == kEnvelopeNs && xml.name() == QLatin1String("Body")) {
                sawBody = true;
                readBody(xml, call);
                // After readBody the reader stands on the operation's end tag, so skipping runs to
                // the end of Body and the loop is back among Envelope's children. A second
                // operation element is thereby ignored.
                if (call.problem.isEmpty() && !xml.hasError())
                    xml.skipCurrentElement(); // anything after the operation's element
            } else {
                xml.skipCurrentElement();
            }
        }
        if (!sawBody && call.problem.isEmpty())
            call.problem = QStringLiteral("Envelope SOAP sem Body.");
    } else if (!xml.hasError()) {
        call.problem = QStringLiteral("O documento não é um envelope SOAP 1.1.");
    }
    // Reads on to the end even though the call is already known, so that a document broken after
    // Body is refused too.
    while (call.problem.isEmpty() && !xml.atEnd())
        xml.readNext();
    if (call.problem.isEmpty() && xml.hasError())
        call.problem = QStringLiteral("XML inválido: %1").arg(xml.errorString());
    return call;
}

QString actionOperation(const std::string& soapAction)
{
    QString action = QString::fromStdString(soapAction).trimmed();
    // A lone quote character both starts and ends the text; the size check leaves it alone.
    if (action.size() >= 2 && action.startsWith(u'"') && action.endsWith(u'"'))
        action = action.mid(1, action.size() - 2);
    // A header holding just the namespace also gives an empty name, the same as a foreign action.
    return action.startsWith(kServiceNs) ? action.mid(kServiceNs.size()) : QString();
}

// For getRotasPer this writes getRotasPerResponse around getRotasPerResult, the names the WSDL
// declares. The result is escaped as text, so it may hold any markup characters.
QByteArray resultEnvelope(const QString& operation, const QString& result)
{
    return envelope([&](QXmlStreamWriter& xml) {
        // The namespace is declared on the response element itself, as ASP.NET services answer.
        xml.writeStartElement(operation + QStringLiteral("Response"));
        xml.writeDefaultNamespace(kServiceNs);
        xml.writeTextElement(operation + QStringLiteral("Result"), result);
        xml.writeEndElement();
    });
}

// The prefix in faultCode must be soap, the one envelope() declares.
QByteArray faultEnvelope(const QString& faultCode, const QString& faultString)
{
    return envelope([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(kEnvelopeNs, QStringLiteral("Fault"));
        // faultcode and faultstring are unqualified in SOAP 1.1.
        xml.writeTextElement(QStringLiteral("faultcode"), faultCode);
        xml.writeTextElement(QStringLiteral("faultstring"), faultString);
        xml.writeEndElement();
    });
}

QByteArray serviceDescription(const QString& address)
{
    // One name serves the portType, the binding and the port; the tns references below must match
    // it.
    const QString port = QStringLiteral("VisiLog_Rotas_PRO_WSSoap");
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("wsdl:definitions"));
    // Prefixes are declared as ordinary attributes because all element names here are written as
    // literal prefixed strings.
    xml.writeAttribute(QStringLiteral("xmlns:wsdl"), QStringLiteral("http://schemas.xmlsoap.org/wsdl/"));
    xml.writeAttribute(QStringLiteral("xmlns:soap"), QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/"));
    xml.writeAttribute(QStringLiteral("xmlns:s"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    xml.writeAttribute(QStringLiteral("xmlns:tns"), kServiceNs);
    xml.writeAttribute(QStringLiteral("targetNamespace"), kServiceNs);

    xml.writeStartElement(QStringLiteral("wsdl:types"));
    xml.writeStartElement(QStringLiteral("s:schema"));
    xml.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    xml.writeAttribute(QStringLiteral("targetNamespace"), kServiceNs);
    // Each operation yields two elements: getRotas with its parameters, and getRotasResponse with
    // the single member getRotasResult.
    for (const Operation& operation : operations()) {
        const QString name = QString::fromLatin1(operation.name);
        writeSchemaElement(xml, name, operation.parameters);
        writeSchemaElement(xml, name + QStringLiteral("Response"), {name + QStringLiteral("Result")});
    }
    xml.writeEndElement();
    xml.writeEndElement();

    // The SoapIn and SoapOut names made here are what the portType refers to, so both places must
    // change together.
    for (const Operation& operation : operations()) {
        const QString name = QString::fromLatin1(operation.name);
        writeMessage(xml, name + QStringLiteral("SoapIn"), name);
        writeMessage(xml, name + QStringLiteral("SoapOut"), name + QStringLiteral("Response"));
    }

    xml.writeStartElement(QStringLiteral("wsdl:portType"));
    xml.writeAttribute(QStringLiteral("name"), port);
    for (const Operation& operation : operations()) {
        const QString name = QString::fromLatin1(operation.name);
        xml.writeStartElement(QStringLiteral("wsdl:operation"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeEmptyElement(QStringLiteral("wsdl:input"));
        xml.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + name + QStringLiteral("SoapIn"));
        xml.writeEmptyElement(QStringLiteral("wsdl:output"));
        xml.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + name + QStringLiteral("SoapOut"));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("wsdl:binding"));
    xml.writeAttribute(QStringLiteral("name"), port);
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:") + port);
    xml.writeEmptyElement(QStringLiteral("soap:binding"));
    xml.writeAttribute(QStringLiteral("transport"), QStringLiteral("http://schemas.xmlsoap.org/soap/http"));
    for (const Operation& operation : operations()) {
        const QString name = QString::fromLatin1(operation.name);
        xml.writeStartElement(QStringLiteral("wsdl:operation"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeEmptyElement(QStringLiteral("soap:operation"));
        // The namespace followed by the name is exactly the form actionOperation takes apart.
        xml.writeAttribute(QStringLiteral("soapAction"), kServiceNs + name);
        xml.writeAttribute(QStringLiteral("style"), QStringLiteral("document"));
        writeLiteralBody(xml, QStringLiteral("input"));
        writeLiteralBody(xml, QStringLiteral("output"));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("wsdl:service"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("VisiLog_Rotas_PRO_WS"));
    xml.writeStartElement(QStringLiteral("wsdl:port"));
    xml.writeAttribute(QStringLiteral("name"), port);
    xml.writeAttribute(QStringLiteral("binding"), QStringLiteral("tns:") + port);
    xml.writeEmptyElement(QStringLiteral("soap:address"));
    xml.writeAttribute(QStringLiteral("location"), address);
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

bool authenticates(const std::string& seacAut, const Credentials& credentials)
{
    // With exceptions off, text that is not JSON gives a discarded value, which fails the array
    // test below.
    const auto text = nlohmann::json::parse(seacAut, nullptr, false);
    if (!text.is_array() || text.size() != 1 || !text[0].is_object())
        return false;
    const auto& entry = text[0];
    // The contains test is required: reading a missing key of a const object is undefined in
    // nlohmann::json. A missing member becomes null and equals none of the expected values.
    const auto member = [&entry](const char* name) { return entry.contains(name) ? entry[name] : nlohmann::json(); };
    const auto account = member("AUT_CONTA");
    // The type test must precede get, which throws on a string. An account sent as text or as 12.0
    // is refused; additional members are ignored.
    return account.is_number_integer() && account.get<qint64>() == credentials.account
        && member("AUT_LOCAL") == "001" && member("AUT_USUARIO") == credentials.user
        && member("AUT_SENHA") == credentials.password;
}

} // namespace visilog_service
