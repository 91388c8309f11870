/*
 * Decides whether a routed order may be attached to a manifest, finds the vehicle of a plate and
 * locks orders against parallel runs. verificaPedido loads the facts of one order into m_facts,
 * and the three check methods read them from there, so they depend on that load having run for the
 * same order. The first failing check goes to the recorder; when none fails, m_facts holds the key
 * for the routed-order row. Locks should be taken before the checks, or another session could
 * change an order after it was examined.
 */
#include "planners/OrderChecks.h"

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "core/Error.h"
#include "planners/InconsistencyRecorder.h"

#include <cmath>
#include <limits>

namespace {

// Used for the error text; kFactsStatement spells the sequence name itself, so a rename has to
// touch both.
const QString kRoutedOrderSequence = QStringLiteral("NORVA_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO");

// How long a lock waits when the installation says nothing, and the SQLSTATE of a wait that ran out.
const QString kEsperaPadrao = QStringLiteral("10s");
const QString kEsperaEsgotada = QStringLiteral("55P03");

// One round trip per order: the three facts the checks need and, from the same statement, the key
// of the routed-order row. A sequence that is missing yields null instead of breaking the statement.
const QString kFactsStatement = QStringLiteral(
    "SELECT /*PRG #3101*/ (P.CODIGO_EMPRESA = :CODIGO_EMPRESA) DA_EMPRESA, R.SEQUENCIAL_ROMANEIO,\n"
    "       (P.SITUACAO IN ('C','R')) CANCELADO,\n"
    "       NEXTVAL(TO_REGCLASS('norva_ven.sq_retorno_roteirizador_pedido')) PROXIMO_ID\n"
    "  FROM DUAL\n"
    "  LEFT JOIN NORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN NORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO");

// Blanks inside the plate count: "ABC-1234" matches "ABC 1234" but not "ABC1234". When several
// active vehicles match, the lowest code wins.
const QString kVehicleHyphenAsBlank = QStringLiteral(
    "SELECT E.CODIGO_EQUIPAMENTO\n"
    "  FROM NORVA_FRO.EQUIPAMENTO E\n"
    "  LEFT JOIN NORVA_FIS.BEM B ON B.CODIGO_BEM = E.CODIGO_BEM\n"
    "  LEFT JOIN NORVA_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO\n"
    " WHERE E.ATIVO_INATIVO = 'A'\n"
    "   AND REPLACE(TRIM(E.NUMERO_PLACA),'-', ' ') = REPLACE(TRIM(:placa),'-', ' ')\n"
    " ORDER BY E.CODIGO_EQUIPAMENTO\n"
    " LIMIT 1");

// Here "ABC-1234", "ABC 1234" and "ABC1234" are all equal. NULLIF turns a plate made of nothing
// but hyphens and blanks into null, which equals nothing; without it, such a plate would match
// vehicles whose stored plate is just as empty.
const QString kVehicleNoSeparators = QStringLiteral(
    "SELECT E.CODIGO_EQUIPAMENTO\n"
    "  FROM NORVA_FRO.EQUIPAMENTO E\n"
    "  LEFT JOIN NORVA_FIS.BEM B ON B.CODIGO_BEM = E.CODIGO_BEM\n"
    "  LEFT JOIN NORVA_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO\n"
    " WHERE E.ATIVO_INATIVO = 'A'\n"
    "   AND REPLACE( REPLACE(E.NUMERO_PLACA,'-', ''), ' ', '') =  NULLIF(REPLACE( REPLACE(:placa,'-', ''), ' ' , ''), '')\n"
    " ORDER BY E.CODIGO_EQUIPAMENTO\n"
    " LIMIT 1");

// Order numbers are whole numbers; anything else cannot name an order.
bool isKey(double number)
{
    // The limit lies below 2^63, about 9.22e18, so the later cast to qint64 cannot overflow. 12.5,
    // NaN and infinity are turned down; zero and negative whole numbers pass.
    return std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.0e18;
}

} // namespace

OrderChecks::OrderChecks(db::Session& session, InconsistencyRecorder& recorder, PlateRule rule)
    : m_session(session), m_recorder(recorder), m_rule(rule)
{
}

void OrderChecks::travaPedidos(const QList<qint64>& pedidos) { travarPedidos(m_session, pedidos); }

OrderChecks::OrderFacts OrderChecks::consultaPedido(double pedido, double codigo_empresa)
{
    db::Query query(m_session, kFactsStatement);
    // A number that cannot be a key names no order; the statement still draws the routed-order key.
    query.bind(QStringLiteral("SEQUENCIAL_PEDIDO"), isKey(pedido) ? db::Value(qint64(pedido)) : db::Value());
    query.bind(QStringLiteral("CODIGO_EMPRESA"), isKey(codigo_empresa) ? db::Value(qint64(codigo_empresa)) : db::Value());
    // Row 0 can be read without an emptiness check: the left joins keep the row of DUAL even when
    // the order does not exist, and its order columns are then null.
    query.open();
    OrderFacts facts;
    facts.daEmpresa = query.value(0, QStringLiteral("DA_EMPRESA")).toInt() == 1;
    // The number is read from ROMANEIO, not from the order, so an order pointing to a manifest
    // that no longer exists counts as having none.
    facts.romaneioExistente = query.value(0, QStringLiteral("SEQUENCIAL_ROMANEIO")).toDouble();
    facts.cancelado = query.value(0, QStringLiteral("CANCELADO")).toInt() == 1;
    const db::Value next = query.value(0, QStringLiteral("PROXIMO_ID"));
    // TO_REGCLASS gives null for an unknown sequence and NEXTVAL passes that null on. Stopping
    // here keeps a routed-order row from getting a key of 0.
    if (next.isNull())
        throw norva::Error(QStringLiteral("Sequence %1 não existe!").arg(kRoutedOrderSequence));
    facts.proximoIdRoteirizado = next.toDouble();
    return facts;
}

