// Issue 19: the pre-dispatch check ("Verificar", norva-routing check) on demo orders with planted faults.
#include "core/ScriptedDialogs.h"
#include "db/Query.h"
#include "db/U_Datamodule_Library.h"
#include "ui/U_IntegracaoPedidosRoteirizacao.h"
#include "ui/U_VerificacaoPedidos.h"
#include "planners/PreDispatchCheck.h"
#include "support/ProgramRun.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDate>
#include <QTableWidget>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Runs the check both as a program and through the window, on orders of the fixture's database. A
// test first spoils the data of known orders with plantFaults() or its own updates, then looks for
// the finding that each fault must cause.
class PreDispatchCheckTest : public testsupport::DatabaseTest {
protected:
    // The range of a year either side of today is wide on purpose, so that the extra arguments
    // decide which orders are checked. Without any, the command lacks its choice of orders, which
    // the usage test relies on.
    testsupport::ProgramRun check(const QStringList& arguments)
    {
        const QDate today = QDate::currentDate();
        return testsupport::runRouting(m_database->conninfo(),
                                       QStringList{QStringLiteral("check"), QStringLiteral("--company"), QStringLiteral("3"),
                                                   QStringLiteral("--from"), today.addYears(-1).toString(QStringLiteral("dd/MM/yyyy")),
                                                   QStringLiteral("--to"), today.addYears(1).toString(QStringLiteral("dd/MM/yyyy"))}
                                           + arguments);
    }

    // Reduces the contents of the base tables in the norva schemas to one hash, so that two calls
    // tell whether anything was written in between.
    QString fingerprint()
    {
        // format() builds one SELECT per table and query_to_xml() runs it, which lets a single
        // statement read tables it does not name. Rows are sorted by their text and tables by
        // name, because otherwise the same data in another physical order would give another hash.
        // The true argument keeps null columns in the XML. Sequences are not tables, so a number
        // drawn from one does not show here.
        return scalarText(QStringLiteral(
            "SELECT md5(string_agg(query_to_xml(format('SELECT t.* FROM %I.%I t ORDER BY t::text', table_schema, table_name),"
            " true, false, '')::text, '|' ORDER BY table_schema, table_name))"
            "  FROM information_schema.tables"
            " WHERE table_schema LIKE 'norva%' AND table_type = 'BASE TABLE'"));
    }

    // The faults are set on customers and products, which other orders may share, so a test that
    // uses them should name its orders. Each min() picks a single item or product of order 90016.
    // The insert turns into an update when 90014 already has an integration row, so the order ends
    // up as sent in both cases.
    void plantFaults()
    {
        exec(QStringLiteral(
            // 90011: its customer 105 has no coordinates.
            "UPDATE norva_fin.cliente SET latitude = NULL WHERE codigo_cliente = 105;"
            // 90010 and 90016: customer 101 has no postal code.
            "UPDATE norva_fin.cliente SET cep = NULL WHERE codigo_cliente = 101;"
            // 90012: customer 106 blocked, and its items weigh and count nothing.
            "UPDATE norva_fin.cliente SET situacao = 'B' WHERE codigo_cliente = 106;"
            "UPDATE norva_ven.item_pedido SET quantidade = 0, quantidade_peso = 0, quantidade_expedido = 0 WHERE sequencial_pedido = 90012;"
            // 90016: a product without box quantity and a value too wide for the 9 positions of VALOR_TOTAL.
            "UPDATE norva_ven.produto SET quantidade_caixa = NULL WHERE sequencial_produto ="
            " (SELECT min(sequencial_produto) FROM norva_ven.item_pedido WHERE sequencial_pedido = 90016);"
            "UPDATE norva_ven.item_pedido SET valor_unitario = 99999999999 WHERE sequencial_item_pedido ="
            " (SELECT min(sequencial_item_pedido) FROM norva_ven.item_pedido WHERE sequencial_pedido = 90016);"
            // 90014: already sent.
            "INSERT INTO norva_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido, situacao_pedido,"
            " situacao_integracao, nome_arquivo) VALUES (9914, 90014, 'F', 'E', 'REMESSA_PEDIDO_X.TXT')"
            " ON CONFLICT (sequencial_pedido) DO UPDATE SET situacao_integracao = 'E', nome_arquivo = 'REMESSA_PEDIDO_X.TXT';"));
    }

