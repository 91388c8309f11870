/*
 * Runs the import of Visilog route replies against a database and checks what it writes, what it
 * shows and what it returns. The tests build JSON replies from small text helpers, pass them to
 * the importer, then compare dialog texts, stored manifests, attached orders and inconsistency
 * records with exact strings. The fixture remembers the next manifest number before each test, and
 * its queries look from there upwards, so rows made earlier stay out of the comparisons. Further
 * tests go through the operation that wraps the importer, race two sessions over one order, and
 * exercise the reply quoting and the JSON reader without a database.
 */
#include "ReturnImportTest.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "planners/visilog/VisilogReturnImport.h"
#include "planners/visilog/VisilogRoutes.h"
#include "planners/CompanyParameters.h"
#include "planners/RouteReturnOperations.h"
#include "planners/RoutingContext.h"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace returnimport {
namespace {

// Company 2 routes with Visilog. Orders 92000xx are its own; 9200011 is cancelled, 9200012 already
// belongs to a manifest and 9200015 belongs to company 1.
const QString kSetup = QStringLiteral(R"SQL(
INSERT INTO norva_ven.romaneio (sequencial_romaneio, codigo_empresa, data, tipo_transporte, liberado)
VALUES (9290001, 2, LOCALTIMESTAMP(0), 'TE', 1);
INSERT INTO norva_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, fechado, situacao,
                              data_emissao, valor, sequencial_romaneio)
SELECT s.pedido, s.empresa, s.pedido - 9000000, 101, 1, s.situacao, LOCALTIMESTAMP(0) - interval '1 day', 100, s.romaneio
  FROM (VALUES (9200001, 2, 'F', NULL::bigint), (9200002, 2, 'F', NULL), (9200003, 2, 'F', NULL),
               (9200011, 2, 'C', NULL), (9200012, 2, 'F', 9290001), (9200015, 1, 'F', NULL)
       ) AS s(pedido, empresa, situacao, romaneio);
)SQL");

// The arguments go into the JSON unquoted, so a caller chooses the JSON type: 9200001 makes a
// number and "\"9200001\"" makes text. This is how the tests cover both spellings and also
// malformed values such as 1.5 or 1e300.
QString order(const QString& doc, const QString& seq, const QString& rota = QStringLiteral("501"))
{
    return QStringLiteral(R"({"PED_DOC": %1, "PED_ROTA_SEQ": %2, "PED_ROTA": %3})").arg(doc, seq, rota);
}

// Note the placeholder order: the code argument comes last here but fills %1. As in order(),
// values are pasted as they are, so plate must bring its own JSON quotes. An empty order list
// gives a valid empty ROT_LISTPED.
QString route(const QString& plate, const QStringList& orders, const QString& code = QStringLiteral("501"))
{
    return QStringLiteral(R"({"ROT_CODROTA": %1, "ROT_PLACA": %2, "ROT_LISTPED": [%3]})").arg(code, plate, orders.join(u','));
}

QString reply(const QStringList& routes) { return u'[' + routes.join(u',') + u']'; }

// Fixture for the tests that need the database. One importer at a time is kept in a member, so a
// test can still read its inconsistencies after the run has returned.
class VisilogImportTest : public ReturnImportTest {
protected:
    void SetUp() override
    {
        ReturnImportTest::SetUp();
        exec(kSetup);
        // Predicts the number the next manifest will get without using one up, which nextval would
        // do. An unused sequence hands out last_value itself, and a used one hands out the value
        // after it: last_value 1 gives 1 if is_called is false and 2 if it is true. The prediction
        // relies on the sequence stepping by one.
        m_firstManifest = qint64(scalarNumber(
            QStringLiteral("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM norva_ven.sq_romaneio")));
    }

    // Runs one import for company 2 and returns the importer's result: a positive register ID on
    // success, 0 when records of failure were stored or the text was not JSON, and -1 when the
    // reply was refused and nothing was kept.
    double import(const QString& text)
    {
        // Dialogs of an earlier run are dropped first, so the tests that loop over cases can
        // expect exactly one box per run.
        m_dialogs.clear();
        m_import = std::make_unique<VisilogReturnImport>(session(), m_dialogs);
        return m_import->processaRetorno(text, 2);
    }

