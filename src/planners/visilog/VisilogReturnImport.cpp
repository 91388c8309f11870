/*
 * Turns the text of a route reply into manifests with attached orders, inside one transaction.
 * processaRetorno parses the whole text first, then registers the return and passes each route to
 * importRoute, which records problems and counts failures while the remaining routes go on. After
 * the commit, the inconsistencies stored during the run are read back into the list that the
 * caller sees. Failures that are counted leave the accepted part in place, whereas an exception
 * leaves before the commit.
 */
#include "planners/visilog/VisilogReturnImport.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "db/Transaction.h"
#include "planners/ReturnRegister.h"
#include "planners/visilog/VisilogRoutes.h"

#include <algorithm>

// The reply comes as text and not as a file; this fixed name is what the return register receives
// in place of a file name.
const QString VisilogReturnImport::NomeArquivo = QStringLiteral("WSVisilog.txt");
const QString VisilogReturnImport::MensagemSemPlaca = QStringLiteral("Placa não Cadastrada para a Rota: ");
const QString VisilogReturnImport::MensagemNaoJson = QStringLiteral("Nada foi importado: o retorno do Visilog não é JSON.");

VisilogReturnImport::VisilogReturnImport(db::Session& session, platform::Dialogs& dialogs)
    : ReturnImportRun(session, dialogs)
{
}

VisilogReturnImport::~VisilogReturnImport() = default;

double VisilogReturnImport::processaRetorno(const QString& arquivoJSon, double codigo_empresa)
{
    beginRun(codigo_empresa, InconsistencyRecorder::Target::Table, OrderChecks::PlateRule::NoSeparators);
    // Emptied before the run, so that the rows read back at the end are not mixed with keys left
    // by an earlier one.
    ApagaClausulaIn(session(), InconsistencyRecorder::KeyInconsistencies);
    const KeyListsInUse lists(session(), {InconsistencyRecorder::KeyInconsistencies});
    return abandonOnError([&](std::optional<db::Transaction>& transaction) -> double {
        // The whole reply is read and checked before anything is written.
        const std::optional<VisilogRoutes> routes = VisilogRoutes::read(arquivoJSon);
        // Leaves before the transaction is begun, so an unreadable reply writes no register entry.
        if (!routes) {
            // The service answers its own refusals ("Sessão expirada...") as plain text.
            const QString trecho = trechoDoRetorno(arquivoJSon, m_segredo);
            dialogs().error(MensagemNaoJson
                            + (trecho.isEmpty() ? QStringLiteral(" O retorno veio vazio.")
                                                : QStringLiteral(" Início do retorno: \"%1\"").arg(trecho)));
            return 0;
        }
        // The optional belongs to abandonOnError, which can tell from it whether a transaction had
        // been started when an error arrives.
        transaction.emplace(session());
        // Has to precede the routes, because each attached order refers to idRetorno().
        insertRegister(NomeArquivo, db::Value());
        checks().travaPedidos(routes->pedidos());
        for (const VisilogRoute& route : routes->rotas())
            importRoute(route);

        // What passed stays, whatever failed beside it.
        transaction->commit();
        if (failures() == 0) {
            dialogs().information(mensagemSucesso());
            // A plate of no vehicle is recorded without failing anything: the list still shows it.
            readStoredInconsistencies();
            return idRetorno();
        }
        dialogs().error(MensagemInconsistencias);
        readStoredInconsistencies();
        // A 0 here does not mean that nothing was stored: the commit above has already kept the
        // routes and orders that passed.
        return 0;
    });
}

// Makes a short, single-line quote of a reply for an error message. The secret is masked in the
// full text before any cutting; otherwise a cut through the middle of it would leave a part that
// no longer matches.
QString VisilogReturnImport::trechoDoRetorno(const QString& retorno, const QString& segredo)
{
    QString texto = retorno;
    if (!segredo.isEmpty())
        texto.replace(segredo, QStringLiteral("***"));
    // Twice the quote is read, so that runs of blanks folded into one still leave enough to show.
    const qsizetype lido = 2 * TrechoRetorno;
    QString trecho = texto.left(lido);
    // simplified() folds whitespace only, so other control characters are turned into blanks
    // first.
    for (QChar& c : trecho)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = u' ';
    trecho = trecho.simplified();
    // Both conditions are needed to omit the ellipsis. With a limit of 10, 20 characters are read;
    // if a text of 25 folds to 8 within those 20, the quote fits but the last 5 characters were
    // never looked at.
    if (trecho.size() <= TrechoRetorno && texto.size() <= lido)
        return trecho;
    qsizetype corte = std::min<qsizetype>(TrechoRetorno, trecho.size());
    // Cutting between the halves of a surrogate pair would leave a broken character, so the high
    // half goes too. This also covers a pair split by the earlier cut at lido.
    if (corte > 0 && trecho.at(corte - 1).isHighSurrogate())
        --corte;
    return trecho.left(corte) + QStringLiteral("…");
}

