/*
 * Checks the routing program's import, routed and undo commands by exit status, printed text and
 * the rows they leave behind. The fixture's helper passes a command line to the shared runner, and
 * most tests compare the lines it hands back. Two tests go around it: one calls the import class
 * in its own session to set a size limit, the other holds an import open there while a second run
 * of the program waits. The Portuguese messages, their order and their tabs are compared
 * literally, so a change of wording in the commands must be made here too.
 */
#include "ReturnImportTest.h"
#include "support/FolderFiles.h"

#include "planners/FileImportRun.h"
#include "planners/pathfind/PathFindReturnImport.h"
#include "support/ProgramRun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace returnimport {
namespace {

class ImportCommandTest : public ReturnImportTest {
protected:
    using Output = testsupport::ProgramRun;

    // The command gets the fixture's connection string and opens its own session, so it cannot see
    // rows this session has not committed. Leave mergeErrors false where a test has to tell
    // standard output from standard error.
    Output routing(const QStringList& arguments, bool mergeErrors = false)
    {
        return testsupport::runRouting(m_database->conninfo(), arguments, mergeErrors);
    }
};

TEST_F(ImportCommandTest, ResultComesFirstThenMessagesThenInconsistencies)
{
    struct Case {
        const char* file;
        int status;
        QString result;
        // The lines expected after the result. An empty list means they are not compared, not that
        // there must be none.
        QStringList rest;
    };
    const QString erro = QStringLiteral("erro: ");
    // A result of -1 is a file turned down as invalid, 0 a run that imported nothing because of
    // its orders or plates; both end with status 1. An inconsistency line is order, plate and
    // reason separated by tabs, with 0 as the order when only the plate is at fault. The five
    // lines of the last case are not sorted by order number, and their sequence is part of the
    // check.
    const Case cases[] = {
        {"cabecalho_89.txt", 1, QStringLiteral("resultado: -1"),
         {QStringLiteral("informação: Não foi possível importar o arquivo! O arquivo selecionado não é válido. "
                         "Cabeçalho com tamanho diferente de 90")}},
        {"pedido_repetido.txt", 1, QStringLiteral("resultado: 0"), {}},
        // A route whose plate names no vehicle posts no toll: the run ends on its orders' inconsistency.
        {"pedagio_placa_desconhecida.txt", 1, QStringLiteral("resultado: 0"),
         {erro + FileImportRun::MensagemInconsistencias, QStringLiteral("0\tZZZ9Z99\tVeículo não cadastrado.")}},
        {"verificacoes.txt", 1, QStringLiteral("resultado: 0"),
         {erro + FileImportRun::MensagemInconsistencias,
          QStringLiteral("9199999\tABC-1234\tO pedido não é da empresa selecionada."),
          QStringLiteral("9100015\tABC-1234\tO pedido não é da empresa selecionada."),
          QStringLiteral("9100013\tABC-1234\tO pedido já está vinculado ao romaneio 9190001."),
          QStringLiteral("9100011\tABC-1234\tO pedido está cancelado ou reprovado."),
          QStringLiteral("9100012\tABC-1234\tO pedido está cancelado ou reprovado.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Both streams as one, in the order written: the error lines go to standard error.
        const Output output = routing({QStringLiteral("import"), QStringLiteral("--company"), QStringLiteral("3"),
                                       fixturePath(QString::fromLatin1(c.file))},
                                      true);
        EXPECT_EQ(output.status, c.status);
        // Stops here because first() must not be called on an empty list.
        ASSERT_FALSE(output.lines.isEmpty());
        EXPECT_EQ(output.lines.first(), c.result);
        if (!c.rest.isEmpty()) {
            EXPECT_EQ(output.lines.mid(1), c.rest);
        }
    }
}

// Follows one return through its life: the number printed by the import identifies the row in the
// listing and is then passed to the undo. The steps therefore depend on each other and on their
// order.
TEST_F(ImportCommandTest, ImportListAndUndo)
{
    const Output imported = routing({QStringLiteral("import"), QStringLiteral("--company"), QStringLiteral("3"),
                                     fixturePath(QStringLiteral("basico_valido.txt"))});
    ASSERT_EQ(imported.status, 0);
    ASSERT_EQ(imported.lines.size(), 2);
    ASSERT_TRUE(imported.lines[0].startsWith(QStringLiteral("resultado: ")));
    // The prefix "resultado: " is 11 characters long, so "resultado: 600123" leaves "600123".
    const QString id = imported.lines[0].mid(11);
    // toLongLong gives 0 for text that is no number, so this also catches anything odd after the
    // prefix.
    EXPECT_GT(id.toLongLong(), 0);
    EXPECT_EQ(imported.lines[1], QStringLiteral("informação: Arquivo importado com sucesso!"));

    // Both ends of the period are today, and the listing must be the header and one row: company 3
    // may have no other return imported today.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const Output listed = routing({QStringLiteral("routed"), QStringLiteral("--company"), QStringLiteral("3"),
                                   QStringLiteral("--from"), today, QStringLiteral("--to"), today});
    EXPECT_EQ(listed.status, 0);
    ASSERT_EQ(listed.lines.size(), 2);
    EXPECT_TRUE(listed.lines[0].startsWith(QStringLiteral("Código\tEmpresa\tData Importação")));
    const QStringList row = listed.lines[1].split(u'\t');
    ASSERT_GE(row.size(), 6);
    EXPECT_EQ(row[0], id);
    EXPECT_EQ(row[3], QStringLiteral("Finalizado"));
    EXPECT_EQ(row[4], QStringLiteral("basico_valido.txt"));
    // The sixth column is the size of the imported file in bytes, measured on the fixture itself
    // so that no number has to be kept in step with it.
    EXPECT_EQ(row[5].toLongLong(), fixtureBytes(QStringLiteral("basico_valido.txt")).size());

    const Output undone = routing({QStringLiteral("undo"), QStringLiteral("--return"), id});
    EXPECT_EQ(undone.status, 0);
    EXPECT_EQ(undone.lines, (QStringList{QStringLiteral("pergunta: Deseja desfazer a rota importada pelo sistema? Sim"),
                                         QStringLiteral("informação: Processo desfazer rota concluído.")}));
    // Undoing deletes the return's row; it is not kept with another status.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador WHERE id_retorno_roteirizador = ")
                           + id),
              0);