    // Manifests made since the test began, with their columns.
    QString newManifests()
    {
        // concat_ws skips null arguments, which would shift the later fields to the left. The
        // nullable columns are therefore turned into '-' so that each keeps its place, as in
        // "-/ZZZ9Z99/TE/0.000/1/-/-/-" for a manifest with neither vehicle nor carrier.
        return scalarText(QStringLiteral(
            "SELECT string_agg(concat_ws('/', coalesce(codigo_veiculo::text, '-'), placa_veiculo, tipo_transporte, km_final,"
            " coalesce(codigo_modalidade_frete, '-'), coalesce(sequencial_transportadora::text, '-'),"
            " coalesce(frete, '-'), coalesce(valor_pedagio::text, '-')), ',' ORDER BY sequencial_romaneio)"
            " FROM norva_ven.romaneio WHERE sequencial_romaneio BETWEEN %1 AND %1 + 1000").arg(m_firstManifest));
    }

    // order:position:routed position:plate:route code of the orders attached since the test began.
    QString attachments()
    {
        // Joining with || gives null as soon as one part is null, and string_agg leaves nulls out.
        // An order with a missing position, plate or route code thus disappears from the text and
        // fails the comparison, as does one whose inclusion user or date was not filled in.
        return scalarText(QStringLiteral(
            "SELECT string_agg(p.sequencial_pedido || ':' || p.ordem_carregamento || ':' || r.ordem_carregamento || ':'"
            " || r.placa || ':' || r.codigo_rota_visilog, ',' ORDER BY p.sequencial_pedido)"
            " FROM norva_ven.pedido p JOIN norva_ven.retorno_roteirizador_pedido r ON r.sequencial_pedido = p.sequencial_pedido"
            " WHERE p.sequencial_romaneio BETWEEN %1 AND %1 + 1000 AND p.usuario_inclusao_romaneio IS NOT NULL"
            " AND p.data_inclusao_romaneio IS NOT NULL").arg(m_firstManifest));
    }

    platform::ScriptedDialogs m_dialogs;
    // Declared after m_dialogs and so destroyed before it, which keeps the dialogs alive for as
    // long as the importer that was given them.
    std::unique_ptr<VisilogReturnImport> m_import;
    qint64 m_firstManifest = 0;
};

TEST_F(VisilogImportTest, RouteBecomesManifestWithItsSequenceReversed)
{
    // Order numbers and sequences come as numbers and as numeric text alike.
    const double id = import(reply({route(QStringLiteral("\"MNO3456\""),
                                          {order(QStringLiteral("9200001"), QStringLiteral("1")),
                                           order(QStringLiteral("\"9200002\""), QStringLiteral("\"2\""), QStringLiteral("\"501\"")),
                                           order(QStringLiteral("9200003"), QStringLiteral("3"))})}));
    // A failed run returns 0 or -1 and explains itself in its dialog, so that text is attached to
    // the assertion. Stopping here also keeps the queries below from searching for a register that
    // does not exist.
    ASSERT_GT(id, 0) << qPrintable(m_dialogs.last());
    EXPECT_EQ(shownTexts(m_dialogs), QStringList{VisilogReturnImport::MensagemSucesso});
    // The loading position is the number of orders listed in the route, minus the sequence, plus
    // one. With three orders, sequence 1 becomes 3 - 1 + 1 = 3 and sequence 3 becomes 1. The order
    // row and the routed-order row must agree on it.
    EXPECT_EQ(attachments(), QStringLiteral("9200001:3:3:MNO3456:501,9200002:2:2:MNO3456:501,9200003:1:1:MNO3456:501"));
    // Vehicle 5 belongs to owner 2, whose tax number is carrier 1's; company 2's FRETE_PADRAO is '1'.
    EXPECT_EQ(newManifests(), QStringLiteral("5/MNO3456/TE/0.000/1/1/-/-"));
    // The -1 stands for a null arquivo: the register keeps the file name and the company but not
    // the reply's content. An empty content would show as 0 instead.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT concat_ws('/', codigo_empresa, nome_arquivo, situacao, coalesce(length(arquivo), -1))"
                                        " FROM norva_ven.retorno_roteirizador WHERE id_retorno_roteirizador = %1").arg(qint64(id))),
              QStringLiteral("2/WSVisilog.txt/F/-1"));
    // The run must leave no rows behind in norva.clausula_in.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva.clausula_in")), 0);
    EXPECT_FALSE(session().inTransaction());
}

