#include "ReturnImportTest.h"
#include "core/Error.h"
#include "planners/FileImportRun.h"
#include "planners/pathfind/PathFindReturnImport.h"
#include "planners/pathfind/PathFindReturnLine.h"
#include "planners/visilog/VisilogReturnImport.h"
#include "planners/visilog/VisilogRoutes.h"
#include "support/Mutations.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace returnimport;

const char* const kValidFiles[] = {"basico_valido.txt", "14_6_valido.txt", "desenhos.txt", "pedagio_duas_rotas.txt"};

// A valid file with its CR LF line ends as they are, as LF alone or as CR alone.
QByteArray withLineEnds(const char* name, int kind)
{
    const QByteArray valid = fixtureBytes(QString::fromLatin1(name));
    const char* const ends[] = {"\r\n", "\n", "\r"};
    return QByteArray(valid).replace("\r\n", ends[kind % 3]);
}

// What every line reader gives back is either an error with its reason or values the import can use.
void readEveryField(const PathFindReturnLine& line)
{
    (void)line.isHeader();
    (void)line.isDrawing();
    (void)line.drawing();
    for (const auto read : {+[](const PathFindReturnLine& l) {
                                const PathFindReturnLine::Header header = l.header();
                                EXPECT_FALSE(header.placa.isEmpty());
                                EXPECT_GE(header.km, 0);
                                EXPECT_GE(header.valorPedagio, 0);
                                EXPECT_GE(header.quantidadeEntrega, 0);
                            },
                            +[](const PathFindReturnLine& l) { EXPECT_GE(l.order(PathFindReturnLine::Layout::Basico).pedido, 0); },
                            +[](const PathFindReturnLine& l) { EXPECT_GE(l.order(PathFindReturnLine::Layout::Layout14_6).pedido, 0); },
                            +[](const PathFindReturnLine& l) { EXPECT_GE(l.position(PathFindReturnLine::Layout::Basico), 1); },
                            +[](const PathFindReturnLine& l) { EXPECT_GE(l.position(PathFindReturnLine::Layout::Layout14_6), 1); }}) {
        try {
            read(line);
        } catch (const norva::Error& error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}

TEST(ReturnFileFuzz, MutatedLinesGiveValuesOrReasons)
{
    testsupport::Mutator mutator(20261215);
    for (const char* name : kValidFiles) {
        ASSERT_FALSE(fixtureBytes(QString::fromLatin1(name)).isEmpty()) << name;
        for (int round = 0; round < 1500; ++round) {
            const QStringList lines = FileImportRun::splitLines(mutator.mutate(withLineEnds(name, round)));
            for (qsizetype i = 0; i < lines.size(); ++i)
                readEveryField(PathFindReturnLine(lines[i], int(i + 1)));
        }
    }
}

class ReturnImportFuzz : public ReturnImportTest {};

// Whole runs over mutated files: each ends with a register ID, 0 or -1, and a run that is not imported
// leaves nothing behind.
TEST_F(ReturnImportFuzz, MutatedFilesImportOrLeaveNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    testsupport::Mutator mutator(1215);
    platform::ScriptedDialogs dialogs;
    for (int round = 0; round < 400; ++round) {
        const bool layout14_6 = round % 4 == 1;
        const QByteArray valid = withLineEnds(kValidFiles[round % 4], round / 4);
        const QString path = folder.filePath(QStringLiteral("retorno_%1.txt").arg(round));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mutator.mutate(valid));
        file.close();

        // Key lists are the runs' work tables, cleared at every start: only what a run keeps counts.
        exec(QStringLiteral("DELETE FROM norva.clausula_in"));
        const DatabaseState before = state();
        PathFindReturnImport import(session(), dialogs);
        import.idTipoDespesaPedagio = 1;
        const double result = layout14_6 ? import.processaRetorno14_6(path, 3) : import.processaRetorno(path, 3);
        EXPECT_FALSE(session().inTransaction()) << round;
        if (result <= 0) {
            EXPECT_EQ(state(), before) << "round " << round;
        } else {
            // An imported file is undone so that the next round finds its orders free again.
            exec(QStringLiteral("SELECT pkg_romaneio.desfazer_roteirizados(%1)").arg(qint64(result)));
        }
        dialogs.clear();
    }
}

// A Visilog reply with orders of the Visilog company as numbers and as text, a plate written with a
// separator and a route without plate.
const QByteArray kVisilogReply = R"([
 {"ROT_CODROTA": 501, "ROT_PLACA": "MNO3456", "ROT_LISTPED": [
   {"PED_DOC": 10001, "PED_ROTA_SEQ": 1, "PED_ROTA": 501},
   {"PED_DOC": "10007", "PED_ROTA_SEQ": "2", "PED_ROTA": "501"},
   {"PED_DOC": 10013, "PED_ROTA_SEQ": 3, "PED_ROTA": 501.0}]},
 {"ROT_CODROTA": "502", "ROT_PLACA": "PQR-7890", "ROT_LISTPED": [{"PED_DOC": 10025, "PED_ROTA_SEQ": 1, "PED_ROTA": 502}]},
 {"ROT_CODROTA": 503, "ROT_PLACA": ""}
])";

