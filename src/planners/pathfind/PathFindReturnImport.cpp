/*
 * Turns the lines of a return file into manifests, route drawings and attached orders. The two
 * public entry points choose the layout and call the base class's run. readLines then walks the
 * file from top to bottom: a header closes the previous route and opens a new one in m_route, and
 * the drawing and order lines below it use that route's manifest number, plate and vehicle. An
 * order that fails its checks is counted and skipped, while a malformed field or a wrong order
 * count throws and ends the reading.
 */
#include "planners/pathfind/PathFindReturnImport.h"

#include "db/SharedRoutines.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "planners/OrderChecks.h"
#include "planners/ReturnRegister.h"
#include "planners/TollPosting.h"

const QString PathFindReturnImport::MensagemCabecalhoTamanho = QStringLiteral(
    "Não foi possível importar o arquivo!\rO arquivo selecionado não é válido. Cabeçalho com tamanho diferente de 90");
const QString PathFindReturnImport::MensagemCabecalhoInvalido = QStringLiteral(
    "Não foi possível importar o arquivo!\rO arquivo selecionado não é um arquivo de retorno. Cabeçalho não inicia como HEADER");
const QString PathFindReturnImport::MensagemIdRoute = QStringLiteral("Atenção, todos os pedidos devem ter o mesmo idRoute.");

PathFindReturnImport::PathFindReturnImport(db::Session& session, platform::Dialogs& dialogs)
    : FileImportRun(session, dialogs)
{
}

// Defined here because the header only forward-declares TollPosting, and unique_ptr needs the
// complete type to destroy it.
PathFindReturnImport::~PathFindReturnImport() = default;

double PathFindReturnImport::processaRetorno(const QString& caminho, double codigo_empresa)
{
    // Must be set before run(): readOrder and ordersOf pick their columns by it.
    m_layout = PathFindReturnLine::Layout::Basico;
    return run(caminho, codigo_empresa);
}

double PathFindReturnImport::processaRetorno14_6(const QString& caminho, double codigo_empresa)
{
    m_layout = PathFindReturnLine::Layout::Layout14_6;
    return run(caminho, codigo_empresa);
}

void PathFindReturnImport::readLines(const QStringList& lines)
{
    // Clears what an earlier run on the same object left behind. An old headerLine would make
    // closeRoute judge a route of the previous file, and an old reference id would refuse the new
    // file's orders.
    m_route = {};
    m_referenceRouteId.clear();
    m_lastRouteId.clear();
    m_toll = std::make_unique<TollPosting>(session(), recorder(), idTipoDespesaPedagio);

    // A file without any line has no header either.
    if (lines.isEmpty())
        checkFirstLine(PathFindReturnLine(QString(), 1));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PathFindReturnLine line(lines[i], int(i + 1));
        if (i == 0)
            checkFirstLine(line);
        // The first line is a header or the run has aborted, so m_route holds a manifest number
        // before any drawing or order is read. The kinds are not exclusive: a header that also
        // contains the drawing mark opens its route first and then stores the drawing under the
        // new manifest.
        const bool header = line.isHeader();
        const bool drawing = line.isDrawing();
        if (header)
            beginRoute(line);
        if (drawing)
            registro().updatePolyline(m_route.romaneio, line.drawing());
        if (!header && !drawing)
            readOrder(line);
    }
    // The last route has no following header to close it.
    closeRoute();
}

QList<qint64> PathFindReturnImport::ordersOf(const QStringList& lines) const
{
    QList<qint64> orders;
    orders.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PathFindReturnLine line(lines[i], int(i + 1));
        if (line.isHeader() || line.isDrawing())
            continue;
        try {
            // Uses the same layout as readOrder, so both see the same order number in a line.
            const double pedido = line.order(m_layout).pedido;
            if (pedido < 9.0e18)
                orders.append(qint64(pedido));
        } catch (const norva::Error&) {
            // A line that names no order is refused when it is read.
        }
    }
    return orders;
}

// Called before each new header and after the last line. Before the first header headerLine is 0
// and the check is skipped. A header announcing 3 deliveries followed by 2 order lines throws, as
// does one followed by 4.
void PathFindReturnImport::closeRoute()
{
    // A route that lists fewer or more orders than its header announces is a cut or altered file.
    if (m_route.headerLine > 0 && m_route.orderLines != m_route.quantidadeEntrega)
        throw norva::Error(QStringLiteral("A rota da linha %1 anuncia %2 entrega(s) e traz %3 pedido(s): o arquivo está incompleto ou alterado.")
                               .arg(m_route.headerLine)
                               .arg(m_route.quantidadeEntrega)
                               .arg(m_route.orderLines));
}