TEST_F(VisilogImportTest, FreightModeIsWrittenAsReadAndTheCarrierOnlyWhenOneIsFound)
{
    // fretePadrao is pasted into the UPDATE as SQL, so that a case can set a real NULL as well as
    // a quoted value. The plate brings its JSON quotes with it.
    struct Case {
        const char* name;
        const char* fretePadrao; // SQL
        const char* plate;
        QString manifest;
    };
    // The plates are written with a hyphen or a blank and still find their vehicles: "MNO-3456"
    // finds vehicle 5, as "MNO3456" does in the test above. The manifest nevertheless keeps the
    // plate as the reply spelled it.
    const Case cases[] = {
        {"carrier through the owner's tax number", "'1'", "\"PQR-7890\"", QStringLiteral("6/PQR-7890/TE/0.000/1/1/-/-")},
        {"owner without carrier", "'3'", "\"ABC 1234\"", QStringLiteral("1/ABC 1234/TE/0.000/3/-/-/-")},
        {"empty freight mode stays null", "NULL", "\"MNO-3456\"", QStringLiteral("5/MNO-3456/TE/0.000/-/1/-/-")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE norva_ven.parametros SET frete_padrao = %1 WHERE codigo_empresa = 2").arg(QLatin1String(c.fretePadrao)));
        const double id = import(reply({route(QString::fromUtf8(c.plate), {order(QStringLiteral("9200001"), QStringLiteral("1"))})}));
        ASSERT_GT(id, 0) << qPrintable(m_dialogs.last());
        EXPECT_EQ(newManifests(), c.manifest);
        // The cases share order 9200001, so it has to be released before the next pass, or that
        // pass would be refused because the order already belongs to a manifest. The manifests are
        // then deleted because m_firstManifest does not move, and newManifests() would otherwise
        // list those of earlier cases too.
        exec(QStringLiteral("SELECT pkg_romaneio.desfazer_roteirizados(%1)").arg(qint64(id)));
        exec(QStringLiteral("DELETE FROM norva_ven.romaneio WHERE sequencial_romaneio BETWEEN %1 AND %1 + 1000").arg(m_firstManifest));
    }
}

TEST_F(VisilogImportTest, FailuresAreStoredAndListedWhileWhatPassedIsKept)
{
    // The four routes take manifest numbers 0 to 3 counted from the first. Order 9200001 appears
    // in two routes, so the second must see what the first attached within the same run. Order
    // 9200002 stays free after the route without plate, which lets the last route take it.
    const double result = import(reply({
        route(QStringLiteral("\"MNO3456\""), {order(QStringLiteral("9200001"), QStringLiteral("1")),
                                              order(QStringLiteral("9299999"), QStringLiteral("2")),
                                              order(QStringLiteral("9200011"), QStringLiteral("3")),
                                              order(QStringLiteral("9200012"), QStringLiteral("4"))}),
        // Every order fails: the manifest is removed again.
        route(QStringLiteral("\"PQR 7890\""), {order(QStringLiteral("9200015"), QStringLiteral("1")),
                                               order(QStringLiteral("9200001"), QStringLiteral("2"))}),
        route(QStringLiteral("\"\""), {order(QStringLiteral("9200002"), QStringLiteral("1"))}, QStringLiteral("\"R-77\"")),
        route(QStringLiteral("\"ZZZ9Z99\""), {order(QStringLiteral("9200002"), QStringLiteral("1"))}),
    }));
    // A result of 0 does not mean that nothing was written: the checks below find manifests,
    // attachments, records and the register of this run in the database.
    EXPECT_EQ(result, 0) << qPrintable(m_dialogs.last());
    EXPECT_EQ(shownTexts(m_dialogs), QStringList{VisilogReturnImport::MensagemInconsistencias});
    EXPECT_FALSE(session().inTransaction());

    const QString first = QString::number(m_firstManifest);
    // Records that concern a whole route carry order 0. Order 9299999, which does not exist, gets
    // the same text as an order of another company. The message for 9200001 names the manifest
    // made by the first route of this very run.
    EXPECT_EQ(listLines(m_import->inconsistencias()),
              (QStringList{QStringLiteral("0||Placa não Cadastrada para a Rota: R-77"),
                           QStringLiteral("0|ZZZ9Z99|Veículo não cadastrado."),
                           QStringLiteral("9200001|PQR 7890|O pedido já está vinculado ao romaneio %1.").arg(first),
                           QStringLiteral("9200011|MNO3456|O pedido está cancelado ou reprovado."),
                           QStringLiteral("9200012|MNO3456|O pedido já está vinculado ao romaneio 9290001."),
                           QStringLiteral("9200015|PQR 7890|O pedido não é da empresa selecionada."),
                           QStringLiteral("9299999|MNO3456|O pedido não é da empresa selecionada.")}));
    // Committed: the first and the last route keep their manifests; the second lost its own, and the
    // plate-less route's number went only to its record.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT string_agg((sequencial_romaneio - %1)::text, ',' ORDER BY sequencial_romaneio)"
                                        " FROM norva_ven.romaneio WHERE sequencial_romaneio BETWEEN %1 AND %1 + 1000").arg(first)),
              QStringLiteral("0,3"));
    EXPECT_EQ(newManifests(), QStringLiteral("5/MNO3456/TE/0.000/1/1/-/-,-/ZZZ9Z99/TE/0.000/1/-/-/-"));
    // Order 9200001 gets position 4 although the other three orders of its route failed. Positions
    // are worked out from the orders listed, 4 - 1 + 1, and not from those attached, so failures
    // leave gaps instead of moving the rest.
    EXPECT_EQ(attachments(), QStringLiteral("9200001:4:4:MNO3456:501,9200002:1:1:ZZZ9Z99:501"));
    // The records keep the manifest number of their route even where no manifest remains. Offset 1
    // is the removed manifest of the second route, 2 the route without plate and 3 the unknown
    // vehicle. The import date is stored without its time of day, which the comparison with
    // date_trunc checks.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT string_agg(concat_ws('/', sequencial_romaneio - %1, codigo_empresa,"
                                        " data_importacao = date_trunc('day', LOCALTIMESTAMP)), ',' ORDER BY id_inconsistencia)"
                                        " FROM norva_ven.retorno_roteirizador_inconsis WHERE sequencial_pedido IN (0, 9200001)"
                                        " AND id_inconsistencia >= 800000").arg(first)),
              QStringLiteral("1/2/t,2/2/t,3/2/t"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT string_agg(nome_arquivo, ',') FROM norva_ven.retorno_roteirizador"
                                        " WHERE id_retorno_roteirizador >= 600000")),
              QStringLiteral("WSVisilog.txt"));
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva.clausula_in")), 0);
}

