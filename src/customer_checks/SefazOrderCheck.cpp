/*
 * Runs the registration check over a pending-order list and records what it finds.
 * consultarDadosSefaz() walks the rows, and checkRow() turns the outcome for one order into
 * database writes, a line in m_memPedidos and, for an inactive customer, a cleared selection mark
 * in the list itself. Both share m_bloqueado, which is reset as each row starts and set only in
 * the inactive case. Answers come through m_sefaz, whose XMLCadastro is overwritten by the next
 * query. Each walk empties the result table first, so memPedidos() has to be read before another
 * one starts.
 */
#include "customer_checks/SefazOrderCheck.h"

#include "customer_checks/U_SEFAZ.h"
#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "core/Error.h"
#include "core/Progress.h"

#include <QDate>
#include <QRegularExpression>

const QString SefazOrderCheck::HistoricoConsulta = QStringLiteral("Consulta Automática Sefaz");
const QString SefazOrderCheck::HistoricoSemConexao = QStringLiteral(
    "Não foi possível efetuar a consulta na Sefaz no momento da Expedição por problemas com conexão na Internet.");

namespace {

const QString kNao = QStringLiteral("NÃO");
const QString kSim = QStringLiteral("SIM");
const QString kGreen = QStringLiteral("Green");
const QString kRed = QStringLiteral("Red");

// Keeps the order list's views still for the whole walk, also when it ends in an error.
class SuspendedDisplay {
public:
    // Calls nest by depth in the dataset, so a caller that has already disabled the controls keeps
    // them disabled after this object is gone.
    explicit SuspendedDisplay(db::Dataset& dataset) : m_dataset(dataset) { m_dataset.disableControls(); }
    ~SuspendedDisplay() { m_dataset.enableControls(); }
    SuspendedDisplay(const SuspendedDisplay&) = delete;
    SuspendedDisplay& operator=(const SuspendedDisplay&) = delete;

private:
    db::Dataset& m_dataset;
};

// The answer as a memo's text: every line ended by CR LF.
QString memoText(const QString& text)
{
    // The pair is tried before the single characters; otherwise one CR LF would count as two
    // breaks and add a blank line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // A final break leaves an empty last piece: "a\nb\n" splits into "a", "b" and "". Dropping it
    // gives "a\r\nb\r\n" instead of a text with an extra empty line.
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        lines.removeLast();
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

SefazOrderCheck::SefazOrderCheck(db::Session& session, TF_SEFAZ& sefaz, platform::Progress& progress)
    : m_session(session), m_sefaz(sefaz), m_progress(progress)
{
    using Kind = db::Value::Kind;
    // addResult() appends its cells by position, so this order and the order there must change
    // together.
    m_memPedidos.defineColumns({QStringLiteral("PEDIDO"), QStringLiteral("CLIENTE"), QStringLiteral("SITUACAO"),
                                QStringLiteral("BLOQUEADO"), QStringLiteral("COR")},
                               {Kind::Number, Kind::Text, Kind::Text, Kind::Text, Kind::Text});
}

// Uses the same two conditions as the row filter in consultarDadosSefaz(); if they drift apart, a
// walk could be announced that examines nothing, or be skipped although orders need it. A closed
// list needs no check.
bool SefazOrderCheck::needsCheck(const db::Dataset& pedidos)
{
    if (!pedidos.isOpen())
        return false;
    for (int row = 0; row < pedidos.rowCount(); ++row)
        if (pedidos.value(row, QStringLiteral("CONSULTA_SEFAZ")).toDouble() > 0
            && pedidos.value(row, QStringLiteral("SELECIONADO")).toInt() == 1)
            return true;
    return false;
}

QString SefazOrderCheck::clienteText(qint64 codigoCliente, const QString& nome)
{
    // The width pads on the left but never cuts, so a nine-digit code is shown whole. The name is
    // appended rather than passed through arg(), so a "%1" inside it stays as typed.
    return QStringLiteral("%1-").arg(codigoCliente, 8) + nome;
}

void SefazOrderCheck::consultarDadosSefaz(db::Dataset& pedidos)
{
    // Cleared before the early return, so that a closed or empty list does not leave the results
    // of the previous walk on show.
    m_memPedidos.clearRows();
    m_progress.setPosition(0);
    m_progress.setLabel(QString());
    if (!pedidos.isOpen() || pedidos.isEmpty())
        return;
    // Taken after the early return and held until the function ends; the list's views then get one
    // reset instead of a signal for every selection mark that checkRow() clears.
    SuspendedDisplay suspended(pedidos);
    m_progress.setMaximum(pedidos.rowCount());
    for (int row = 0; row < pedidos.rowCount(); ++row) {
        // Reset before the filter, so a skipped row does not inherit the blocked state of the
        // order before it.
        m_bloqueado = false;
        // Skipped rows advance the position too, because the maximum counts all rows: with 10
        // rows, the last one sets 10 of 10.
        m_progress.setPosition(row + 1);
        m_progress.refresh();
        if (pedidos.value(row, QStringLiteral("CONSULTA_SEFAZ")).toDouble() <= 0
            || pedidos.value(row, QStringLiteral("SELECIONADO")).toInt() != 1)
            continue;
        const db::Value pedido = pedidos.value(row, QStringLiteral("SEQUENCIAL_PEDIDO"));
        m_progress.setLabel(QStringLiteral("Consultando o Pedido... ") + pedido.toString());
        m_progress.refresh();
        // The customer's own name beside its code: the representative's would name someone else.
        const QString cliente = clienteText(pedidos.value(row, QStringLiteral("CODIGO_CLIENTE")).toInt(),
                                            pedidos.value(row, QStringLiteral("RAZAO_SOCIAL")).toString());
        // One order's failure must not stop the others. checkRow() adds its result line only after
        // its database writes, so an order whose write fails gets just the error line added here.
        try {
            checkRow(pedidos, row, cliente);
        } catch (const std::exception& error) {
            qWarning("Consulta Sefaz do pedido %s: %s", qPrintable(pedido.toString()),
                     qPrintable(norva::messageOf(error)));
            addResult(pedido.toInt(), cliente, QStringLiteral("***ERRO NA CONSULTA A SEFAZ***"), kNao, kRed);
        }
    }
}

void SefazOrderCheck::checkRow(db::Dataset& pedidos, int row, const QString& cliente)
{
    const qint64 pedido = pedidos.value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt();
    // Only customers of type "J" are queried. The others are marked "H" at once, without an
    // occurrence, since there is no answer to file.
    if (pedidos.value(row, QStringLiteral("TIPO_PESSOA")).toString() != QLatin1String("J")) {
        updateSituacao(pedido, QStringLiteral("H"));
        addResult(pedido, cliente, QStringLiteral("HABILITADO"), kNao, kGreen);
        return;
    }
    const qint64 codigoCliente = pedidos.value(row, QStringLiteral("CODIGO_CLIENTE")).toInt();
    const QString cgc = pedidos.value(row, QStringLiteral("CGC")).toString();
    const int result = m_sefaz.ConsultaCNPJ(cgc, pedidos.value(row, QStringLiteral("UF")).toString());
    // Copied right after the query, because the next ConsultaCNPJ() clears XMLCadastro. It is
    // empty when no answer text was obtained.
    const QString xml = m_sefaz.XMLCadastro.XML;
    switch (result) {
    case TF_SEFAZ::Ativo:
        insertOcorrencia(codigoCliente, HistoricoConsulta, cgc, xml);
        updateSituacao(pedido, QStringLiteral("H"));
        addResult(pedido, cliente, QStringLiteral("HABILITADO"), kNao, kGreen);
        break;
    case TF_SEFAZ::Inativo:
        insertOcorrencia(codigoCliente, HistoricoConsulta, cgc, xml);
        // The inactive case writes three records: the occurrence with the answer, the customer's
        // block history and the order's own situation. Only this case touches the block history.
        insertHistoricoBloqueio(codigoCliente);
        updateSituacao(pedido, QStringLiteral("B"));
        addResult(pedido, cliente, QStringLiteral("BLOQUEADO"), kSim, kRed);
        m_bloqueado = true;
        // Changes the caller's list, not the database. The walk has already passed its filter for
        // this row, so clearing the mark here does not disturb the loop.
        pedidos.setValue(row, QStringLiteral("SELECIONADO"), db::Value(0));
        break;
    case TF_SEFAZ::SemDecisao:
        insertOcorrencia(codigoCliente, HistoricoConsulta, cgc, xml);
        updateSituacao(pedido, QStringLiteral("H"));
        addResult(pedido, cliente, QStringLiteral("ISENTO"), kNao, kGreen);
        break;
    default:
        insertOcorrencia(codigoCliente, HistoricoSemConexao, cgc, xml);
        updateSituacao(pedido, QStringLiteral("N"));
        addResult(pedido, cliente, QStringLiteral("NAO CONSULTADO"), kNao, QStringLiteral("clBlack"));
        break;
    }
}

void SefazOrderCheck::insertOcorrencia(qint64 codigoCliente, const QString& historico, const QString& cgc,
                                       const QString& xml)
{
    // The number is drawn before the insert. It arrives as a double and is bound as a whole
    // number, which is exact up to 2^53.
    const double sequencial = ProximoSequencial(m_session, QStringLiteral("NORVA_FIN.SQ_OCORRENCIA_CLIENTE"));
    db::Query query(m_session, QStringLiteral(
        "INSERT /*PRG #9001*/ INTO NORVA_FIN.OCORRENCIA_CLIENTE (\n"
        "  SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA, TIPO_CONSULTA, TIPO_OCORRENCIA, HISTORICO,\n"
        "  DATA_CRIACAO, USUARIO, NOME_ARQUIVO, ARQUIVO)\n"
        "VALUES (\n"
        "  :SEQUENCIAL, :CODIGO_CLIENTE, DATE_TRUNC('second', LOCALTIMESTAMP), 'Z', 0, :HISTORICO,\n"
        "  DATE_TRUNC('second', LOCALTIMESTAMP), SESSION_USER, :NOME_ARQUIVO, :ARQUIVO)"));
    query.bind(QStringLiteral("SEQUENCIAL"), db::Value(qint64(sequencial)));
    query.bind(QStringLiteral("CODIGO_CLIENTE"), db::Value(codigoCliente));
    query.bind(QStringLiteral("HISTORICO"), historico);
    // Without an answer text, the file name and the content are both null, so no record names a
    // file that has no content.
    if (xml.isEmpty()) {
        query.bind(QStringLiteral("NOME_ARQUIVO"), db::Value());
        query.bind(QStringLiteral("ARQUIVO"), db::Value());
    } else {
        // Named after the workstation's day, as the users file these answers.
        query.bind(QStringLiteral("NOME_ARQUIVO"), cgc + QDate::currentDate().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".xml"));
        query.bind(QStringLiteral("ARQUIVO"), memoText(xml));
    }
    query.execute();
}

void SefazOrderCheck::insertHistoricoBloqueio(qint64 codigoCliente)
{
    // Adds a history line only; the order itself is blocked by the updateSituacao() call that
    // follows in checkRow().
    const double id = ProximoSequencial(m_session, QStringLiteral("NORVA_FIN.SQ_HISTORICO_BLOQUEIO_CLIENTE"));
    db::Query query(m_session, QStringLiteral(
        "INSERT /*PRG #9001*/ INTO NORVA_FIN.HISTORICO_BLOQUEIO_CLIENTE (\n"
        "  ID_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO, CODIGO_CLIENTE, USUARIO, TIPO_MOTIVO)\n"
        "VALUES (\n"
        "  :ID, DATE_TRUNC('second', LOCALTIMESTAMP), 'NEGATIVADO - INATIVO NA SEFAZ', 'B', :CODIGO_CLIENTE, SESSION_USER, 7)"));
    query.bind(QStringLiteral("ID"), db::Value(qint64(id)));
    query.bind(QStringLiteral("CODIGO_CLIENTE"), db::Value(codigoCliente));
    query.execute();
}

void SefazOrderCheck::updateSituacao(qint64 pedido, const QString& situacao)
{
    // Stores the one-letter outcome chosen by checkRow(). The number of rows changed is not looked
    // at.
    db::Query query(m_session, QStringLiteral(
        "UPDATE NORVA_VEN.PEDIDO SET\n"
        "SITUACAO_SINTEGRA = :SITUACAO\n"
        "WHERE SEQUENCIAL_PEDIDO = :PEDIDO"));
    query.bind(QStringLiteral("SITUACAO"), situacao);
    query.bind(QStringLiteral("PEDIDO"), db::Value(pedido));
    query.execute();
}

void SefazOrderCheck::addResult(qint64 pedido, const QString& cliente, const QString& situacao,
                                const QString& bloqueado, const QString& cor)
{
    // PEDIDO is a Number column, so the order number is stored as a double; whole numbers up to
    // 2^53 keep their exact value.
    m_memPedidos.appendRow({db::Value(double(pedido)), cliente, situacao, bloqueado, cor});
}