// The length is tested before the text, so a first line that is wrong in both ways shows only the
// size message.
void PathFindReturnImport::checkFirstLine(const PathFindReturnLine& line)
{
    if (line.length() != PathFindReturnLine::HeaderLength) {
        dialogs().information(MensagemCabecalhoTamanho);
        throw norva::Abort();
    }
    if (!line.isHeader()) {
        dialogs().information(MensagemCabecalhoInvalido);
        throw norva::Abort();
    }
}

void PathFindReturnImport::beginRoute(const PathFindReturnLine& line)
{
    // Has to come before the reset, which wipes the previous route's counts.
    closeRoute();
    m_route = {};
    m_route.romaneio = ProximoSequencial(session(), QStringLiteral("NORVA_VEN.SQ_ROMANEIO"));
    const PathFindReturnLine::Header header = line.header();
    m_route.placa = header.placa;
    m_route.headerLine = line.number();
    m_route.quantidadeEntrega = header.quantidadeEntrega;
    m_route.codigoVeiculo = checks().codigoVeiculo(m_route.romaneio, codigoEmpresa(), header.placa);

    ReturnRegister::Manifest manifest;
    manifest.romaneio = m_route.romaneio;
    manifest.tipoTransporte = QStringLiteral("PR");
    manifest.frete = db::Value(QStringLiteral("E"));
    manifest.kmFinal = header.km;
    manifest.valorPedagio = header.valorPedagio;
    // Code 0 means that no vehicle was found for the plate. The manifest is still inserted, with
    // an empty vehicle value.
    manifest.codigoVeiculo = m_route.codigoVeiculo == 0 ? db::Value() : db::Value(qint64(m_route.codigoVeiculo));
    registro().insertManifest(manifest, true, true);

    // A route whose plate names no vehicle has no trip to post its toll on; its orders fail on their own.
    if (idTipoDespesaPedagio > 0 && header.valorPedagio > 0 && m_route.codigoVeiculo > 0) {
        // Read once and passed for both dates, so they cannot fall on different days around
        // midnight.
        const QDate hoje = DataHoraServidor(session()).date();
        m_toll->lancaDespesaPedagio(m_route.placa, failureCount(), m_route.romaneio, m_route.codigoVeiculo,
                                    codigoEmpresa(), 0, header.km, header.quantidadeEntrega, header.valorPedagio, hoje,
                                    hoje);
    }
}

void PathFindReturnImport::readOrder(const PathFindReturnLine& line)
{
    // Counted before the line is parsed or checked, so refused orders count towards the header's
    // number too. With 3 announced and 1 refused, the route still closes correctly and has one
    // failure.
    ++m_route.orderLines;
    const PathFindReturnLine::Order order = line.order(m_layout);
    const bool layout14_6 = m_layout == PathFindReturnLine::Layout::Layout14_6;
    // The first non-empty route id becomes the reference for the whole file, since beginRoute does
    // not clear it. Both ids are taken before the checks, so even a refused order can set them.
    if (layout14_6) {
        if (m_referenceRouteId.isEmpty())
            m_referenceRouteId = order.rotaId;
        m_lastRouteId = order.rotaId;
    }

    // Checks and records use the route's plate; the routed-order row keeps the line's own.
    if (checks().verificaPedido(m_route.romaneio, order.pedido, codigoEmpresa(), m_route.placa)
        || m_route.codigoVeiculo < 1
        || (layout14_6 && order.rotaId != m_referenceRouteId)) {
        // The line is skipped and reading goes on. verificaPedido stands first in the condition,
        // so it runs even when the route has no vehicle.
        addFailure();
        return;
    }

    ReturnRegister::Attachment attachment;
    // Taken only once the order has passed, so refused lines use up no id.
    attachment.idRoteirizado = checks().proximoIdRoteirizado();
    attachment.romaneio = m_route.romaneio;
    attachment.pedido = order.pedido;
    attachment.placa = order.placa;
    // Throws when the position is blank, not a number or below 1, which ends the reading instead
    // of counting a failure.
    attachment.ordemCarregamento = line.position(m_layout);
    if (layout14_6) {
        attachment.rotaMonitoramentoId = m_referenceRouteId;
        attachment.rotaMonitoramentoCodigo = order.rotaCodigo;
        attachment.rotaMonitoramentoPoi = order.poi;
    }
    ReturnRegister::AttachmentRules rules;
    rules.monitoringRoute = layout14_6;
    registro().attachOrder(idRetorno(), attachment, rules);
}

// Only the last route id is compared with the reference. Ids A, A, B show the route message and
// return -1; with A, B, A the middle order fails, but the last id matches again and the base class
// decides the result.
double PathFindReturnImport::failedRunResult()
{
    if (m_layout == PathFindReturnLine::Layout::Layout14_6 && m_lastRouteId != m_referenceRouteId) {
        dialogs().error(MensagemIdRoute);
        return -1;
    }
    return FileImportRun::failedRunResult();
}