TEST_F(VisilogImportTest, OnlyUnknownPlatesIsASuccessThatListsItsStoredRecord)
{
    // Equipment 0 would otherwise lend its owner's carrier to a manifest of no vehicle.
    exec(QStringLiteral("INSERT INTO norva_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo, codigo_proprietario)"
                        " SELECT 0, 'NENHUM', 'I', codigo_proprietario FROM norva_fro.equipamento WHERE codigo_equipamento = 5"));
    // Counted beforehand because the table may already hold records; the test looks for an
    // increase of exactly one.
    const double stored = scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador_inconsis"));
    const double id = import(reply({route(QStringLiteral("\"ZZZ9Z99\""), {order(QStringLiteral("9200003"), QStringLiteral("1"))})}));
    // The result is the ID of the register just written, not merely some positive number.
    EXPECT_EQ(id, scalarNumber(QStringLiteral("SELECT max(id_retorno_roteirizador) FROM norva_ven.retorno_roteirizador")));
    EXPECT_GT(id, 0);
    // An unknown plate leaves a record but does not spoil the run, since its order is still
    // attached to a manifest. A blank plate is different: its orders are not imported and the run
    // returns 0.
    EXPECT_EQ(shownTexts(m_dialogs), QStringList{VisilogReturnImport::MensagemSucesso});
    EXPECT_EQ(listLines(m_import->inconsistencias()), QStringList{QStringLiteral("0|ZZZ9Z99|Veículo não cadastrado.")});
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador_inconsis")), stored + 1);
    EXPECT_EQ(attachments(), QStringLiteral("9200003:1:1:ZZZ9Z99:501"));
    // The manifest has no vehicle and so no carrier.
    EXPECT_EQ(newManifests(), QStringLiteral("-/ZZZ9Z99/TE/0.000/1/-/-/-"));
}

