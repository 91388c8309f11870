/*
 * Checks how an error reaches the user, from the exception handed to TF_Erro::Translate to the
 * window that appears. An ordinary error is reworded by a database function and shown in the error
 * window, with the raw text kept for copying. An error carrying the CTB_ONLINE marker opens the
 * list of accounting inconsistencies instead, and the rows are cleared afterwards even when
 * listing fails. A replaced exec hook records the windows, so no test waits for a user. The later
 * tests open that list directly and check its header, grid and printed report.
 */
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "ui/CommandRunner.h"
#include "ui/InconsistencyReport.h"
#include "db/SharedRoutines.h"
#include "db/U_Datamodule_Library.h"
#include "ui/U_Erro.h"
#include "ui/U_ProcessarContabilizacaoInconsistencia.h"
#include "support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using testsupport::DatabaseTest;

namespace {

// The placeholder takes an SQL expression over p_mensagem. The dollar quoting lets that expression
// contain single quotes unescaped.
const QString kTranslateEcho = QStringLiteral(
    "CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_mensagem text) RETURNS text LANGUAGE sql AS "
    "$$ SELECT %1 $$");

// The error window with its modal step replaced: every window it would show is recorded instead.
class ErrorWindowTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The hook is static and captures this fixture, so TearDown has to replace it before the
        // fixture is destroyed. Recording the class name tells which of the two windows would have
        // opened.
        TF_Erro::execHook = [this](QDialog& dialog) {
            shown << dialog.metaObject()->className();
            return onShow ? onShow(dialog) : int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        // Restores real modal execution with a hook that captures nothing and can outlive the
        // test.
        TF_Erro::execHook = [](QDialog& dialog) { return dialog.exec(); };
        DatabaseTest::TearDown();
    }

    // Replaces the database's wording function (needs the owner's rights, hence the side connection).
    void translateWith(const QString& expression)
    {
        testsupport::runSql(m_database->name(), kTranslateEcho.arg(expression));
    }

    // Pending inconsistencies of this test's own database session, as the accounting leaves them.
    void registerInconsistencies(int count, const QString& description = QStringLiteral("Conta contábil não informada"))
    {
        // Goes through the test's own session because pending rows are kept per database backend;
        // another connection would register them under a different one.
        for (int i = 0; i < count; ++i) {
            db::Query query(session(), QStringLiteral(
                "select pkg_inconsistencia_contabil.registra_inconsistencia(1, localtimestamp(0) - :dias * interval '1 day', "
                ":chave, 'NFE', :documento, :descricao)"));
            // Spreads the rows over three days. Four rows get 0, 1, 2 and 0 days back, so the
            // registration order is not the date order.
            query.bind(QStringLiteral("dias"), i % 3);
            query.bind(QStringLiteral("chave"), QStringLiteral("CHAVE-%1").arg(i));
            query.bind(QStringLiteral("documento"), QStringLiteral("%1").arg(1000 + i));
            query.bind(QStringLiteral("descricao"), description);
            query.open();
        }
    }

    // Counts the rows as this session sees them; the test that plants another session's row
    // expects 0 here.
    int listedRows() { return int(scalarNumber(QStringLiteral("select count(*) from norva_fis.inconsistencia_contabilizacao"))); }
    int pendingRows()
    {
        return int(scalarNumber(QStringLiteral(
            "select count(*) from norva_fis.inconsistencia_contabil_pendente where sessao = pg_backend_pid()")));
    }

    QStringList shown;
    // Stands in for the user: it runs in place of the modal loop, and its return value becomes the
    // dialog's result. Left empty, the window counts as accepted.
    std::function<int(QDialog&)> onShow;
};