// Byte edits mostly break the JSON; half the replies keep it whole and change its values and keys.
QByteArray mutateReply(testsupport::Mutator& mutator, int round)
{
    if (round % 2 == 0)
        return mutator.mutate(kVisilogReply);
    static const char* const values[] = {"null", "\"\"", "\"abc\"", "\" 10007 \"", "1.5", "-1", "0", "1e300",
                                         "99999999999999999999", "{}", "[]", "[{}]", "true", "\"MNO-3456\"", "10001"};
    auto reply = nlohmann::ordered_json::parse(kVisilogReply.constData());
    std::vector<nlohmann::ordered_json::json_pointer> places;
    const auto flat = reply.flatten();
    for (auto it = flat.begin(); it != flat.end(); ++it)
        places.emplace_back(it.key());
    const int edits = 1 + int(mutator.next(3));
    for (int i = 0; i < edits; ++i) {
        const auto& place = places[mutator.next(quint32(places.size()))];
        if (!reply.contains(place))
            continue;
        if (mutator.next(4) == 0)
            reply.at(place.parent_pointer()).erase(place.back());
        else
            reply.at(place) = nlohmann::ordered_json::parse(values[mutator.next(std::size(values))]);
    }
    return QByteArray::fromStdString(reply.dump());
}

TEST(VisilogRoutesFuzz, MutatedRepliesGiveRoutesOrReasons)
{
    testsupport::Mutator mutator(31415);
    for (int round = 0; round < 5000; ++round) {
        const QString text = QString::fromUtf8(mutateReply(mutator, round));
        // The quote of a reply that is not JSON stays one bounded line.
        const QString quote = VisilogReturnImport::trechoDoRetorno(text, QStringLiteral("MNO"));
        EXPECT_LE(quote.size(), VisilogReturnImport::TrechoRetorno + 1) << round;
        EXPECT_FALSE(quote.contains(u'\n') || quote.contains(u'\r') || quote.contains(QChar(0)) || quote.contains(QStringLiteral("MNO")))
            << round;
        try {
            const auto routes = VisilogRoutes::read(text);
            if (!routes)
                continue;
            for (const VisilogRoute& route : routes->rotas()) {
                EXPECT_TRUE(route.placa.isEmpty() ? route.pedidos.isEmpty() : !route.placa.contains(QChar(0)));
                for (const VisilogOrder& order : route.pedidos) {
                    EXPECT_EQ(order.posicao, route.pedidos.size() - order.sequencia + 1);
                    EXPECT_NE(order.codigoRota.has_value(), !order.codigoRotaProblema.isEmpty());
                }
            }
        } catch (const norva::Error& error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}

// Whole runs over mutated replies: each ends with a register ID, 0 or -1; an abandoned run or a text
// that is not JSON leaves nothing behind, and a committed run keeps no manifest without orders.
TEST_F(ReturnImportFuzz, MutatedVisilogRepliesImportOrLeaveNothing)
{
    testsupport::Mutator mutator(2718);
    platform::ScriptedDialogs dialogs;
    const qint64 firstManifest = qint64(scalarNumber(
        QStringLiteral("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM norva_ven.sq_romaneio")));
    for (int round = 0; round < 300; ++round) {
        exec(QStringLiteral("DELETE FROM norva.clausula_in"));
        const DatabaseState before = state();
        const double lastRegister = scalarNumber(QStringLiteral("SELECT max(id_retorno_roteirizador) FROM norva_ven.retorno_roteirizador"));
        VisilogReturnImport import(session(), dialogs);
        const double result = import.processaRetorno(QString::fromUtf8(mutateReply(mutator, round)), 2);
        EXPECT_FALSE(session().inTransaction()) << round;
        EXPECT_TRUE(result == -1 || result == 0 || result > lastRegister) << round;
        const bool notJson = !dialogs.shown().empty() && dialogs.last().startsWith(VisilogReturnImport::MensagemNaoJson);
        if (result == -1 || notJson) {
            EXPECT_EQ(state(), before) << "round " << round;
        } else {
            EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.romaneio r WHERE r.sequencial_romaneio BETWEEN %1 AND %1 + 100000"
                                                  " AND NOT EXISTS (SELECT 1 FROM norva_ven.pedido p"
                                                  " WHERE p.sequencial_romaneio = r.sequencial_romaneio)").arg(firstManifest)), 0) << round;
            // Undone so that the next round finds the orders free again.
            exec(QStringLiteral("SELECT pkg_romaneio.desfazer_roteirizados(id_retorno_roteirizador)"
                                " FROM norva_ven.retorno_roteirizador WHERE id_retorno_roteirizador > %1").arg(qint64(lastRegister)));
        }
        dialogs.clear();
    }
}

} // namespace