TEST_F(VisilogImportTest, BadRepliesAreRefusedAndLeaveNothing)
{
    const QString erro = VisilogReturnImport::MensagemErro;
    // These two routes would import without trouble. Cases that put them before a faulty route
    // show that manifests, attachments and the stored record for the unknown plate are undone
    // together when the reply is refused.
    const QString good = route(QStringLiteral("\"MNO3456\""), {order(QStringLiteral("9200001"), QStringLiteral("1"))});
    const QString unknownPlate = route(QStringLiteral("\"ZZZ9Z99\""), {order(QStringLiteral("9200002"), QStringLiteral("1"))});
    struct Case {
        const char* name;
        QString text;
        double result;   // 1 for a register ID
        QString message; // start of the only box; empty for none
    };
    const QString naoJson = VisilogReturnImport::MensagemNaoJson;
    // Text that is not JSON returns 0 and quotes its own start, while JSON of the wrong shape
    // returns -1 and names the route, order and field. The cut-short case chops the last three
    // closing brackets off a valid reply. The cases need no cleaning up between them, because none
    // that returns 0 or 1 attaches an order.
    const Case cases[] = {
        {"not JSON", QStringLiteral("Sessão expirada, faça login novamente"), 0,
         naoJson + QStringLiteral(" Início do retorno: \"Sessão expirada, faça login novamente\"")},
        {"empty text", QString(), 0, naoJson + QStringLiteral(" O retorno veio vazio.")},
        {"cut short", reply({good}).chopped(3), 0, naoJson + QStringLiteral(" Início do retorno: \"[{\"ROT_CODROTA\"")},
        {"an object", good, -1, erro + QStringLiteral("O retorno do Visilog não é uma lista de rotas")},
        {"route without ROT_PLACA after routes were written",
         reply({good, unknownPlate, QStringLiteral(R"({"ROT_CODROTA": 9, "ROT_LISTPED": []})")}), -1,
         erro + QStringLiteral("A rota 9 não tem o campo ROT_PLACA.")},
        {"plate not text", reply({route(QStringLiteral("1234"), {})}), -1, erro + QStringLiteral("O campo ROT_PLACA da rota 501 não é um texto: 1234.")},
        {"order without PED_DOC", reply({route(QStringLiteral("\"MNO3456\""), {QStringLiteral(R"({"PED_ROTA_SEQ": 1})")})}), -1,
         erro + QStringLiteral("O 1º pedido da rota 501 não tem o campo PED_DOC.")},
        {"order without PED_ROTA_SEQ", reply({route(QStringLiteral("\"MNO3456\""), {QStringLiteral(R"({"PED_DOC": 9200001})")})}), -1,
         erro + QStringLiteral("O pedido 9200001 da rota 501 não tem o campo PED_ROTA_SEQ.")},
        {"order number not a number", reply({route(QStringLiteral("\"MNO3456\""), {order(QStringLiteral("\"92000A1\""), QStringLiteral("1"))})}), -1,
         erro + QStringLiteral("O campo PED_DOC do 1º pedido da rota 501 não é um número de pedido: \"92000A1\".")},
        {"huge order number", reply({route(QStringLiteral("\"MNO3456\""), {order(QStringLiteral("1e300"), QStringLiteral("1"))})}), -1,
         erro + QStringLiteral("O campo PED_DOC do 1º pedido")},
        {"sequence with decimals", reply({route(QStringLiteral("\"MNO3456\""), {order(QStringLiteral("9200001"), QStringLiteral("1.5"))})}), -1,
         erro + QStringLiteral("O campo PED_ROTA_SEQ do pedido 9200001 da rota 501 não é uma sequência válida: 1.5.")},
        {"attached order without PED_ROTA after routes were written",
         reply({good, unknownPlate, route(QStringLiteral("\"PQR7890\""), {QStringLiteral(R"({"PED_DOC": 9200003, "PED_ROTA_SEQ": 1})")})}), -1,
         erro + QStringLiteral("O pedido 9200003 da rota 501 não tem o campo PED_ROTA.")},
        // An order that fails its checks is never attached, so its route code is not needed.
        {"failing order without PED_ROTA", reply({route(QStringLiteral("\"MNO3456\""), {QStringLiteral(R"({"PED_DOC": "9299999", "PED_ROTA_SEQ": 1})")})}), 0,
         VisilogReturnImport::MensagemInconsistencias},
        // The orders of a route without plate are never read.
        {"plate-less route's orders unread", reply({route(QStringLiteral("\"\""), {QStringLiteral("{}")})}), 0,
         VisilogReturnImport::MensagemInconsistencias},
        {"no routes", QStringLiteral("[]"), 1, VisilogReturnImport::MensagemSucesso},
        {"route without orders", reply({QStringLiteral(R"({"ROT_PLACA": "MNO3456"})")}), 1, VisilogReturnImport::MensagemSucesso},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, since the cases that succeed add a register, and the
        // comparison must cover just this run.
        const DatabaseState before = state();
        const double result = import(c.text);
        // Register IDs vary, so any positive result counts as 1, while 0 and -1 are compared as
        // they are.
        EXPECT_EQ(result > 0 ? 1 : result, c.result);
        ASSERT_EQ(m_dialogs.shown().size(), 1u) << qPrintable(shownTexts(m_dialogs).join(u'|'));
        EXPECT_TRUE(m_dialogs.last().startsWith(c.message)) << qPrintable(m_dialogs.last());
        // A result of 0 covers both text that is not JSON and runs with inconsistencies. The
        // message tells them apart, because the latter do store rows and must not be compared with
        // the earlier state.
        if (result == -1 || c.message.startsWith(naoJson)) {
            EXPECT_EQ(state(), before);
            EXPECT_EQ(m_import->inconsistencias().count(), 0);
        }
        EXPECT_FALSE(session().inTransaction());
        // No case may leave a manifest without orders, whether the route listed none or its orders
        // failed their checks.
        EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.romaneio r WHERE r.sequencial_romaneio BETWEEN %1 AND %1 + 1000"
                                              " AND NOT EXISTS (SELECT 1 FROM norva_ven.pedido p"
                                              " WHERE p.sequencial_romaneio = r.sequencial_romaneio)").arg(m_firstManifest)), 0);
    }
}