    // A return the routine refuses stays, and the command says why to look.
    const Output refused = routing({QStringLiteral("undo"), QStringLiteral("--return"), QStringLiteral("12")});
    EXPECT_EQ(refused.status, 1);
    // value(1) gives an empty string when the line is absent, so a lost message fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(refused.lines.value(1),
              QStringLiteral("informação: A rota não pode ser desfeita, verifique o motivo no campo inconsistências."));
}

} // namespace
} // namespace returnimport

namespace returnimport {
namespace {

// A run in another session imports the same route while this session's run holds its order: the second
// waits, then finds the order on the first run's manifest and is refused.
TEST_F(ImportCommandTest, TwoImportsOfTheSameOrderAtOnceLeaveOneManifest)
{
    // One route of one order: nothing else in the file could make the second run fail.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray valid = fixtureBytes(QStringLiteral("basico_valido.txt"));
    const QString path = folder.filePath(QStringLiteral("uma_rota.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Keeps the bytes from the first "HEADER DEF" to the end, which is the route of order 9100003.
    // The fixture must keep that marker, since without it the whole file would be written.
    file.write(valid.mid(valid.indexOf("HEADER DEF")));
    // Closing flushes the buffered bytes; both runs read the file by its path.
    file.close();

    // The transaction stays open across the first import so that its locks last until the commit
    // below. Without it the second run would have nothing to wait for.
    session().startTransaction();
    platform::ScriptedDialogs dialogs;
    PathFindReturnImport first(session(), dialogs);
    ASSERT_GT(first.processaRetorno(path, 3), 0);

    QProcess second;
    // Started by hand because routing() returns only a finished run, and this one has to be still
    // running when the first import commits.
    second.setProgram(QStringLiteral(NORVA_BINARY_DIR "/bin/norva-routing"));
    second.setArguments({QStringLiteral("--db"), m_database->conninfo(), QStringLiteral("import"), QStringLiteral("--company"),
                         QStringLiteral("3"), path});
    second.start();
    // The second run is seen waiting for a lock before the first one commits.
    bool waiting = false;
    // Polls up to 200 times at 50 ms, so about ten seconds at most, and stops at the first lock
    // request not granted. pg_locks shows the server's live lock table, so this session's open
    // transaction does not hide the other session's request.
    for (int attempt = 0; attempt < 200 && !waiting; ++attempt) {
        QThread::msleep(50);
        waiting = scalarNumber(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted")) > 0;
    }
    // An expectation and not an assertion: the commit below must be reached even when no wait was
    // seen, or the second run could stay blocked.
    EXPECT_TRUE(waiting);
    session().commit();
    ASSERT_TRUE(second.waitForFinished(60000));
    const QString output = QString::fromUtf8(second.readAllStandardOutput());
    EXPECT_TRUE(output.startsWith(QStringLiteral("resultado: 0"))) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("O pedido já está vinculado ao romaneio"))) << qPrintable(output);

    // Exactly one link for the order means that the first run's was kept and the second run added
    // none.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador_pedido"
                                          " WHERE sequencial_pedido = 9100003")),
              1);
}

} // namespace
} // namespace returnimport

