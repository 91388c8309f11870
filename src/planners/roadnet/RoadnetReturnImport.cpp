/*
 * Turns a return file into manifests and attached orders. Lines are read in file order, and the
 * current route is kept in members: a change of route number starts a new manifest, and the orders
 * that follow are attached to it. An order that fails its checks is counted and skipped, but a
 * line that cannot be parsed throws and ends the reading.
 */
#include "planners/roadnet/RoadnetReturnImport.h"

#include "core/Error.h"
#include "db/SharedRoutines.h"
#include "planners/OrderChecks.h"
#include "planners/ReturnRegister.h"
#include "planners/roadnet/RoadnetReturnLine.h"

RoadnetReturnImport::RoadnetReturnImport(db::Session& session, platform::Dialogs& dialogs)
    : FileImportRun(session, dialogs)
{
}

double RoadnetReturnImport::processaRetorno(const QString& caminho, double codigo_empresa)
{
    return run(caminho, codigo_empresa);
}

QList<qint64> RoadnetReturnImport::ordersOf(const QStringList& lines) const
{
    QList<qint64> orders;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        try {
            const RoadnetReturnLine line(lines[i], int(i + 1));
            // Keeps the cast within the range of qint64, whose largest value is about 9.22e18; a
            // negative number cannot occur, as the line parser accepts no sign.
            if (line.pedido < 9.0e18)
                orders.append(qint64(line.pedido));
        } catch (const norva::Error&) {
            // A line that names no order is refused when it is read.
        }
    }
    return orders;
}

void RoadnetReturnImport::readLines(const QStringList& lines)
{
    // Clears the route left by an earlier file, so its manifest cannot receive orders from this
    // one.
    m_route = {};
    m_inRoute = false;
    if (lines.isEmpty())
        throw norva::Error(QStringLiteral("O arquivo está vazio: não é um retorno do Roadnet."));
    // The first line is a heading, skipped unread.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const RoadnetReturnLine line(lines[i], int(i + 1));
        // The first order line always begins a route, whatever its route number.
        if (!m_inRoute || line.rota != m_route.numero)
            beginRoute(line);
        readOrder(line);
    }
}

void RoadnetReturnImport::beginRoute(const RoadnetReturnLine& line)
{
    m_route = {};
    m_inRoute = true;
    m_route.numero = line.rota;
    // Drawn before the vehicle lookup, which takes the manifest number as an argument.
    m_route.romaneio = ProximoSequencial(session(), QStringLiteral("NORVA_VEN.SQ_ROMANEIO"));
    m_route.codigoVeiculo = checks().codigoVeiculo(m_route.romaneio, codigoEmpresa(), line.placa);

    ReturnRegister::Manifest manifest;
    manifest.romaneio = m_route.romaneio;
    manifest.tipoTransporte = QStringLiteral("PR");
    manifest.frete = db::Value(QStringLiteral("E"));
    manifest.kmFinal = line.km;
    manifest.valorPedagio = db::Value(qint64(0));
    // An unknown vehicle is stored as null. The manifest is still inserted, but readOrder then
    // refuses each of its orders.
    manifest.codigoVeiculo = m_route.codigoVeiculo == 0 ? db::Value() : db::Value(qint64(m_route.codigoVeiculo));
    // Clears key 3; this import's manifests are not listed under key 2.
    registro().insertManifest(manifest, true, false);
}

void RoadnetReturnImport::readOrder(const RoadnetReturnLine& line)
{
    // The order check stands first so that it runs even when the route has no vehicle. It receives
    // this line's plate, whereas the vehicle code comes from the line that began the route.
    if (checks().verificaPedido(m_route.romaneio, line.pedido, codigoEmpresa(), line.placa) || m_route.codigoVeiculo < 1) {
        addFailure();
        return;
    }
    ReturnRegister::Attachment attachment;
    // Taken after the checks, so a refused order uses up no id.
    attachment.idRoteirizado = checks().proximoIdRoteirizado();
    attachment.romaneio = m_route.romaneio;
    attachment.pedido = line.pedido;
    attachment.placa = line.placa;
    attachment.ordemCarregamento = line.posicao;
    ReturnRegister::AttachmentRules rules;
    rules.orderGetsPosition = true;
    registro().attachOrder(idRetorno(), attachment, rules);
}