    // Looks for a line of exactly three columns: order, field and message. Order and field must
    // match in full, the message only has to contain the fragment. The default fragment is empty,
    // and since a string contains the empty one, any message will then do.
    static bool has(const QStringList& lines, const QString& pedido, const QString& campo, const QString& fragment = {})
    {
        for (const QString& line : lines) {
            const QStringList parts = line.split(u'\t');
            if (parts.size() == 3 && parts[0] == pedido && parts[1] == campo && parts[2].contains(fragment))
                return true;
        }
        return false;
    }
};

TEST_F(PreDispatchCheckTest, ListsEveryPlantedFaultOneLinePerFindingAndWritesNothing)
{
    plantFaults();
    // Taken after the faults are planted, because planting writes to the tables itself.
    const QString before = fingerprint();
    const testsupport::ProgramRun result =
        check({QStringLiteral("--orders"), QStringLiteral("90010,90011,90012,90014,90016")});
    // Status 1 means that the check ran and found something; wrong usage gives 2.
    EXPECT_EQ(result.status, 1) << result.output.toStdString();
    EXPECT_EQ(fingerprint(), before);
    const QStringList& lines = result.lines;
    for (const QString& line : lines)
        EXPECT_EQ(line.split(u'\t').size(), 3) << line.toStdString();

    EXPECT_TRUE(has(lines, QStringLiteral("90011"), QStringLiteral("LATITUDE/LONGITUDE"), QStringLiteral("não tem coordenadas")))
        << result.output.toStdString();
    EXPECT_TRUE(has(lines, QStringLiteral("90010"), QStringLiteral("CEP"), QStringLiteral("não tem CEP")));
    EXPECT_TRUE(has(lines, QStringLiteral("90016"), QStringLiteral("CEP"), QStringLiteral("não tem CEP")));
    EXPECT_TRUE(has(lines, QStringLiteral("90012"), QStringLiteral("SITUACAO"), QStringLiteral("não está ativo")));
    EXPECT_TRUE(has(lines, QStringLiteral("90012"), QStringLiteral("TOTAL_PESO")));
    EXPECT_TRUE(has(lines, QStringLiteral("90012"), QStringLiteral("TOTAL_QTDE")));
    EXPECT_TRUE(has(lines, QStringLiteral("90016"), QStringLiteral("QUANTIDADE_CAIXA"), QStringLiteral("não tem quantidade por caixa")));
    EXPECT_TRUE(has(lines, QStringLiteral("90016"), QStringLiteral("VALOR_TOTAL"), QStringLiteral("não cabe nas 9 posições")));
    EXPECT_TRUE(has(lines, QStringLiteral("90014"), QStringLiteral("PEDIDO_INTEGRACAO"), QStringLiteral("REMESSA_PEDIDO_X.TXT")));
    EXPECT_TRUE(has(lines, QStringLiteral("90014"), QStringLiteral("Pendentes")));
    // Findings come grouped by order, in the order named.
    QStringList order;
    // Notes the order number each time it changes from one line to the next. Were the findings of
    // an order split up, as in 90010, 90011, 90010, its number would be noted twice and
    // removeDuplicates() would return 1 instead of 0.
    for (const QString& line : lines)
        if (order.isEmpty() || order.last() != line.section(u'\t', 0, 0))
            order << line.section(u'\t', 0, 0);
    EXPECT_EQ(order.removeDuplicates(), 0);
}

TEST_F(PreDispatchCheckTest, SefazBlockedAndForeignDeliveryAndMissingOrders)
{
    // Calls the check directly, without the program around it. The number 99999999 stands for an
    // order that is not in the database: it must come back as a finding of its own and not be
    // passed over.
    const QList<CheckFinding> findings = checkOrders(session(), 3, RoutingLayout::PathFind, {90002, 90009, 99999999});
    const auto found = [&](qint64 pedido, const QString& campo) {
        for (const CheckFinding& f : findings)
            if (f.pedido == pedido && f.campo == campo)
                return true;
        return false;
    };
    EXPECT_TRUE(found(90002, QStringLiteral("SITUACAO_SINTEGRA")));
    EXPECT_TRUE(found(90009, QStringLiteral("UF")));                 // the place in Uruguay
    EXPECT_TRUE(found(90009, QStringLiteral("LATITUDE/LONGITUDE"))); // and without coordinates
    EXPECT_TRUE(found(99999999, QStringLiteral("SEQUENCIAL_PEDIDO")));
    // A tab inside a message is written as a space, since a real one would add a fourth column and
    // break readers that split the line at tabs.
    EXPECT_EQ(findingLine(CheckFinding{1, QStringLiteral("CEP"), QStringLiteral("a\tb")}), QStringLiteral("1\tCEP\ta b"));
    // Nothing of the check stays in the key lists.
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva.clausula_in")), 0);
}

