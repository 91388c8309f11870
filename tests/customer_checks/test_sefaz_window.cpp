/*
 * Drives the SEFAZ customer check window over a pending order list and looks at both the window
 * and what it leaves behind. pedidos() fills the console's Q_Pedidos, a modal runner is installed
 * to act as the user, and checkCustomersInWindow then hands the window to that runner. The runner
 * shows the window, keeps events running until checkFinished(), reads the widgets and closes it.
 * Afterwards the tests read the service's request count and the selection flags in the same list.
 * The runner is set through a static call, so it must be in place before the check and cleared
 * after each test.
 */
#include "SefazTestSupport.h"
#include "ui/WindowCustomerCheck.h"
#include "ui/U_ConsultaClienteSefazMultiSelecao.h"
#include "ui/DatasetGrid.h"
#include "core/Progress.h"
#include "core/ScriptedDialogs.h"
#include "ui/RoutingConsole.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

class SefazWindowTest : public sefaztest::SefazDatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the console is constructed from session().
        SefazDatabaseTest::SetUp();
        m_console = std::make_unique<RoutingConsole>(session(), m_progress);
    }

    void TearDown() override
    {
        // The runners capture locals of the test body by reference, and those are gone once the
        // body returns. An empty runner is put back so that no later test can call a stale one.
        TF_ConsultaClienteSefazMultiSelecao::setModalRunner({});
        // The console was built on the session, so it goes before the base class tears its own
        // part down.
        m_console.reset();
        SefazDatabaseTest::TearDown();
    }

    // Pending list of these orders, all selected, with the check asked by the given flag.
    void pedidos(const QString& orders, int consulta)
    {
        db::Query& list = m_console->Q_Pedidos();
        // The customer is the delivery customer when the order has one, otherwise the ordering
        // customer. The orders are pasted into the IN list as text, so they must be a
        // comma-separated list of numbers. The final ORDER BY is what lets the tests address
        // orders by row index.
        list.setSql(QStringLiteral(
            "SELECT 1 selecionado, p.sequencial_pedido, c.codigo_cliente, c.cgc, c.uf, c.tipo_pessoa, c.razao_social,"
            "       r.nome_fantazia representante, %1 consulta_sefaz"
            "  FROM norva_ven.pedido p"
            "  JOIN norva_fin.cliente c ON c.codigo_cliente = coalesce(p.codigo_cliente_remessa, p.codigo_cliente)"
            "  LEFT JOIN norva_fin.representante r ON r.codigo_representante = p.codigo_representante"
            " WHERE p.sequencial_pedido IN (%2)"
            " ORDER BY p.sequencial_pedido").arg(consulta).arg(orders));
        list.open();
    }

    platform::ScriptedDialogs m_dialogs;
    platform::Progress m_progress;
    // Declared after m_progress, which it is constructed with, so it is also destroyed first if
    // TearDown has not already reset it.
    std::unique_ptr<RoutingConsole> m_console;
};