TEST_F(ErrorWindowTest, NormalErrorShowsTheHostWordingAndKeepsTheRawText)
{
    struct Case {
        const char* name;
        QString expression; // SQL of the wording function over p_mensagem
        QString raw;
        QString expected;
    };
    // An empty or null wording leaves the memo empty and does not fall back on the raw text, which
    // stays available as technical information. The lower-case marker is there because matching is
    // case-sensitive: it must lead to the ordinary window.
    const Case cases[] = {
        {"translated", QStringLiteral("'Traduzido: ' || p_mensagem"), QStringLiteral("duplicate key value"),
         QStringLiteral("Traduzido: duplicate key value")},
        {"quotes stay data", QStringLiteral("'Traduzido: ' || p_mensagem"),
         QStringLiteral("O'Brien'); drop table norva_fis.empresa; --"),
         QStringLiteral("Traduzido: O'Brien'); drop table norva_fis.empresa; --")},
        {"empty wording", QStringLiteral("''::text"), QStringLiteral("ORA-00001: unique constraint"), QString()},
        {"no wording", QStringLiteral("null::text"), QStringLiteral("falha qualquer"), QString()},
        {"marker in lower case", QStringLiteral("'Traduzido: ' || p_mensagem"), QStringLiteral("erro ctb_online no lote"),
         QStringLiteral("Traduzido: erro ctb_online no lote")},
    };
    // One window serves the whole table, so each error must replace the memo and the technical
    // text of the one before.
    TF_Erro window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        translateWith(c.expression);
        shown.clear();
        window.Translate(nullptr, db::DatabaseError(c.raw, QStringLiteral("23505")));
        EXPECT_EQ(shown, QStringList{QStringLiteral("TF_Erro")});
        EXPECT_EQ(window.Memo1->toPlainText(), c.expected);
        EXPECT_EQ(window.sMensagemTecnica, c.raw);

        window.Copiarinformaestcnicas1Click();
        // Both texts go into a single arg() call, which replaces the placeholders in one pass. A
        // percent sign followed by a digit in the first text is therefore not taken for a
        // placeholder.
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QStringLiteral("****** Mensagem Exibida ******\n%1\n\n****** Mensagem Técnica ******\n%2")
                      .arg(c.expected, c.raw));
    }
    // The table named in the quoted message still has rows, so the message travelled as a value
    // and was not run as SQL.
    EXPECT_GT(scalarNumber(QStringLiteral("select count(*) from norva_fis.empresa")), 0);
}

TEST_F(ErrorWindowTest, AnyExceptionIsTranslatedByItsMessage)
{
    translateWith(QStringLiteral("'[' || p_mensagem || ']'"));
    TF_Erro window;
    // Covers a standard exception that does not derive from the module's own error class.
    window.Translate(nullptr, std::runtime_error("falha de leitura"));
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("[falha de leitura]"));
    window.Translate(nullptr, norva::Error(QStringLiteral("Cliente não encontrado")));
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("[Cliente não encontrado]"));
    EXPECT_EQ(window.sMensagemTecnica, QStringLiteral("Cliente não encontrado"));
}

TEST_F(ErrorWindowTest, SilentStopShowsNothing)
{
    TF_Erro window;
    // norva::Abort means stop without telling the user, so neither window may open.
    window.Translate(nullptr, norva::Abort());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ErrorWindowTest, FailingWordingQueryEndsTheHandlerWithoutTheWindow)
{
    // Without the function the wording query itself fails. That second error leaves Translate as
    // an exception, before a window is reached.
    testsupport::runSql(m_database->name(), QStringLiteral("DROP FUNCTION pkg_erro.mensagem_erro(text)"));
    TF_Erro window;
    EXPECT_THROW(window.Translate(nullptr, norva::Error(QStringLiteral("qualquer"))), db::DatabaseError);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ErrorWindowTest, ErrorInsideAnOpenTransactionIsStillShown)
{
    translateWith(QStringLiteral("'Traduzido: ' || p_mensagem"));
    // After BEGIN, the failing division leaves the transaction in a state where PostgreSQL refuses
    // further queries, the wording query among them. Translate has to end the transaction first,
    // which the last check confirms.
    exec(QStringLiteral("BEGIN"));
    QString raw;
    try {
        exec(QStringLiteral("select 1 / 0"));
    } catch (const db::DatabaseError& error) {
        raw = error.message();
    }
    ASSERT_FALSE(raw.isEmpty());
    TF_Erro window;
    window.Translate(nullptr, db::DatabaseError(raw));
    EXPECT_EQ(shown, QStringList{QStringLiteral("TF_Erro")});
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("Traduzido: ") + raw);
    EXPECT_FALSE(session().inTransaction());
}