TEST_F(PreDispatchCheckTest, CleanOrderAndUsage)
{
    // Neither --orders nor --all is given, so the program must refuse with 2 and not report a
    // check without findings.
    const testsupport::ProgramRun usage = check({});
    EXPECT_EQ(usage.status, 2);
    const testsupport::ProgramRun all = check({QStringLiteral("--all")});
    // Whether the fixture's orders have problems is left open, so both results of a finished check
    // are accepted. What must hold is the shape of the output: a heading or summary line without
    // two tabs would fail the loop below.
    EXPECT_TRUE(all.status == 0 || all.status == 1) << all.output.toStdString();
    for (const QString& line : all.lines)
        EXPECT_EQ(line.split(u'\t').size(), 3) << line.toStdString();
}

TEST_F(PreDispatchCheckTest, VerificarOnThePendingListShowsTheFindingsOfTheTickedOrders)
{
    // Message boxes go to this object, which records their text, so the test does not wait for a
    // user. The company is set before the window is built, and the search click fills the pending
    // list that the test works on.
    platform::ScriptedDialogs dialogs;
    dataModule().SetEmpresa(3);
    auto window = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(session(), &dialogs);
    window->show();
    QApplication::processEvents();
    window->B_Localizar->click();
    db::Query& pending = window->Q_Pedidos();
    ASSERT_GT(pending.rowCount(), 0);
    const int row = 0;
    // The order is whichever comes first in the list, so its number is read here and put into the
    // update. The list is already loaded at that point, which means the check must look at the
    // database to see the lost coordinates.
    const QString pedido = QString::number(pending.value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt());
    // The order's customer, or its delivery place, loses its coordinates.
    exec(QStringLiteral("UPDATE norva_fin.cliente SET latitude = NULL WHERE codigo_cliente ="
                        " (SELECT COALESCE(codigo_cliente_remessa, codigo_cliente) FROM norva_ven.pedido WHERE sequencial_pedido = %1);"
                        "UPDATE norva_fin.local_entrega SET latitude = NULL WHERE sequencial_local_entrega ="
                        " (SELECT sequencial_local_entrega FROM norva_ven.pedido WHERE sequencial_pedido = %1);")
             .arg(pedido));
    QToolButton* verificar = window->findChild<QToolButton*>(QStringLiteral("btnVerificarPendentes"));
    ASSERT_NE(verificar, nullptr);
    EXPECT_EQ(verificar->text(), QStringLiteral("Verificar"));

    // Nothing ticked: the user is told to tick.
    verificar->click();
    EXPECT_EQ(dialogs.last(), QStringLiteral("Selecione ao menos um pedido para verificar."));

    pending.setValue(row, QStringLiteral("SELECIONADO"), 1);
    QStringList shownRows;
    // The hook is handed the findings window, so the test can read its table in code. The rows are
    // copied out because they are compared after the click has returned. A failed ASSERT leaves
    // only the lambda; the checks after the click still run.
    window->setShowCheck([&](QDialog& shown) {
        auto* check = qobject_cast<TF_VerificacaoPedidos*>(&shown);
        ASSERT_NE(check, nullptr);
        for (int r = 0; r < check->tblVerificacao->rowCount(); ++r)
            shownRows << check->tblVerificacao->item(r, 0)->text() + u'\t' + check->tblVerificacao->item(r, 1)->text();
    });
    verificar->click();
    // The window shows the field as Coordenadas, where the command line prints LATITUDE/LONGITUDE.
    EXPECT_TRUE(shownRows.contains(pedido + QStringLiteral("\tCoordenadas"))) << shownRows.join(u'\n').toStdString();
    // Just one row was ticked, so a finding for another order would mean that the check ignored
    // the ticks.
    for (const QString& shown : shownRows)
        EXPECT_TRUE(shown.startsWith(pedido + u'\t')) << shown.toStdString();
    // The window was built with the address of dialogs, so it has to be destroyed before that
    // object is.
    window.reset();
}