TEST_F(SefazWindowTest, NothingOpensWhenNoSelectedOrderNeedsTheCheck)
{
    // Both orders are selected but carry consulta_sefaz 0, so selection alone must not open the
    // window, reach the service or write an occurrence.
    pedidos(QStringLiteral("10005, 10215"), 0);
    int shown = 0;
    TF_ConsultaClienteSefazMultiSelecao::setModalRunner([&](TF_ConsultaClienteSefazMultiSelecao&) { ++shown; });
    checkCustomersInWindow(session(), m_company, m_console->Q_Pedidos());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(m_service.requestCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM norva_fin.ocorrencia_cliente")), 0);
}

TEST_F(SefazWindowTest, WindowQueriesWithTheParametersOfTheCompanyItIsGiven)
{
    // The session stays on a company without document-manager parameters, as the host may leave it.
    exec(QStringLiteral("SELECT pkg_norva.set_empresa(999)"));
    pedidos(QStringLiteral("10215"), 1);
    QString situation;
    TF_ConsultaClienteSefazMultiSelecao::setModalRunner([&](TF_ConsultaClienteSefazMultiSelecao& window) {
        window.show();
        QElapsedTimer waited;
        waited.start();
        // No modal loop runs here, so events have to be processed by hand. The 60000 ms limit
        // turns a check that never ends into a failed assertion instead of a hang.
        while (!window.checkFinished() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // A failed ASSERT leaves only this lambda, not the test. The situation then stays empty
        // and the comparison after the call fails as well.
        ASSERT_TRUE(window.checkFinished());
        ASSERT_EQ(window.cxGridConsulta->view().model()->rowCount(), 1);
        situation = window.cxGridConsulta->view().model()->index(0, 2).data().toString();
        window.close();
    });
    checkCustomersInWindow(session(), m_company, m_console->Q_Pedidos());
    EXPECT_EQ(situation, QStringLiteral("HABILITADO"));
    EXPECT_EQ(m_service.requestCount(), 1);
}

TEST_F(SefazWindowTest, WindowRunsTheCheckAsItOpensAndColoursItsLines)
{
    // 10005 inactive (red), 10025 no decision possible (black), 10215 active (green), 90006 natural person.
    m_service.setRawAnswer("51.678.901/0001-49",
                           "<retConsCad><infCons><cStat>112</cStat><xMotivo>x</xMotivo></infCons></retConsCad>");
    // pedidos() sorts by order number, so row 0 is 10005, row 1 is 10025, row 2 is 10215 and row 3
    // is 90006. The expected lists below follow that order.
    pedidos(QStringLiteral("10005, 10025, 10215, 90006"), 1);
    int shown = 0;
    TF_ConsultaClienteSefazMultiSelecao::setModalRunner([&](TF_ConsultaClienteSefazMultiSelecao& window) {
        ++shown;
        window.show();
        QElapsedTimer waited;
        waited.start();
        while (!window.checkFinished() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(window.checkFinished());

        EXPECT_EQ(window.windowTitle(), QStringLiteral("Consulta Cliente Sefaz"));
        EXPECT_EQ(window.minimumSize(), window.maximumSize());
        // One step for each order: four orders give a maximum of 4 and end at 4, with the label
        // still naming the last one.
        EXPECT_EQ(window.barraProgressoConsulta->maximum(), 4);
        EXPECT_EQ(window.barraProgressoConsulta->value(), 4);
        EXPECT_EQ(window.lblConsultandoPedido->text(), QStringLiteral("Consultando o Pedido... 90006"));
        // Stays false although row 0 reads BLOQUEADO, so one blocked line among others does not
        // set it.
        EXPECT_FALSE(window.bloqueado());

        platform::DatasetGrid& grid = *window.cxGridConsulta;
        QTableView& view = grid.view();
        const QStringList captions = {QStringLiteral("Pedido"), QStringLiteral("Cliente"), QStringLiteral("Situação Sefaz"),
                                      QStringLiteral("Bloqueado")};
        for (int column = 0; column < captions.size(); ++column) {
            EXPECT_EQ(view.model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
            EXPECT_FALSE(view.horizontalHeader()->isSectionHidden(column));
        }
        // The model has a fifth column that the user does not see, which is why the captions stop
        // at index 3.
        EXPECT_TRUE(view.horizontalHeader()->isSectionHidden(4));
        EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);

        ASSERT_EQ(view.model()->rowCount(), 4);
        const QStringList situations = {QStringLiteral("BLOQUEADO"), QStringLiteral("NAO CONSULTADO"),
                                        QStringLiteral("HABILITADO"), QStringLiteral("HABILITADO")};
        const QList<QColor> colours = {QColor(255, 0, 0), QColor(0, 0, 0), QColor(0, 128, 0), QColor(0, 128, 0)};
        // A selected row reports the highlight colour instead of its own, so any selection must be
        // dropped before the colours are compared.
        view.clearSelection();
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(view.model()->index(row, 2).data().toString(), situations[row]);
            EXPECT_EQ(grid.cellTextColour(row, 2), colours[row]) << row;
        }
        // The customer beside its code, not the order's representative.
        EXPECT_EQ(view.model()->index(0, 1).data().toString(), QStringLiteral("     116-LANCHONETE DO ZÉ LTDA ME"));

        // Lines arriving one by one leave the grid filling the window's width.
        EXPECT_GE(view.horizontalHeader()->length(), view.viewport()->width());

        // Saving an image does not create folders, so the path is made first; mkpath also succeeds
        // when it already exists.
        QDir().mkpath(QStringLiteral(NORVA_BINARY_DIR "/screenshots"));
        EXPECT_TRUE(window.grab().save(QStringLiteral(NORVA_BINARY_DIR "/screenshots/sefaz-check.png")));

        // A selected line keeps the grid's selection colours.
        view.selectRow(0);
        EXPECT_EQ(grid.cellTextColour(0, 2), view.palette().color(QPalette::Active, QPalette::HighlightedText));
        window.close();
    });
    checkCustomersInWindow(session(), m_company, m_console->Q_Pedidos());
    // Without this count, a runner that was never called would skip every expectation inside it
    // and the test would still pass.
    EXPECT_EQ(shown, 1);

    db::Query& list = m_console->Q_Pedidos();
    EXPECT_FALSE(list.controlsDisabled());
    // Only the blocked order, 10005 in row 0, loses its selection. The undecided 10025 in row 1
    // stays selected like the approved ones.
    EXPECT_EQ(list.value(0, QStringLiteral("SELECIONADO")).toInt(), 0);
    for (int row = 1; row < list.rowCount(); ++row)
        EXPECT_EQ(list.value(row, QStringLiteral("SELECIONADO")).toInt(), 1) << row;
}

// The result is optional: an unrecognised name such as "Blue" falls back to black, while a null
// name gives no colour at all. "Green" is the darker 0,128,0, not Qt::green, which is 0,255,0.
TEST(SefazWindowColours, RowColourFollowsItsCorField)
{
    EXPECT_EQ(TF_ConsultaClienteSefazMultiSelecao::corDaLinha(QStringLiteral("Green")), QColor(0, 128, 0));
    EXPECT_EQ(TF_ConsultaClienteSefazMultiSelecao::corDaLinha(QStringLiteral("Red")), QColor(255, 0, 0));
    EXPECT_EQ(TF_ConsultaClienteSefazMultiSelecao::corDaLinha(QStringLiteral("clBlack")), QColor(Qt::black));
    EXPECT_EQ(TF_ConsultaClienteSefazMultiSelecao::corDaLinha(QStringLiteral("Blue")), QColor(Qt::black));
    EXPECT_FALSE(TF_ConsultaClienteSefazMultiSelecao::corDaLinha(QString()).has_value());
}

} // namespace