// A run in another session imports the same order while this session's run holds it: the second waits,
// then finds the order on the first run's manifest and is refused.
TEST_F(VisilogImportTest, TwoRunsOfTheSameOrderAtOnceAttachItOnce)
{
    const QString text = reply({route(QStringLiteral("\"MNO3456\""), {order(QStringLiteral("9200001"), QStringLiteral("1"))})});
    // This outer transaction stays open after the import has returned, so the lock on the order
    // lasts until the commit further down. Without it the first run would be finished before the
    // second began, and nothing would wait.
    session().startTransaction();
    ASSERT_GT(import(text), 0);

    // The second run needs a connection of its own, as a transaction does not block itself on rows
    // it has locked.
    db::Session other;
    other.setConninfo(m_database->conninfo());
    other.connect();
    // A value that is none of the importer's results, so a run that never stored its result cannot
    // pass for one that returned 0.
    double secondResult = -2;
    QStringList secondList;
    // The lambda works on locals of this test by reference. They may be read again only after the
    // join, which also ensures that they outlive the thread. The thread has its own dialogs, so
    // m_dialogs is not shared.
    std::thread second([&] {
        platform::ScriptedDialogs dialogs;
        VisilogReturnImport run(other, dialogs);
        secondResult = run.processaRetorno(text, 2);
        secondList = listLines(run.inconsistencias());
    });
    // Polls until the server reports a lock request that was not granted, which shows that the
    // second run has reached the order and is blocked. The limit is 200 rounds of 50 ms, about ten
    // seconds, so a run that never waits cannot hang the test.
    bool waiting = false;
    for (int attempt = 0; attempt < 200 && !waiting; ++attempt) {
        QThread::msleep(50);
        waiting = scalarNumber(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted")) > 0;
    }
    // This must not be an ASSERT: returning from here would destroy a thread that is still
    // joinable, which ends the whole program.
    EXPECT_TRUE(waiting);
    // The commit has to come before the join. The second run waits for this transaction, so
    // joining first would leave both waiting forever.
    session().commit();
    second.join();

    EXPECT_EQ(secondResult, 0);
    EXPECT_EQ(secondList, QStringList{QStringLiteral("9200001|MNO3456|O pedido já está vinculado ao romaneio %1.").arg(m_firstManifest)});
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador_pedido WHERE sequencial_pedido = 9200001")), 1);
}

TEST_F(VisilogImportTest, OperationChecksTheCompanyAndHandsBackTheRun)
{
    CompanyParameters parameters(session());
    parameters.load(2);
    platform::Progress progress;
    RoutingContext context(session(), m_dialogs, progress, parameters);

    // Company 0 means that none was chosen. The operation shows its message and then aborts by
    // exception, before the reply matters.
    EXPECT_THROW(importVisilogRoutes(context, 0, QStringLiteral("[]")), norva::Abort);
    EXPECT_EQ(m_dialogs.last(), route_returns::MensagemSelecioneEmpresa);

    const ImportResult result = importVisilogRoutes(
        context, 2, reply({route(QStringLiteral("\"MNO3456\""), {order(QStringLiteral("9299999"), QStringLiteral("1"))})}));
    EXPECT_EQ(result.outcome.kind(), ImportOutcome::Kind::Inconsistent);
    ASSERT_EQ(result.inconsistencies.size(), 1);
    const ReturnInconsistency& record = result.inconsistencies.first();
    EXPECT_EQ(QStringLiteral("%1|%2|%3").arg(qint64(record.pedido)).arg(record.placa, record.descricao),
              QStringLiteral("9299999|MNO3456|O pedido não é da empresa selecionada."));
    // A run with inconsistencies hands back no register ID, in line with the importer's result of
    // 0.
    EXPECT_EQ(result.registerId, 0);
}

TEST_F(VisilogImportTest, ListOpensWheneverTheRunStoredRecords)
{
    CompanyParameters parameters(session());
    parameters.load(2);
    platform::Progress progress;
    RoutingContext context(session(), m_dialogs, progress, parameters);
    struct Case {
        const char* name;
        QString text;
        ImportOutcome::Kind kind;
        bool shows;
    };
    // The cases run one after another without cleaning up, so the two that attach an order use
    // different ones; a repeated order would be refused and change the outcome. Whether the list
    // opens does not follow from the kind: Imported occurs both with and without stored records.
    const Case cases[] = {
        {"all imported", reply({route(QStringLiteral("\"MNO3456\""), {order(QStringLiteral("9200001"), QStringLiteral("1"))})}),
         ImportOutcome::Kind::Imported, false},
        {"imported beside a plate of no vehicle",
         reply({route(QStringLiteral("\"ZZZ9Z99\""), {order(QStringLiteral("9200002"), QStringLiteral("1"))})}),
         ImportOutcome::Kind::Imported, true},
        {"a failed order", reply({route(QStringLiteral("\"MNO3456\""), {order(QStringLiteral("9299999"), QStringLiteral("1"))})}),
         ImportOutcome::Kind::Inconsistent, true},
        {"abandoned", QStringLiteral("{}"), ImportOutcome::Kind::Abandoned, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = importVisilogRoutes(context, 2, c.text);
        EXPECT_EQ(result.outcome.kind(), c.kind);
        EXPECT_EQ(result.showsInconsistencies(), c.shows);
    }
}

TEST(VisilogReturnImport, QuotesABoundedStartOfTheReplyWithoutTheSecret)
{
    // 300 characters, longer than the bound, with the change of letter at 150 so that a quote
    // taken from the wrong place would show.
    const QString longo = QString(150, u'a') + QString(150, u'b');
    struct Case {
        const char* name;
        QString reply;
        QString secret;
        QString quote;
    };
    // The secret is masked before the text is cut. 198 letters plus "***" make 201 characters, and
    // cutting at 200 leaves two asterisks; cutting first would have left "s3" readable. The last
    // case has a character of two UTF-16 units at positions 200 and 201, so the quote stops at 199
    // rather than keep half of it. The ellipsis is added beyond the bound, and only when something
    // was cut off.
    const Case cases[] = {
        {"short text as it is", QStringLiteral("Erro: lote inexistente"), {}, QStringLiteral("Erro: lote inexistente")},
        {"line breaks and tabs become one blank", QStringLiteral("Sessão\r\nexpirada\t\u2028!"), {}, QStringLiteral("Sessão expirada !")},
        {"cut at the bound", longo, {}, longo.left(VisilogReturnImport::TrechoRetorno) + QStringLiteral("…")},
        {"exactly the bound", longo.left(VisilogReturnImport::TrechoRetorno), {}, longo.left(VisilogReturnImport::TrechoRetorno)},
        {"secret masked", QStringLiteral("senha s3gr3d0 recusada"), QStringLiteral("s3gr3d0"), QStringLiteral("senha *** recusada")},
        {"secret across the bound", QString(198, u'x') + QStringLiteral("s3gr3d0"), QStringLiteral("s3gr3d0"),
         QString(198, u'x') + QStringLiteral("**…")},
        {"blanks only", QStringLiteral(" \r\n "), {}, QString()},
        {"a pair not split", QString(199, u'x') + QStringLiteral("\U0001F600yy"), {}, QString(199, u'x') + QStringLiteral("…")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VisilogReturnImport::trechoDoRetorno(c.reply, c.secret), c.quote);
    }
}

TEST(VisilogRoutes, ReadsWhatTheImportNeeds)
{
    // Covers what the reader tolerates: unknown fields, a route code that is text, order numbers
    // with blanks around them or written as 90022.0, and sequences as text. The second route's
    // order list is a string, which would be an error if its plate were not empty.
    const auto routes = VisilogRoutes::read(QStringLiteral(
        R"([{"ROT_CODROTA": "A1", "ROT_PLACA": " MNO 3456 ", "EXTRA": {"x": [1]},)"
        R"(  "ROT_LISTPED": [{"PED_DOC": "  90021 ", "PED_ROTA_SEQ": 2}, {"PED_DOC": 90022.0, "PED_ROTA_SEQ": "1", "PED_ROTA": "7"}]},)"
        R"( {"ROT_PLACA": "", "ROT_LISTPED": "not read"}])"));
    ASSERT_TRUE(routes.has_value());
    ASSERT_EQ(routes->rotas().size(), 2);
    const VisilogRoute& first = routes->rotas()[0];
    // The reader leaves the plate untouched, blanks included.
    EXPECT_EQ(first.placa, QStringLiteral(" MNO 3456 "));
    ASSERT_EQ(first.pedidos.size(), 2);
    EXPECT_EQ(first.pedidos[0].pedido, 90021);
    // Sequences are already reversed at this stage: with two orders, sequence 2 becomes position 1
    // and sequence 1 becomes position 2.
    EXPECT_EQ(first.pedidos[0].posicao, 1);
    EXPECT_FALSE(first.pedidos[0].codigoRota.has_value());
    // A missing PED_ROTA is kept as a ready-made message instead of being thrown. The import can
    // then raise it just for an order that it is about to attach, and an order that fails its
    // checks does not need the field.
    EXPECT_EQ(first.pedidos[0].codigoRotaProblema, QStringLiteral("O pedido 90021 da rota A1 não tem o campo PED_ROTA."));
    EXPECT_EQ(first.pedidos[1].posicao, 2);
    ASSERT_TRUE(first.pedidos[1].codigoRota.has_value());
    EXPECT_EQ(*first.pedidos[1].codigoRota, 7);
    EXPECT_TRUE(routes->rotas()[1].pedidos.isEmpty());
    EXPECT_EQ(routes->pedidos(), (QList<qint64>{90021, 90022}));
}

TEST(VisilogRoutes, RefusesWhatCannotBeRoutes)
{
    struct Case {
        const char* name;
        QString text;
        QString message; // empty: not JSON
        // Cases that leave this out get the reader's own limit; the size case sets 64 so that a
        // short text is enough to pass it.
        qint64 maximum = VisilogRoutes::DefaultMaximumBytes;
    };
    // Balanced brackets are valid JSON, so this text must get through parsing 200000 levels and be
    // refused for its shape. The unbalanced one below is no JSON at all and has no message.
    const QString deep = QString(200000, u'[') + QString(200000, u']');
    // The routes here have no ROT_CODROTA, so the messages name them by position, "1ª rota", where
    // a route with a code is named by it. The size case is 102 characters long against a limit of
    // 64.
    const Case cases[] = {
        {"deep nesting", deep, QStringLiteral("A 1ª rota do retorno do Visilog não é um objeto.")},
        {"unbalanced deep nesting", QString(200000, u'['), {}},
        {"too large", QStringLiteral("[") + QString(100, u' ') + u']', QStringLiteral("O retorno do Visilog passa de 64 bytes."), 64},
        {"NUL in the plate", QStringLiteral(R"([{"ROT_PLACA": "MNO3456\u0000X"}])"),
         QStringLiteral("O campo ROT_PLACA da 1ª rota contém um caractere nulo.")},
        {"orders not a list", QStringLiteral(R"([{"ROT_PLACA": "X", "ROT_LISTPED": {}}])"),
         QStringLiteral("O campo ROT_LISTPED da 1ª rota não é uma lista de pedidos: um objeto.")},
        {"order not an object", QStringLiteral(R"([{"ROT_PLACA": "X", "ROT_LISTPED": [3]}])"),
         QStringLiteral("O 1º pedido da 1ª rota não é um objeto.")},
        {"sequence beyond any route", QStringLiteral(R"([{"ROT_PLACA": "X", "ROT_LISTPED": [{"PED_DOC": 1, "PED_ROTA_SEQ": -99999999999}]}])"),
         QStringLiteral("O campo PED_ROTA_SEQ do pedido 1 da 1ª rota não é uma sequência válida: -99999999999.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader refuses in two ways: it returns no value for text that is not JSON and throws
        // an Error for JSON that does not describe routes. A case with a message that ends up in
        // the first branch fails on the isEmpty check.
        try {
            const auto routes = VisilogRoutes::read(c.text, c.maximum);
            EXPECT_FALSE(routes.has_value());
            EXPECT_TRUE(c.message.isEmpty());
        } catch (const norva::Error& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

} // namespace
} // namespace returnimport