bool OrderChecks::verificaPedido(double romaneio, double pedido, double codigo_empresa, const QString& placa)
{
    // Each call replaces the facts, so proximoIdRoteirizado must be read before the next order is
    // checked. The || chain stops at the first failure: a cancelled order already in manifest 55
    // records the manifest message alone. A failed order has still used up a sequence value.
    m_facts = consultaPedido(pedido, codigo_empresa);
    return pedidoNaoEhEmpresaCorrente(romaneio, pedido, codigo_empresa, placa)
        || pedidoTemRomaneio(romaneio, pedido, codigo_empresa, placa)
        || pedidoCancelado(romaneio, pedido, codigo_empresa, placa);
}

bool OrderChecks::pedidoNaoEhEmpresaCorrente(double romaneio, double pedido, double, const QString& placa)
{
    // An order that does not exist ends here too, with the same message. The company argument is
    // ignored because the statement has already compared it.
    if (m_facts.daEmpresa)
        return false;
    m_recorder.orderCheckFailed(romaneio, pedido, placa, QStringLiteral("O pedido não é da empresa selecionada."));
    return true;
}

bool OrderChecks::pedidoTemRomaneio(double romaneio, double pedido, double, const QString& placa)
{
    if (m_facts.romaneioExistente == 0)
        return false;
    // Going through qint64 prints the full number; QString::number on a double would show 1234567
    // as 1.23457e+06.
    m_recorder.orderCheckFailed(romaneio, pedido, placa,
                                QStringLiteral("O pedido já está vinculado ao romaneio %1.")
                                    .arg(QString::number(qint64(m_facts.romaneioExistente))));
    return true;
}

bool OrderChecks::pedidoCancelado(double romaneio, double pedido, double, const QString& placa)
{
    if (!m_facts.cancelado)
        return false;
    m_recorder.orderCheckFailed(romaneio, pedido, placa, QStringLiteral("O pedido está cancelado ou reprovado."));
    return true;
}

double OrderChecks::codigoVeiculo(double romaneio, double, const QString& placa)
{
    // Both statements strip or replace separators themselves, so the plate is bound as it came.
    db::Query query(m_session, m_rule == PlateRule::HyphenAsBlank ? kVehicleHyphenAsBlank : kVehicleNoSeparators);
    // An empty plate is null for the host database and matches no vehicle.
    query.bind(QStringLiteral("placa"), placa.trimmed().isEmpty() ? db::Value() : db::Value(placa));
    query.open();
    if (!query.isEmpty())
        return query.value(0, 0).toDouble();
    m_recorder.routeProblem(romaneio, placa, QStringLiteral("Veículo não cadastrado."));
    return 0;
}

PedidosEmUso::PedidosEmUso()
    : norva::Error(QStringLiteral("Outra sessão está enviando ou importando estes pedidos. Tente novamente em instantes."))
{
}

void travarPedidos(db::Session& session, const QList<qint64>& pedidos)
{
    // Leaves before the timeout is set, so an empty list changes nothing in the transaction.
    if (pedidos.isEmpty())
        return;
    // SET LOCAL lock_timeout, in the form that can take its value from the setting; it ends with the
    // transaction.
    db::Query limit(session, QStringLiteral(
        "SELECT set_config('lock_timeout', COALESCE(NULLIF(current_setting('norva.espera_bloqueio', true), ''), :PADRAO), true)"));
    // The default applies when the setting is undefined, which current_setting reports as null
    // here, and when it is an empty text, which NULLIF makes null.
    limit.bind(QStringLiteral("PADRAO"), kEsperaPadrao);
    limit.open();

    QStringList numeros;
    for (qint64 pedido : pedidos)
        numeros.append(QString::number(pedido));
    db::Query lock(session, QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM NORVA_VEN.PEDIDO\n"
                                           " WHERE SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS bigint[]))\n"
                                           " ORDER BY SEQUENCIAL_PEDIDO FOR UPDATE"));
    // For orders 5 and 9 the text is {5,9}; it holds nothing but whole numbers, so no quoting is
    // needed. A number without an order row locks nothing and raises no error.
    lock.bind(QStringLiteral("PEDIDOS"), QStringLiteral("{") + numeros.join(u',') + u'}');
    try {
        lock.open();
    } catch (const db::DatabaseError& error) {
        // Just the expired wait becomes PedidosEmUso, which asks the user to try again; other
        // database errors travel on unchanged.
        if (error.sqlState() == kEsperaEsgotada)
            throw PedidosEmUso();
        throw;
    }
}