// Creates one manifest and attaches the orders that pass their checks. The manifest number is
// drawn before the plate is looked at, because a refused route is also recorded under it.
void VisilogReturnImport::importRoute(const VisilogRoute& route)
{
    const double romaneio = ProximoSequencial(session(), QStringLiteral("NORVA_VEN.SQ_ROMANEIO"));
    if (route.placa.isEmpty()) {
        recorder().routeProblem(romaneio, route.placa, MensagemSemPlaca + route.codigoRota);
        addFailure();
        return;
    }

    // An unknown plate is recorded but fails nothing: the manifest is made without a vehicle, as the
    // file imports leave it (0 is the code of no vehicle).
    const double codigoVeiculo = checks().codigoVeiculo(romaneio, codigoEmpresa(), route.placa);
    const bool temVeiculo = codigoVeiculo > 0;
    ReturnRegister::Manifest manifest;
    manifest.romaneio = romaneio;
    manifest.tipoTransporte = QStringLiteral("TE");
    manifest.kmFinal = db::Value(qint64(0));
    manifest.codigoVeiculo = temVeiculo ? db::Value(qint64(codigoVeiculo)) : db::Value();
    // The plate is stored as it came even when no vehicle matches, so the manifest still shows
    // what the service sent.
    manifest.placaVeiculo = db::Value(route.placa);
    manifest.sequencialTransportadora = temVeiculo ? transportadoraDoVeiculo(codigoVeiculo) : db::Value();
    registro().insertManifest(manifest, false, false);

    ReturnRegister::AttachmentRules rules;
    rules.keyRouteOrders = false;
    rules.orderGetsPosition = true;
    int attached = 0;
    for (const VisilogOrder& order : route.pedidos) {
        // True means that the order was refused. It counts as one failure and the rest of the
        // route continues.
        if (checks().verificaPedido(romaneio, order.pedido, codigoEmpresa(), route.placa)) {
            addFailure();
            continue;
        }
        // Unlike a refused order, a missing route code stops the entire run by exception. It is
        // tested after verificaPedido, so an order already refused does not get this far.
        if (!order.codigoRota)
            throw norva::Error(order.codigoRotaProblema);
        ReturnRegister::Attachment attachment;
        attachment.idRoteirizado = checks().proximoIdRoteirizado();
        attachment.romaneio = romaneio;
        attachment.pedido = order.pedido;
        attachment.placa = route.placa;
        // The position is the order's own and is not recounted: if positions 1, 2 and 3 come in
        // and 2 is refused, 1 and 3 are stored.
        attachment.ordemCarregamento = order.posicao;
        attachment.codigoRotaVisilog = db::Value(*order.codigoRota);
        registro().attachOrder(idRetorno(), attachment, rules);
        ++attached;
    }
    // The manifest had to exist before orders could be attached, so one that ends up empty is
    // removed here. A route of three refused orders leaves three failures and no manifest.
    if (attached == 0)
        registro().deleteManifest(romaneio);
}

// Goes from the vehicle to its owner, from the owner's tax number to the entity carrying the same
// number, and from there to the carrier.
db::Value VisilogReturnImport::transportadoraDoVeiculo(double codigoVeiculo)
{
    // Ordered so that the first of several carriers with the owner's tax number is always the same.
    db::Query query(session(), QStringLiteral(
        "SELECT T.SEQUENCIAL_TRANSPORTADORA\n"
        "  FROM NORVA_VEN.TRANSPORTADORA T, NORVA_VEN.ENTIDADE E, NORVA_FRO.EQUIPAMENTO EQ, NORVA_FRO.PROPRIETARIO P\n"
        " WHERE E.ID_ENTIDADE            = T.ID_ENTIDADE\n"
        "   AND EQ.CODIGO_PROPRIETARIO   = P.CODIGO_PROPRIETARIO\n"
        "   AND P.CNPJ_CPF               = E.CPF_CNPJ\n"
        "   AND EQ.CODIGO_EQUIPAMENTO    = :CODIGO_EQUIPAMENTO\n"
        " ORDER BY T.SEQUENCIAL_TRANSPORTADORA\n"
        " LIMIT 1"));
    query.bind(QStringLiteral("CODIGO_EQUIPAMENTO"), qint64(codigoVeiculo));
    return query.scalar();
}

void VisilogReturnImport::readStoredInconsistencies()
{
    db::Query query(session(), QStringLiteral(
        "SELECT R.ID_INCONSISTENCIA, R.SEQUENCIAL_PEDIDO, R.PLACA, R.DESCRICAO_INCONSISTENCIA\n"
        "  FROM NORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS R\n"
        " WHERE R.ID_INCONSISTENCIA IN (SELECT CI.NUMERO::bigint FROM NORVA.CLAUSULA_IN CI WHERE CI.CHAVE = :CHAVE)\n"
        " ORDER BY R.SEQUENCIAL_PEDIDO, R.ID_INCONSISTENCIA"));
    query.bind(QStringLiteral("CHAVE"), InconsistencyRecorder::KeyInconsistencies);
    query.open();
    InconsistencyList& list = inconsistencias();
    // The list is rebuilt from the table, so calling this again does not duplicate entries.
    list.clear();
    for (int row = 0; row < query.rowCount(); ++row) {
        ReturnInconsistency record;
        record.id = query.value(row, QStringLiteral("ID_INCONSISTENCIA")).toDouble();
        record.pedido = query.value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        record.placa = query.value(row, QStringLiteral("PLACA")).toString();
        record.descricao = query.value(row, QStringLiteral("DESCRICAO_INCONSISTENCIA")).toString();
        // The statement does not select the company, so it is taken from the run.
        record.codigoEmpresa = codigoEmpresa();
        list.append(record);
    }
}
