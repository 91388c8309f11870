#include "ReturnImportTest.h"
#include "core/Error.h"
#include "route_import/FileImportRun.h"
#include "route_import/PathFindReturnImport.h"
#include "route_import/PathFindReturnLine.h"
#include "support/Mutations.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace returnimport;

const char* const kValidFiles[] = {"basico_valido.txt", "14_6_valido.txt", "desenhos.txt", "pedagio_duas_rotas.txt"};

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
        const QByteArray valid = fixtureBytes(QString::fromLatin1(name));
        ASSERT_FALSE(valid.isEmpty()) << name;
        for (int round = 0; round < 1500; ++round) {
            const QStringList lines = FileImportRun::splitLines(mutator.mutate(valid));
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
        const QByteArray valid = fixtureBytes(QString::fromLatin1(kValidFiles[round % 4]));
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

} // namespace