namespace returnimport {
namespace {

// Input that is no return file is refused with its reason, never read for ever or into memory.
TEST_F(ImportCommandTest, WhatIsNoReturnFileIsRefusedWithItsReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("retorno.fifo"));
    // Nobody opens the other end of this pipe, so a plain open for reading would block. The
    // program has to look at the kind of file before it opens it.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* name;
        QStringList arguments;
        QString reason;
    };
    const QString erro = QStringLiteral("erro: Não foi possível importar o arquivo. Ocorreu o seguinte erro: ");
    // The first five reasons carry the general import prefix; the company's refusal has a text of
    // its own. That last case names a valid file, so the company is the only thing that can be
    // wrong.
    const Case cases[] = {
        {"a pipe", {QStringLiteral("--company"), QStringLiteral("3"), fifo}, erro + fifo + QStringLiteral(" não é um arquivo comum.")},
        {"a device", {QStringLiteral("--company"), QStringLiteral("3"), QStringLiteral("/dev/zero")},
         erro + QStringLiteral("/dev/zero não é um arquivo comum.")},
        {"a folder", {QStringLiteral("--company"), QStringLiteral("3"), folder.path()}, erro + folder.path() + QStringLiteral(" não é um arquivo comum.")},
        {"no name", {QStringLiteral("--company"), QStringLiteral("3"), QString()}, erro + QStringLiteral("Nenhum arquivo de retorno foi informado.")},
        {"missing", {QStringLiteral("--company"), QStringLiteral("3"), folder.filePath(QStringLiteral("nenhum.txt"))},
         erro + QStringLiteral("O arquivo %1 não existe.").arg(folder.filePath(QStringLiteral("nenhum.txt")))},
        {"company without return import", {QStringLiteral("--company"), QStringLiteral("1"), fixturePath(QStringLiteral("basico_valido.txt"))},
         QStringLiteral("erro: A empresa 1 não importa retornos de roteirizador (layout 1).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The streams stay apart here because the reason must be found on standard error and must
        // be absent from standard output.
        const Output output = routing(QStringList{QStringLiteral("import")} + c.arguments);
        EXPECT_EQ(output.status, 1);
        EXPECT_TRUE(output.errorLines.contains(c.reason)) << qPrintable(output.errors);
        EXPECT_FALSE(output.lines.contains(c.reason)) << qPrintable(output.output);
    }
}

TEST_F(ImportCommandTest, FileLargerThanAnyReturnIsRefusedUnread)
{
    // Works on the class directly, since the limit is set on the object. 100 bytes is less than
    // this otherwise valid fixture holds, so the size alone causes the refusal, and the result is
    // the -1 of an invalid file.
    platform::ScriptedDialogs dialogs;
    PathFindReturnImport import(session(), dialogs);
    import.setMaximumFileBytes(100);
    const QString path = fixturePath(QStringLiteral("basico_valido.txt"));
    EXPECT_EQ(import.processaRetorno(path, 3), -1);
    EXPECT_EQ(dialogs.last(), FileImportRun::MensagemErro
                                  + QStringLiteral("O arquivo %1 passa de 100 bytes: não é um arquivo de retorno.").arg(path));
}

} // namespace
} // namespace returnimport

namespace returnimport {
namespace {

// The same command reads another layout when the company is 5. An order that is not the company's
// is enough to show this: the refusal can name order and plate only if the line was split
// correctly.
TEST_F(ImportCommandTest, RoadnetCompanyImportsARoadnetReturn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("roadnet.txt"));
    // A caption line and one route line, each field closed by a semicolon. The expected
    // inconsistency takes PEDIDO, the fifth field, and PLACA, the first.
    testsupport::putFile(path, "PLACA;KM;POSICAO;DATA;PEDIDO;ROTA;TEMPO;CUSTO;\r\nABC-1234;10;1;2026-12-14;9199999;1;0;0;\r\n");
    const Output output = routing({QStringLiteral("import"), QStringLiteral("--company"), QStringLiteral("5"), path});
    EXPECT_EQ(output.status, 1);
    ASSERT_GE(output.lines.size(), 2) << qPrintable(output.output);
    EXPECT_EQ(output.lines[0], QStringLiteral("resultado: 0"));
    EXPECT_EQ(output.lines[1], QStringLiteral("9199999\tABC-1234\tO pedido não é da empresa selecionada."));
    // With separate streams the inconsistency lines are on standard output and only the
    // summarising error line is on standard error.
    EXPECT_EQ(output.errorLines, QStringList{QStringLiteral("erro: ") + FileImportRun::MensagemInconsistencias});
}

} // namespace
} // namespace returnimport