TEST_F(ErrorWindowTest, EnterAndOkCloseTheWindowWithOk)
{
    // Returns the message unchanged, since the wording plays no part in this test.
    translateWith(QStringLiteral("p_mensagem"));
    TF_Erro window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Mensagem"));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.Memo1->isReadOnly());
    EXPECT_EQ(window.SpeedButton1->text(), QStringLiteral("&OK"));
    ASSERT_EQ(window.PopupMenu1->actions().size(), 2);
    EXPECT_EQ(window.PopupMenu1->actions().at(0)->text(), QStringLiteral("Copiar informações técnicas"));
    EXPECT_EQ(window.PopupMenu1->actions().at(1)->text(), QStringLiteral("Fechar"));

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        int result = -1;
        // Captures a variable that lives for one round, so the hook has to be replaced before
        // Translate is called again outside the loop.
        onShow = [&result, key](QDialog& dialog) {
            auto& error = static_cast<TF_Erro&>(dialog);
            // Starts from Rejected, so that an Accepted result can come from nothing but the key
            // press.
            dialog.setResult(QDialog::Rejected);
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            // The key goes to the read-only memo, not to the button, and must still close the
            // window.
            QTest::keyClick(error.Memo1, key);
            EXPECT_FALSE(dialog.isVisible());
            result = dialog.result();
            return result;
        };
        window.Translate(nullptr, norva::Error(QStringLiteral("erro")));
        EXPECT_EQ(result, QDialog::Accepted);
    }

    onShow = [](QDialog& dialog) {
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        // The same check for the mouse: clicking OK ends the dialog with Accepted.
        static_cast<TF_Erro&>(dialog).SpeedButton1->click();
        return dialog.result();
    };
    window.Translate(nullptr, norva::Error(QStringLiteral("erro")));
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(ErrorWindowTest, AccountingErrorListsTheInconsistenciesAndClearsThem)
{
    registerInconsistencies(10);
    QString footer;
    int gridRows = -1;
    int listedWhileShown = -1;
    QString title;
    // Copies out what it needs while the list is open. By the time Translate returns, the rows
    // have been cleared.
    onShow = [&](QDialog& dialog) {
        auto& list = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(dialog);
        // Exercises the model's index and row rules. In Warning mode a breach is logged and does
        // not fail the test.
        QAbstractItemModelTester tester(list.Grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        footer = list.footerText();
        gridRows = list.Grid->model()->rowCount();
        title = list.windowTitle();
        listedWhileShown = listedRows();
        // Closing the list with Rejected makes no difference; the rows are still cleared
        // afterwards.
        return int(QDialog::Rejected);
    };
    TF_Erro window;
    window.Translate(nullptr, db::DatabaseError(QStringLiteral("CTB_ONLINE: a contabilização online encontrou 10 inconsistência(s).")));

    EXPECT_EQ(shown, QStringList{QStringLiteral("TF_ProcessarContabilizacaoInconsistencia")});
    EXPECT_EQ(footer, QStringLiteral("Total:10"));
    EXPECT_EQ(gridRows, 10);
    EXPECT_EQ(title, QStringLiteral("Inconsistências Contábeis"));
    // The ten rows are recorded while the window is open. Afterwards both the recorded and the
    // pending ones must be gone.
    EXPECT_EQ(listedWhileShown, 10);
    EXPECT_EQ(listedRows(), 0);
    EXPECT_EQ(pendingRows(), 0);
    // The ordinary error path was not taken, so no technical text was stored.
    EXPECT_TRUE(window.sMensagemTecnica.isEmpty());
}

TEST_F(ErrorWindowTest, AccountingErrorWithoutInconsistenciesShowsNothing)
{
    // The backend's process id plus one stands for some other session, whose rows must be neither
    // listed nor cleared.
    exec(QStringLiteral("insert into norva_fis.inconsistencia_contabil_pendente (sessao, chave) values (pg_backend_pid() + 1, 'outra sessão')"));
    exec(QStringLiteral("insert into norva_fis.inconsistencia_contabilizacao_sessao (sessao, chave) values (pg_backend_pid() + 1, 'outra sessão')"));
    TF_Erro window;
    window.Translate(nullptr, norva::Error(QStringLiteral("ERRO: CTB_ONLINE")));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(listedRows(), 0);
    // Another session's pending inconsistencies are not this error's business.
    EXPECT_EQ(scalarNumber(QStringLiteral("select count(*) from norva_fis.inconsistencia_contabil_pendente")), 1);
    // Nor is another session's list: the clearing leaves it alone.
    EXPECT_EQ(scalarNumber(QStringLiteral("select count(*) from norva_fis.inconsistencia_contabilizacao_sessao")), 1);
}

TEST_F(ErrorWindowTest, FailedListingStillClearsTheInconsistencies)
{
    struct Case {
        const char* name;
        QString breakSql;     // run as owner before the error
        bool windowThrows;    // the shown window fails
    };
    // The order matters: the second case replaces a database function that stays broken for the
    // rest of the test, so it has to come last.
    const Case cases[] = {
        {"window fails", {}, true},
        {"company lookup fails", QStringLiteral("CREATE OR REPLACE FUNCTION pkg_norva.get_empresa() RETURNS bigint "
                                                "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'sem empresa'; END $$"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registered again for each case, because the previous one must have cleared its rows.
        registerInconsistencies(3);
        if (!c.breakSql.isEmpty())
            testsupport::runSql(m_database->name(), c.breakSql);
        onShow = [&c](QDialog&) -> int {
            if (c.windowThrows)
                throw std::runtime_error("falha ao listar");
            return QDialog::Rejected;
        };
        TF_Erro window;
        // The listing failure still reaches the caller; clearing the rows must not hide it.
        EXPECT_ANY_THROW(window.Translate(nullptr, norva::Error(QStringLiteral("CTB_ONLINE"))));
        EXPECT_EQ(listedRows(), 0);
        EXPECT_EQ(pendingRows(), 0);
    }
}

class InconsistencyListTest : public ErrorWindowTest {
protected:
    // Records the pending rows the way the error handler does, then opens the list.
    std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> openList()
    {
        exec(QStringLiteral("select pkg_inconsistencia_contabil.grava_inconsistencia()"));
        auto list = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(session());
        // Reads after the pending rows have been recorded, otherwise they would be missing from
        // the list.
        list->Q_Inconsistencia->reopen();
        return list;
    }

    // Counts page objects in the raw file and returns -1 if it cannot be opened. Latin-1 maps each
    // byte to one character, so binary parts do no harm. The lookahead keeps "/Type /Pages", the
    // node that groups the pages, from being counted as a page.
    static int pdfPages(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
        return int(QString::fromLatin1(file.readAll()).count(page));
    }

    // Deletes itself and the reports in it when the fixture is destroyed.
    QTemporaryDir folder;
};

TEST_F(InconsistencyListTest, HeaderValuesComeFromTheServer)
{
    auto list = openList();
    EXPECT_EQ(list->sEmpresaContabil, NomeEmpresa(session(), EmpresaAtual(session())));
    EXPECT_FALSE(list->sEmpresaContabil.isEmpty());
    // Uses the server's date, not the local clock, which could be on another day. With no rows
    // listed, the period runs from today to today.
    const QString today = DataHoraServidor(session()).date().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(list->sPeriodoContabil, today + QStringLiteral(" a ") + today);
    EXPECT_EQ(list->B_Imprime->text(), QStringLiteral("&Imprime"));
    EXPECT_EQ(list->B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
    EXPECT_EQ(list->footerText(), QStringLiteral("Total:0"));
}

TEST_F(InconsistencyListTest, GridShowsTheShortDescriptionInDateOrder)
{
    // 300 characters exceed what the grid shows. The grid cell is cut to 250 while the query field
    // behind it keeps the full text.
    registerInconsistencies(4, QString(300, u'x'));
    auto list = openList();
    QAbstractItemModelTester tester(list->Grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    const QAbstractItemModel& model = *list->Grid->model();
    ASSERT_EQ(model.columnCount(), 6);
    const QStringList captions{QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
                               QStringLiteral("Espécie"), QStringLiteral("Documento"), QStringLiteral("Descrição")};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), captions[column]);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(0, 5).data().toString().size(), 250);
    EXPECT_EQ(list->Q_Inconsistencia->value(0, QStringLiteral("DESCRICAO_ERRO")).toString().size(), 300);
    QDateTime previous;
    for (int row = 0; row < 4; ++row) {
        const QDateTime day = list->Q_Inconsistencia->value(row, QStringLiteral("DATA")).toDateTime();
        // Equal days are allowed because the first and fourth rows share a date. The registration
        // order would fail here, as its second row is a day older than its first.
        EXPECT_TRUE(!previous.isValid() || previous <= day);
        previous = day;
    }
    EXPECT_EQ(list->footerText(), QStringLiteral("Total:4"));
}

TEST_F(InconsistencyListTest, ReportPrintsEveryRowOnAsManyPagesAsNeeded)
{
    struct Case {
        const char* name;
        int rows;
        int descriptionLength;
        int minPages;
        int maxPages;
    };
    // The page limits are ranges because the exact breaks depend on font metrics. The last case
    // needs a single row to continue on another page.
    const Case cases[] = {
        {"empty list", 0, 0, 1, 1},
        {"one short page", 5, 40, 1, 1},
        {"many rows", 200, 60, 3, 10},
        {"one description longer than a page", 1, 4000, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty list, so the page limits apply to this case's rows alone.
        exec(QStringLiteral("delete from norva_fis.inconsistencia_contabilizacao"));
        QString description;
        for (int i = 0; description.size() < c.descriptionLength; ++i)
            description += QStringLiteral("palavra%1 ").arg(i);
        // The loop stops at the first word that reaches the length and may overshoot it; this cuts
        // the text to the exact size. Separate words give the report places to wrap.
        description.truncate(c.descriptionLength);
        registerInconsistencies(c.rows, description);
        auto list = openList();
        exec(QStringLiteral("select pkg_inconsistencia_contabil.zera_inconsistencia()"));

        // The row counts differ between the cases, so no report overwrites another.
        const QString path = folder.filePath(QStringLiteral("%1.pdf").arg(c.rows));
        list->Relatorio->setOutputFileName(path);
        // Emptied on purpose, so the check below shows that print() fills the label in again.
        list->Relatorio->companyLabel.clear();
        const int pages = list->Relatorio->print();
        EXPECT_EQ(list->Relatorio->companyLabel, list->sEmpresaContabil);
        EXPECT_EQ(list->Relatorio->periodLabel, list->sPeriodoContabil);
        EXPECT_GE(pages, c.minPages);
        EXPECT_LE(pages, c.maxPages);
        // Compares the page count reported by print() with the pages found in the file itself.
        EXPECT_EQ(pdfPages(path), pages);
    }
}

TEST_F(InconsistencyListTest, PrintCommandWritesTheReport)
{
    registerInconsistencies(120, QString(500, u'y'));
    auto list = openList();
    const QString path = folder.filePath(QStringLiteral("comando.pdf"));
    list->Relatorio->setOutputFileName(path);
    QStringList errors;
    // Collects errors as text in place of a window. The handler refers to a local list, so it must
    // be removed before the test ends.
    norva::setErrorHandler([&errors](const std::exception& e) { errors << norva::messageOf(e); });
    list->B_Imprime->click();
    // The folder does not exist, so the second click cannot start printing and has to end in the
    // error handler.
    list->Relatorio->setOutputFileName(folder.filePath(QStringLiteral("sem/pasta/nenhuma.pdf")));
    list->B_Imprime->click();
    norva::setErrorHandler(nullptr);
    EXPECT_GT(pdfPages(path), 1);
    // Exactly one message means that the first print raised no error and the second raised this
    // one.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Não foi possível iniciar a impressão do relatório.")});
}

} // namespace