// The findings name fields as the grid's captions do, and "Desmarcar pedidos com problemas" unticks the
// orders that have findings, leaving the others ticked.
TEST_F(PreDispatchCheckTest, VerificarNamesFieldsByCaptionAndUnticksTheOrdersWithProblems)
{
    platform::ScriptedDialogs dialogs;
    dataModule().SetEmpresa(3);
    auto window = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(session(), &dialogs);
    window->show();
    QApplication::processEvents();
    window->B_Localizar->click();
    db::Query& pending = window->Q_Pedidos();
    ASSERT_GT(pending.rowCount(), 0);
    // Ticking the whole list gives the button something to leave alone as well as something to
    // untick.
    for (int row = 0; row < pending.rowCount(); ++row)
        pending.setValue(row, QStringLiteral("SELECIONADO"), 1);
    // Puts the first order on an existing manifest after the list was loaded, so at least one
    // order is sure to have a finding. It needs a row in romaneio: with none, min() gives null and
    // the order would stay free.
    const qint64 onManifest = pending.value(0, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt();
    exec(QStringLiteral("UPDATE norva_ven.pedido SET sequencial_romaneio = (SELECT min(sequencial_romaneio) FROM "
                        "norva_ven.romaneio) WHERE sequencial_pedido = %1").arg(onManifest));

    QStringList fields;
    QList<qint64> problems;
    // The button is pressed inside the hook, while the findings window exists. The orders with
    // findings are stored before the press, as the expectation for the list is built from them.
    window->setShowCheck([&](QDialog& shown) {
        auto* check = qobject_cast<TF_VerificacaoPedidos*>(&shown);
        ASSERT_NE(check, nullptr);
        for (int r = 0; r < check->tblVerificacao->rowCount(); ++r)
            fields << check->tblVerificacao->item(r, 1)->text();
        problems = check->ordersWithFindings();
        EXPECT_EQ(check->btnDesmarcarProblemas->text(), QStringLiteral("&Desmarcar pedidos com problemas"));
        check->btnDesmarcarProblemas->click();
    });
    window->findChild<QToolButton*>(QStringLiteral("btnVerificarPendentes"))->click();
    EXPECT_TRUE(fields.contains(QStringLiteral("Romaneio"))) << fields.join(u'\n').toStdString();
    // Database column names contain underscores and captions do not, so an underscore here means
    // that a field was shown under its raw name.
    for (const QString& field : fields)
        EXPECT_FALSE(field.contains(u'_')) << field.toStdString();
    ASSERT_TRUE(problems.contains(onManifest));
    // Compares the list row by row with the stored orders: those with findings must have gone from
    // 1 to 0, and the others must still be at 1. An order that kept its tick or lost it wrongly is
    // named in the failure.
    for (int row = 0; row < pending.rowCount(); ++row) {
        const qint64 order = pending.value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt();
        EXPECT_EQ(pending.value(row, QStringLiteral("SELECIONADO")).toInt(), problems.contains(order) ? 0 : 1) << order;
    }
    window.reset();
}

TEST_F(PreDispatchCheckTest, RedRowsHaveALegendAndVerificarItsOwnPicture)
{
    platform::ScriptedDialogs dialogs;
    dataModule().SetEmpresa(3);
    auto window = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(session(), &dialogs);
    window->show();
    QApplication::processEvents();
    // The two lists explain red differently: among the sent orders it also marks the refused ones,
    // so the legends cannot share one text.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblLegendaPendentes"))->text(),
              QStringLiteral("Em vermelho: pedido cancelado."));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblLegendaEnviados"))->text(),
              QStringLiteral("Em vermelho: pedido cancelado ou reprovado."));
    // QIcon has no comparison of its own, so the icons are drawn at 20 by 20 and compared as
    // images. The check for null comes first, because a missing picture would also differ from the
    // search button's and pass.
    const auto picture = [](const QIcon& icon) { return icon.pixmap(20, 20).toImage(); };
    const QIcon verificar = window->findChild<QToolButton*>(QStringLiteral("btnVerificarPendentes"))->icon();
    EXPECT_FALSE(picture(verificar).isNull());
    EXPECT_NE(picture(verificar), picture(window->B_Localizar->icon()));
    window.reset();
}

} // namespace
