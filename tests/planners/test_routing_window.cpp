/*
 * Drives the order routing window the way a user does, with clicks, keys, tab changes and typed
 * dates, against a demo database and scripted dialogs. The company decides the layout, and the
 * layout decides the caption, commands and tabs, so a test starts with show(company) and then
 * usually presses B_Localizar to open the list of the current page. Ticks live in the SELECIONADO
 * column of the datasets, while the grids show filtered and sorted views of them, which is why
 * rows are translated between view and dataset throughout. What commands write is checked in
 * temporary folders, in the database and in the recorded boxes. Errors raised by commands are
 * gathered and fail the test when it is taken down.
 */
#include "db/Query.h"
#include "ui/CommandRunner.h"
#include "db/SharedRoutines.h"
#include "db/U_Datamodule_Library.h"
#include "ui/DatasetGrid.h"
#include "ui/GridFilterProxy.h"
#include "ui/InitialLoadConsole.h"
#include "core/ScriptedDialogs.h"
#include "ui/CommandBars.h"
#include "ui/RouteReturns.h"
#include "customer_checks/U_SEFAZ.h"
#include "ui/U_ConsultaClienteSefazMultiSelecao.h"
#include "ui/U_RoteirizadosDetalhes.h"
#include "ui/U_VisualizarArquivoRetorno.h"
#include "ui/U_IntegracaoPedidosRoteirizacao.h"
#include "ui/U_IntegracaoPedidosRoteirizacao_Progress.h"
#include "support/RecordingLogView.h"
#include "support/TestDatabase.h"
#include "support/PdfText.h"
#include "support/XlsReadBack.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Page = RoutingConsole::Page;

// Turns the layout of the console into the plain number used in the tables below.
int routingLayout(TF_IntegracaoPedidosRoteirizacao& window) { return int(window.console().layout()); }

// Holds one window at a time together with the scripted dialogs it is given. Tests reach its
// widgets directly or, where they are known by object name, through child().
class RoutingWindowTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // An exception in a command run by a click does not reach the test body, so the messages
        // are collected here and TearDown demands that there are none.
        norva::setErrorHandler([this](const std::exception& error) { m_errors << norva::messageOf(error); });
        // The test run keeps settings in its own temporary folder; each test starts from none.
        rememberedSettings().clear();
    }

    // The window goes first, because it writes its settings as it is destroyed; clearing them
    // earlier would leave them for the next test. The error handler is taken off afterwards, as it
    // refers to this fixture.
    void TearDown() override
    {
        m_window.reset();
        rememberedSettings().clear();
        norva::setErrorHandler({});
        EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
        DatabaseTest::TearDown();
    }

    // The window as the host shows it for a session whose current company is the one given.
    TF_IntegracaoPedidosRoteirizacao& show(double company)
    {
        // The session's company is set before the window is built, since that is the company the
        // window starts with.
        dataModule().SetEmpresa(company);
        // The new window is built before the assignment destroys the one shown earlier. References
        // from an earlier show() are dead from here on, so a test that calls it twice must use the
        // new reference.
        m_window = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(session(), &m_dialogs);
        m_window->show();
        // Lets the pending show and layout events run, so that visibility and sizes are settled
        // before a test reads them.
        QApplication::processEvents();
        return *m_window;
    }

    // Finds a widget by type and object name. It throws when there is none, which fails the test
    // with the name and keeps the returned reference from being bound to null.
    template <typename T>
    T& child(const QString& name)
    {
        T* found = m_window->findChild<T*>(name);
        if (!found)
            throw std::runtime_error("no child " + name.toStdString());
        return *found;
    }

    // Asks the tab bar, not the page: a page that is not the current one counts as invisible to Qt
    // even when its tab can be clicked.
    bool tabShown(QTabWidget* tabs, QWidget* page) { return tabs->isTabVisible(tabs->indexOf(page)); }

    // Picks a company as a user would. Qt emits activated just for a user's choice and not for
    // setCurrentIndex, so the signal is emitted by hand; without it the window would not follow
    // the change.
    void chooseCompany(double company)
    {
        QComboBox* combo = m_window->cmbEmpresa;
        const int index = combo->findData(company);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Stores a picture of the window in the build folder, to be looked at by a person. The test
    // checks that it could be saved, not what it shows.
    static void saveScreenshot(QWidget& window, const QString& name)
    {
        const QString folder = QStringLiteral(NORVA_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(window.grab().save(folder + u'/' + name));
    }

    // Opens the same settings the window keeps, so format, scope and both names have to match
    // those it uses. A QSettings can be neither copied nor moved, so the braced return builds it
    // directly in the caller's place.
    static QSettings rememberedSettings()
    {
        return {QSettings::IniFormat, QSettings::UserScope, QStringLiteral("norva"), QStringLiteral("norva-routing")};
    }

    // The window is given a pointer to these dialogs, so they are declared first and outlive it.
    platform::ScriptedDialogs m_dialogs;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> m_window;
    // Messages of the errors raised while the test ran; TearDown prints them joined when the list
    // is not empty.
    QStringList m_errors;
};

// What the window must show for one layout. The three flags about tabs of the initial load are
// also read by the test that changes the company, which looks the row up by company.
struct LayoutCase {
    int layout;
    double company;
    const char* caption;
    const char* gerar;
    bool processarRetorno;
    bool roteirizados;
    bool cargaInicial;
    bool produtos; // tabs of "Carga Inicial" once that page is shown
    bool veiculos;
    bool clientes;
};

// One row for each layout from 0 to 5. Company and layout have the same number except for layout
// 0, which stands for company 6, a company without a parameters row.
const LayoutCase kLayouts[] = {
    {0, 6, "Integração Roteirização", "&Gerar", false, false, false, true, true, true},
    {1, 1, "Integração Pedidos Roteirizador", "&Gerar", false, false, false, true, true, true},
    {2, 2, "Integração Pedidos - Visilog", "&Gerar", true, true, false, true, true, true},
    {3, 3, "Integração Pedidos Pathfind", "&Gerar", true, true, true, true, true, true},
    {4, 4, "Integração Pedidos Ravex 2.0", "Enviar", true, true, true, false, true, false},
    {5, 5, "Integração Pedidos Roadnet", "&Gerar", true, false, true, true, false, true},
};

// Opens a fresh window for each row of kLayouts and compares captions, commands, tabs and the
// default period with it.
TEST_F(RoutingWindowTest, EachLayoutShowsItsCaptionAndCommands)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.caption);
        TF_IntegracaoPedidosRoteirizacao& window = show(c.company);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(routingLayout(window), c.layout);
        EXPECT_EQ(window.B_Gerar->text(), QString::fromUtf8(c.gerar));
        EXPECT_EQ(window.B_Localizar->text(), "&Localizar");
        EXPECT_EQ(window.B_Localizar->toolTip(), "Localizar Pedidos");
        EXPECT_EQ(window.B_Gerar->toolTip(), "Gerar Arquivo Exportação");
        EXPECT_EQ(window.B_ProcessarRetorno->text(), "&Processar Retorno");
        EXPECT_EQ(window.B_ProcessarRetorno->toolTip(), "Processar Arquivo de Retorno");
        EXPECT_EQ(window.B_ProcessarRetorno->isVisible(), c.processarRetorno);
        // Which tabs exist depends on the layout alone, so they are checked before any list is
        // opened.
        EXPECT_EQ(tabShown(window.pcPedidos, window.tsRoteirizados), c.roteirizados);
        EXPECT_EQ(tabShown(window.PageControl, window.tsCargaInicial), c.cargaInicial);
        EXPECT_EQ(window.cmbEmpresa->currentData().toDouble(), c.company);
        EXPECT_EQ(window.pcPedidos->currentWidget(), window.tsPendentes);
        EXPECT_FALSE(window.pnlProgressBar->isVisible());

        const QDate today = QDate::currentDate();
        // Default dates: orders from 30 days ago until today, billing from 360 days ago. Several
        // tests further down widen the order period because older returns fall outside these 30
        // days.
        EXPECT_EQ(window.edtDataInicial->date(), today.addDays(-30));
        EXPECT_EQ(window.edtDataFinal->date(), today);
        EXPECT_EQ(window.edtDataFaturamentoInicial->date(), today.addDays(-360));
        EXPECT_EQ(window.edtDataInicial->text(), today.addDays(-30).toString("dd/MM/yyyy"));

        // The search must work in each layout, also for company 6, where the list opens with no
        // rows.
        window.B_Localizar->click();
        QApplication::processEvents();
        EXPECT_TRUE(window.Q_Pedidos().isOpen());
        saveScreenshot(window, QStringLiteral("routing-layout-%1.png").arg(c.layout));

        // The tabs inside the initial load page are read once that page is shown, so layouts
        // without the page are left out here.
        if (c.cargaInicial) {
            window.PageControl->setCurrentWidget(window.tsCargaInicial);
            QApplication::processEvents();
            EXPECT_EQ(window.console().activePage(), Page::CargaInicial);
            EXPECT_EQ(tabShown(window.pcCargaInicial, window.tsProdutos), c.produtos);
            EXPECT_EQ(tabShown(window.pcCargaInicial, window.tsVeiculos), c.veiculos);
            EXPECT_EQ(tabShown(window.pcCargaInicial, window.tsClientes), c.clientes);
            // Going back to the orders must make the pending list the active page again, since
            // B_Localizar and the commands act on the active page.
            window.PageControl->setCurrentWidget(window.tsPedidos);
            EXPECT_EQ(window.console().activePage(), Page::Pendentes);
        }
    }
}

// Unlike the test above, this keeps one window and changes its company, so anything left from the
// layout before would show up.
TEST_F(RoutingWindowTest, ChangingCompanyFollowsItsLayout)
{
    struct Step {
        double company;
        const char* caption;
        const char* gerar;
        bool processarRetorno;
        bool roteirizados;
        bool cargaInicial;
    };
    // From Ravex 2.0 through every other layout and back, each choice of company is seen as if the
    // window had been shown for it.
    TF_IntegracaoPedidosRoteirizacao& window = show(4);
    // The steps alternate between layouts that differ in the button text and in their tabs.
    // "Enviar" has to come back for company 4 and turn into "&Gerar" again right after it.
    const Step steps[] = {
        {3, "Integração Pedidos Pathfind", "&Gerar", true, true, true},
        {5, "Integração Pedidos Roadnet", "&Gerar", true, false, true},
        {1, "Integração Pedidos Roteirizador", "&Gerar", false, false, false},
        {4, "Integração Pedidos Ravex 2.0", "Enviar", true, true, true},
        {2, "Integração Pedidos - Visilog", "&Gerar", true, true, false},
        {6, "Integração Roteirização", "&Gerar", false, false, false}, // no parameters row
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.caption);
        chooseCompany(step.company);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(step.caption));
        EXPECT_EQ(window.B_Gerar->text(), QString::fromUtf8(step.gerar));
        EXPECT_EQ(window.console().selectedCompany(), step.company);
        // The combo box and the company dataset are separate, so both are checked: the choice has
        // to move the dataset's current row as well.
        EXPECT_EQ(window.console().currentCompanyRowCode(), step.company);
        EXPECT_EQ(window.B_ProcessarRetorno->isVisible(), step.processarRetorno);
        EXPECT_EQ(tabShown(window.pcPedidos, window.tsRoteirizados), step.roteirizados);
        EXPECT_EQ(tabShown(window.PageControl, window.tsCargaInicial), step.cargaInicial);
        // Finds the kLayouts row of the chosen company for the flags the steps do not repeat. The
        // assertion after the loop stops the test if a step names a company missing from the
        // table.
        const LayoutCase* shown = nullptr;
        for (const LayoutCase& c : kLayouts)
            if (c.company == step.company)
                shown = &c;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(tabShown(window.pcCargaInicial, window.tsProdutos), shown->produtos);
        EXPECT_EQ(tabShown(window.pcCargaInicial, window.tsVeiculos), shown->veiculos);
        EXPECT_EQ(tabShown(window.pcCargaInicial, window.tsClientes), shown->clientes);
        // The vehicles command changes its text like B_Gerar does, and company 4 is the one case
        // where it sends instead of writing a file.
        EXPECT_EQ(window.btnGerarCargaVeiculos->text(), step.company == 4 ? "Enviar" : "Gerar Carga");
    }
}

// The lists of the company left behind are emptied: "&Gerar" then sends nothing of them, and the
// command does what the chosen company's layout does.
TEST_F(RoutingWindowTest, ChangingCompanyEmptiesTheListsAndGerarFollowsTheChosenCompany)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The update has no WHERE clause, so each company used in this test writes into the same
    // temporary folder, and an empty folder proves that none of them wrote a file.
    db::Query update(session(), QStringLiteral("UPDATE norva_ven.parametros SET caminho_gravacao_arquivo_exp = :pasta"));
    update.bind(QStringLiteral("pasta"), folder.path());
    update.execute();
    // Counts the integration records of an order: 0 means it was not sent, 1 means it was sent
    // once.
    const auto registered = [this](qint64 order) {
        return scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.pedido_integracao WHERE sequencial_pedido = %1").arg(order));
    };
    // Ticks an order by setting the column the check box is bound to, and makes it the current
    // row. It looks the order up by number, as its row can change with each search.
    const auto tick = [this](qint64 order) {
        db::Query& pending = m_window->Q_Pedidos();
        const int row = pending.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), db::Value(order));
        ASSERT_GE(row, 0);
        pending.setValue(row, QStringLiteral("SELECIONADO"), 1);
        pending.setCurrentRow(row);
    };

    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    // The return list is opened too, before the company changes, so that the check below covers a
    // list from another page and not just the pending orders.
    window.pcPedidos->setCurrentWidget(window.tsRoteirizados);
    window.B_Localizar->click();
    EXPECT_TRUE(window.qryRetorno().isOpen());
    window.pcPedidos->setCurrentWidget(window.tsPendentes);
    window.B_Localizar->click();
    // This tick belongs to company 3. If the change of company kept the list, the next press of
    // B_Gerar would send the order under company 1.
    tick(90016);
    chooseCompany(1);
    // A closed dataset, and not merely an empty one, is expected after the change: the lists have
    // to be searched again for the new company.
    for (db::Query* list : {&window.Q_Pedidos(), &window.Q_PedidosEnviados(), &window.Q_PedidosInconsistente(),
                            &window.qryRetorno()})
        EXPECT_FALSE(list->isOpen());
    EXPECT_EQ(window.grdPendentes->proxy().rowCount(), 0);
    window.B_Gerar->click();
    // Exactly one box, the question. The command then ends without writing files or registering
    // the order that had been ticked before the change.
    EXPECT_EQ(m_dialogs.shown().size(), 1u); // the confirmation, then nothing is selected
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(registered(90016), 0);

    // Chosen after a PathFind company, a Ravex 2.0 company hands its order to the monitoring window.
    chooseCompany(4);
    auto view = std::make_unique<testsupport::RecordingLogView>(session());
    testsupport::RecordingLogView& recorded = *view;
    // The recording view is put in place after company 4 is chosen and before B_Gerar is pressed,
    // so that the order sent next is the one it records.
    window.console().setMonitoringLog(std::move(view));
    window.B_Localizar->click();
    tick(90008);
    window.B_Gerar->click();
    EXPECT_EQ(recorded.companies, QList<qint64>{4});
    // The run itself went: one call per order, refused by the demo's unserved address.
    ASSERT_EQ(recorded.lines.size(), 1);
    EXPECT_EQ(recorded.lines.first().size(), 1);
    for (const QString& line : recorded.lines.first())
        EXPECT_TRUE(line.startsWith(testsupport::RavexUnreachable)) << line.toStdString();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    // The send was refused, so the order must not be registered as integrated and can still be
    // sent later.
    EXPECT_EQ(registered(90008), 0);

    // And the PathFind company chosen again writes its files.
    chooseCompany(3);
    window.B_Localizar->click();
    tick(90016);
    window.B_Gerar->click();
    // Still the one company from before: with PathFind chosen again, the monitoring must not be
    // called and the order has to go to files.
    EXPECT_EQ(recorded.companies.size(), 1);
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("REMESSA_PEDIDO*")}, QDir::Files).size(), 1);
    EXPECT_EQ(registered(90016), 1);
}

// Sent from the window, the closing message says how many orders went, where and in which files, and how
// many the registration check blocked on the way; the confirmation says how many will go.
TEST_F(RoutingWindowTest, DispatchNamesWhatWentWhereAndWhatTheCheckBlocked)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    db::Query update(session(), QStringLiteral("UPDATE norva_ven.parametros SET caminho_gravacao_arquivo_exp = :pasta"));
    update.bind(QStringLiteral("pasta"), folder.path());
    update.execute();
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.B_Localizar->click();
    db::Query& pending = window.Q_Pedidos();
    // Order 90016 is the one that goes through. Its row is not fixed, so it is searched for.
    const int sent = pending.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), db::Value(qint64(90016)));
    ASSERT_GE(sent, 0);
    // Any other row will do for the blocked order: row 1 if the sent order is in row 0, otherwise
    // row 0.
    const int blocked = sent == 0 ? 1 : 0;
    ASSERT_LT(blocked, pending.rowCount());
    pending.setValue(sent, QStringLiteral("SELECIONADO"), 1);
    pending.setValue(blocked, QStringLiteral("SELECIONADO"), 1);
    // Marks the order as one whose customer has to be checked, which brings up the check window
    // when B_Gerar is pressed.
    pending.setValue(blocked, QStringLiteral("CONSULTA_SEFAZ"), 1);
    // The check's verdict on the customer of the second order: blocked, so it leaves the selection.
    TF_ConsultaClienteSefazMultiSelecao::setModalRunner(
        [&](TF_ConsultaClienteSefazMultiSelecao&) { pending.setValue(blocked, QStringLiteral("SELECIONADO"), 0); });
    window.B_Gerar->click();
    // The runner is static and its lambda refers to variables of this test, so it is removed
    // before they go away and before another test opens the check.
    TF_ConsultaClienteSefazMultiSelecao::setModalRunner({});

    const QStringList questions = m_dialogs.texts(platform::ScriptedDialogs::Kind::Question);
    ASSERT_EQ(questions.size(), 1);
    // Two orders were ticked, but the question counts 1: the check runs first and the blocked
    // order has left the selection by then.
    EXPECT_EQ(questions.first(), QStringLiteral("Confirma a geração dos Arquivos de Roteirização de Remessa para os "
                                                "pedidos selecionados?\n\nPedidos a enviar: 1"));
    const QStringList files = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3);
    const QStringList messages = m_dialogs.texts(platform::ScriptedDialogs::Kind::Information);
    ASSERT_EQ(messages.size(), 1);
    // The message is read by line: 0 the headline, 2 the number sent, 3 the folder, 4 the heading
    // of the files, 5 to 7 the three files, and 8 the blocked orders. value() gives an empty
    // string past the end, so a shorter message fails the comparison without a crash.
    const QStringList lines = messages.first().split(u'\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("Arquivos gerados com sucesso!"));
    EXPECT_EQ(lines.value(2), QStringLiteral("Pedidos enviados: 1"));
    EXPECT_EQ(lines.value(3), QStringLiteral("Pasta: ") + QDir::toNativeSeparators(folder.path()));
    EXPECT_EQ(lines.value(4), QStringLiteral("Arquivos:"));
    QStringList named = lines.mid(5, 3);
    for (QString& name : named)
        name = name.trimmed();
    // The message may list the files in another order than the folder does, so the names are
    // sorted before they are compared.
    named.sort();
    EXPECT_EQ(named, files);
    EXPECT_EQ(lines.value(8), QStringLiteral("Pedidos movidos para \"Inconsistentes\" pela consulta à SEFAZ: 1"));
}

// The registration check of "Gerar" queries with the parameters of the company chosen in the window, not
// those of the company the host left the session on.
TEST_F(RoutingWindowTest, TheCheckOfGerarUsesTheChosenCompany)
{
    // The session is left on company 1 while the window changes to company 3, which makes the two
    // distinguishable in the check.
    TF_IntegracaoPedidosRoteirizacao& window = show(1);
    chooseCompany(3);
    window.B_Localizar->click();
    db::Query& pending = window.Q_Pedidos();
    ASSERT_GT(pending.rowCount(), 0);
    pending.setValue(0, QStringLiteral("SELECIONADO"), 1);
    pending.setValue(0, QStringLiteral("CONSULTA_SEFAZ"), 1);
    // Stays 0 if the check window is never opened, so the comparison with 3 also proves that the
    // check ran.
    qint64 checkedFor = 0;
    TF_ConsultaClienteSefazMultiSelecao::setModalRunner(
        [&](TF_ConsultaClienteSefazMultiSelecao& check) { checkedFor = check.sefaz().company(); });
    // The question is answered with no, as the check has already been made by then and no files
    // are needed here.
    m_dialogs.answer(false);
    window.B_Gerar->click();
    TF_ConsultaClienteSefazMultiSelecao::setModalRunner({});
    EXPECT_EQ(checkedFor, 3);
}

// Beside the footer's totals of what is shown, the totals of the ticked orders the view shows.
TEST_F(RoutingWindowTest, TickedOrdersHaveTheirOwnTotals)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.B_Localizar->click();
    db::Query& pending = window.Q_Pedidos();
    ASSERT_GE(pending.rowCount(), 3);
    platform::DatasetGrid& grid = *window.grdPendentes;
    // Builds the expected line for the given dataset rows, using the grid's own number formatting
    // so that the separators agree. An empty list of rows gives a count of 0 and zero sums.
    const auto expected = [&](const QList<int>& rows) {
        double peso = 0, volumes = 0, valor = 0;
        for (int row : rows) {
            peso += pending.value(row, "TOTAL_PESO").toDouble();
            volumes += pending.value(row, "TOTAL_QTDE").toDouble();
            valor += pending.value(row, "VALOR_TOTAL").toDouble();
        }
        return QStringLiteral("Marcados — Pedidos: %1 | Peso: %2 | Volumes: %3 | Valor: %4")
            .arg(rows.size())
            .arg(platform::DatasetModel::displayText(db::Value(peso), "##,##0.00"),
                 platform::DatasetModel::displayText(db::Value(volumes), "##,##0"),
                 platform::DatasetModel::displayText(db::Value(valor), "##,##0.00"));
    };
    EXPECT_EQ(grid.tickedTotalsText(), expected({}));
    // Rows 0 and 2 are ticked and row 1 is left out, so that a total over a range of rows would be
    // noticed.
    pending.setValue(0, "SELECIONADO", 1);
    pending.setValue(2, "SELECIONADO", 1);
    QApplication::processEvents();
    EXPECT_EQ(grid.tickedTotalsText(), expected({0, 2}));
    // Guards the comparison above: with a value of zero in row 0, a total that ignored the row
    // would look right.
    EXPECT_NE(pending.value(0, "VALOR_TOTAL").toDouble(), 0.0);
    // A ticked order the filter hides is out of both totals.
    grid.filterEdit().setText(pending.value(0, "RAZAO_SOCIAL").toString());
    QApplication::processEvents();
    // The filter has to keep row 0 and hide row 2, which holds as long as the two orders have
    // different customers. Both are asserted, because the next comparison depends on it.
    const QList<int> shown = window.viewRows(Page::Pendentes);
    ASSERT_TRUE(shown.contains(0));
    ASSERT_FALSE(shown.contains(2));
    EXPECT_EQ(grid.tickedTotalsText(), expected({0}));
    // The footer counts the rows shown, not the ticked ones, so its number follows the filter as
    // well.
    EXPECT_EQ(grid.totalText("SEQUENCIAL_PEDIDO"), QStringLiteral("Total: %1").arg(shown.size()));
    EXPECT_TRUE(grid.findChild<QLabel*>("lblMarcados")->isVisible());
    EXPECT_TRUE(window.grdInconsistentes->tickedTotalsText().isEmpty()); // nothing is ticked there
}

// Space ticks the current row, Shift+click ticks from the last row ticked to the one clicked.
TEST_F(RoutingWindowTest, SpaceAndShiftClickTickRows)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.B_Localizar->click();
    db::Query& pending = window.Q_Pedidos();
    ASSERT_GE(pending.rowCount(), 4);
    QTableView& view = window.grdPendentes->view();
    // Position in the view to row in the dataset. Clicks and keys act on view positions while
    // ticks are stored by dataset row, and sorting can make the two differ.
    const QList<int> rows = window.viewRows(Page::Pendentes);
    // Reads the ticks in the order of the view, so the expected lists below read from top to
    // bottom as on screen.
    const auto ticks = [&] {
        QList<int> ticked;
        for (int i = 0; i < rows.size(); ++i)
            ticked << pending.value(rows[i], "SELECIONADO").toInt();
        return ticked;
    };
    view.setFocus();
    pending.setCurrentRow(rows[0]);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(ticks().mid(0, 4), (QList<int>{1, 0, 0, 0}));
    // A second press on the same row takes the tick away again, so the row starts the next step
    // unticked.
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(ticks().mid(0, 4), (QList<int>{0, 0, 0, 0}));

    // Ticking view row 1 with Space makes it the row a later Shift+click starts from.
    pending.setCurrentRow(rows[1]);
    QTest::keyClick(&view, Qt::Key_Space);
    const int column = window.grdPendentes->model().columnOf("RAZAO_SOCIAL");
    // The click goes to view row 3 in the customer name column, which shows that the range is
    // ticked from an ordinary cell and not just from the check box.
    const QRect cell = view.visualRect(view.model()->index(3, column));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, cell.center());
    // From row 1 to row 3, both ends included: 0, 1, 1, 1. The clicked row also becomes the
    // current one, and rows beyond it stay unticked.
    EXPECT_EQ(ticks().mid(0, 4), (QList<int>{0, 1, 1, 1}));
    EXPECT_EQ(pending.currentRow(), rows[3]);
    for (int i = 4; i < rows.size(); ++i)
        EXPECT_EQ(ticks()[i], 0) << i;
}

// The right-click menu of each grid offers the commands of the bar under it.
TEST_F(RoutingWindowTest, RightClickOffersTheBottomBarsCommands)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.B_Localizar->click();
    struct Case {
        const char* bar;
        QStringList items;
    };
    const Case cases[] = {
        {"pnlBotoesPendentes", {"Selecionar Todos", "Desmarcar Todos", "Inverter Seleção",
                                "Gerar arquivo de Conferência no Excel", "Verificar"}},
        {"pnlBotoesEnviados", {"Selecionar Todos", "Desmarcar Todos", "Inverter Seleção",
                               "Gerar arquivo de Conferência no Excel"}},
        {"pnlBotoesInconsistentes", {"Imprimir"}},
        {"pnlBotoesRoteirizados", {"Visualizar Detalhes", "Excluir Rota", "Visualizar Arquivo de Retorno"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        // The menu is built directly from the bar and owned here, so it is destroyed at the end of
        // each round while the window still exists.
        std::unique_ptr<QMenu> menu(command_bars::barMenu(&child<QFrame>(QString::fromLatin1(c.bar)), m_window.get()));
        QStringList items;
        for (QAction* action : menu->actions())
            items << action->text();
        // The expected texts have to be present, but further items are allowed.
        for (const QString& item : c.items)
            EXPECT_TRUE(items.contains(item)) << item.toStdString() << " in " << items.join(", ").toStdString();
    }
    // Asked for on the pending rows, the menu pops up there and its items run the commands.
    QTableView& view = window.grdPendentes->view();
    // The signal is emitted directly, which is what Qt does for a right click when the widget uses
    // a custom context menu.
    emit view.viewport()->customContextMenuRequested(QPoint(10, 10));
    QMenu* popup = view.viewport()->findChild<QMenu*>("pnlBotoesPendentesMenu");
    ASSERT_NE(popup, nullptr);
    // The actions are told apart by object name: the action has the name of the button in the bar
    // it stands for.
    for (QAction* action : popup->actions())
        if (action->objectName() == "btnSelecionarTodosPendentes")
            action->trigger();
    popup->close();
    // The result is read from the dataset, which shows that the action ran the button's command.
    // No filter is set, so each row has to be ticked.
    for (int row = 0; row < window.Q_Pedidos().rowCount(); ++row)
        EXPECT_EQ(window.Q_Pedidos().value(row, "SELECIONADO").toInt(), 1) << row;
}

TEST_F(RoutingWindowTest, DoubleClickOnARoutedRowOpensItsDetails)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    // The period goes back 360 days so that the returns of the demo data are listed.
    window.edtDataInicial->setDate(QDate::currentDate().addDays(-360));
    window.pcPedidos->setCurrentWidget(window.tsRoteirizados);
    window.B_Localizar->click();
    ASSERT_GT(window.qryRetorno().rowCount(), 0);
    QStringList shown;
    // Notes the title of the window that would open, in place of running it, so the test does not
    // wait for a user.
    window.routeReturns().setShowModal([&](QDialog& opened) { shown << opened.windowTitle(); });
    // The page has just become visible; its events have to run before cell rectangles are worked
    // out.
    QApplication::processEvents();
    QTableView& view = window.grdRetorno->view();
    const QRect cell = view.visualRect(view.model()->index(0, window.grdRetorno->model().columnOf("ID_RETORNO_ROTEIRIZADOR")));
    ASSERT_TRUE(cell.isValid());
    // The signal is emitted with the index found under the middle of the cell, which is the index
    // a real double click there would carry.
    emit view.doubleClicked(view.indexAt(cell.center()));
    EXPECT_EQ(shown, QStringList{"Pedidos Detalhes"});
}

// Esc asks first. With no the window stays, and with yes it closes; both answers are tried on the
// same window.
TEST_F(RoutingWindowTest, EscAsksBeforeTheWindowCloses)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.activateWindow();
    m_dialogs.answer(false);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(m_dialogs.texts(platform::ScriptedDialogs::Kind::Question), QStringList{"Deseja fechar a tela?"});
    m_dialogs.answer(true);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// Size, column widths and sort order come back for the same user the next time the window opens.
TEST_F(RoutingWindowTest, SizeWidthsAndSortOrderAreRemembered)
{
    {
        // The inner block ends the life of the first window and of the references into it, so that
        // the second show() below starts from stored settings alone.
        TF_IntegracaoPedidosRoteirizacao& window = show(3);
        window.B_Localizar->click();
        platform::DatasetGrid& grid = *window.grdPendentes;
        // An unusual width such as 211 can hardly be a default, so finding it again shows that it
        // was stored.
        grid.view().setColumnWidth(grid.model().columnOf("RAZAO_SOCIAL"), 211);
        grid.view().sortByColumn(grid.model().columnOf("TOTAL_PESO"), Qt::DescendingOrder);
        window.resize(1010, 640);
        // Destroying the window is what writes the settings, so this has to come before they are
        // read.
        m_window.reset();
    }
    QSettings saved = rememberedSettings();
    // The keys start with the name of the window and the current user, so two users of one machine
    // keep their own sizes.
    const QString user = "F_IntegracaoPedidosRoteirizacao/" + UsuarioAtual(session());
    EXPECT_TRUE(saved.contains(user + "/tamanho")) << saved.allKeys().join(", ").toStdString();
    // Widths are kept under the name of the column and not its position, so they still fit if the
    // columns are reordered.
    EXPECT_EQ(saved.value(user + "/grdPendentes/larguras/RAZAO_SOCIAL").toInt(), 211);

    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    EXPECT_EQ(window.size(), QSize(1010, 640));
    // The columns come with the data, so the list is searched again before widths and sorting are
    // compared.
    window.B_Localizar->click();
    QApplication::processEvents();
    platform::DatasetGrid& grid = *window.grdPendentes;
    EXPECT_EQ(grid.view().columnWidth(grid.model().columnOf("RAZAO_SOCIAL")), 211);
    const QHeaderView* header = grid.view().horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), grid.model().columnOf("TOTAL_PESO"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    const QList<int> rows = window.viewRows(Page::Pendentes);
    ASSERT_GE(rows.size(), 2);
    // Checks the rows too: an indicator restored without sorting would show an arrow over unsorted
    // data.
    EXPECT_GE(window.Q_Pedidos().value(rows[0], "TOTAL_PESO").toDouble(), window.Q_Pedidos().value(rows[1], "TOTAL_PESO").toDouble());
}

// A date typed whole into a period editor, as dd/mm/aaaa, is the date of the period.
TEST_F(RoutingWindowTest, PeriodEditorsTakeATypedDate)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    struct Case {
        QDateEdit* editor;
        const char* typed;
        QDate date;
    };
    // The cases run in order and build on each other. Digits without separators are read as day,
    // month and year, "7/2/26" means 2026, and the impossible 31/02 keeps the 7 February set by
    // the case before it.
    const Case cases[] = {
        {window.edtDataInicial, "05/03/2026", QDate(2026, 3, 5)},
        {window.edtDataFinal, "22/11/2026", QDate(2026, 11, 22)},
        {window.edtDataInicial, "01012025", QDate(2025, 1, 1)},
        {window.edtDataFinal, "7/2/26", QDate(2026, 2, 7)},
        {window.edtDataFinal, "31/02/2026", QDate(2026, 2, 7)}, // no such day: the date stays
        {window.edtDataFinal, "22/11/2026", QDate(2026, 11, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.editor->setFocus();
        // Selecting the whole text first is what makes the keys replace the date. Without it they
        // would go into a single section of the editor.
        c.editor->selectAll();
        QTest::keyClicks(c.editor, QString::fromLatin1(c.typed));
        // Leaving the editor is what finishes the entry, so the date is compared after Tab.
        QTest::keyClick(c.editor, Qt::Key_Tab);
        EXPECT_EQ(c.editor->date(), c.date);
    }
    // The console has to hold what each editor took last: 01/01/2025 from the third case and
    // 22/11/2026 from the last.
    EXPECT_EQ(window.console().periodStart(), QDate(2025, 1, 1));
    EXPECT_EQ(window.console().periodEnd(), QDate(2026, 11, 22));

    // Digits typed into the month section still change the month alone.
    window.edtDataFinal->setFocus();
    // With one section selected and not the whole text, the usual editing of a section applies:
    // 22/11/2026 becomes 22/03/2026.
    window.edtDataFinal->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(window.edtDataFinal, "03");
    QTest::keyClick(window.edtDataFinal, Qt::Key_Tab);
    EXPECT_EQ(window.edtDataFinal->date(), QDate(2026, 3, 22));
}

TEST_F(RoutingWindowTest, SelectionButtonsActOnTheFilteredView)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    // Before the first refresh nothing is listed: the buttons change nothing and raise nothing.
    for (const char* button : {"btnSelecionarTodosPendentes", "btnDesmarcarTodosPendentes", "btnInverterSelecaoPendentes",
                               "btnSelecionarTodosEnviados", "btnDesmarcarTodosEnviados", "btnInverterSelecaoEnviados"})
        child<QToolButton>(QString::fromLatin1(button)).click();
    // The buttons must not open the lists as a side effect either, since an open list would look
    // like a finished search.
    EXPECT_FALSE(window.Q_Pedidos().isOpen());
    EXPECT_FALSE(window.Q_PedidosEnviados().isOpen());

    window.B_Localizar->click();
    db::Query& pending = window.Q_Pedidos();
    ASSERT_GE(pending.rowCount(), 3);

    // Filter on the first row's customer; the other customers' rows are out of the view.
    const QString customer = pending.value(0, "RAZAO_SOCIAL").toString();
    // From here on the view shows a part of the dataset, and the buttons may change just that
    // part.
    window.grdPendentes->filterEdit().setText(customer);
    QApplication::processEvents();
    const QList<int> shown = window.viewRows(Page::Pendentes);
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_LT(shown.size(), pending.rowCount());
    // Finds the first dataset row hidden by the filter. The assertion above makes sure there is
    // one.
    int outside = -1;
    for (int row = 0; row < pending.rowCount() && outside < 0; ++row)
        if (!shown.contains(row))
            outside = row;
    // One hidden and one visible order are ticked beforehand, so the commands meet ticked rows on
    // both sides of the filter.
    pending.setValue(outside, "SELECIONADO", 1);
    pending.setValue(shown.first(), "SELECIONADO", 1);

    child<QToolButton>("btnInverterSelecaoPendentes").click();
    for (int row = 0; row < pending.rowCount(); ++row) {
        SCOPED_TRACE(row);
        // Inverting keeps the hidden ticked row at 1, turns the visible ticked row from 1 to 0 and
        // the other visible rows from 0 to 1, and leaves the remaining hidden rows at 0.
        const qint64 expected = row == outside ? 1 : row == shown.first() ? 0 : shown.contains(row) ? 1 : 0;
        EXPECT_EQ(pending.value(row, "SELECIONADO").toInt(), expected);
    }

    child<QToolButton>("btnSelecionarTodosPendentes").click();
    for (int row : shown)
        EXPECT_EQ(pending.value(row, "SELECIONADO").toInt(), 1);
    child<QToolButton>("btnDesmarcarTodosPendentes").click();
    for (int row : shown)
        EXPECT_EQ(pending.value(row, "SELECIONADO").toInt(), 0);
    // The tick outside the filter has survived inverting, selecting and deselecting.
    EXPECT_EQ(pending.value(outside, "SELECIONADO").toInt(), 1);

    EXPECT_EQ(child<QToolButton>("btnExcelPendentes").toolTip(), "Gerar arquivo de Conferência no Excel");
    EXPECT_EQ(child<QToolButton>("btnSelecionarTodosEnviados").toolTip(), "Selecionar Todos");
    EXPECT_EQ(child<QToolButton>("btnInverterSelecaoEnviados").toolTip(), "Inverter Seleção");
}

TEST_F(RoutingWindowTest, ExcelAndPrintOnEmptyListsDoNothingOrWarn)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(6); // no parameters: every list is empty
    // A search opens the list of the page shown, so each of the three pages is visited to open its
    // own.
    for (QWidget* page : {window.tsPendentes, window.tsEnviados, window.tsInconsistentes}) {
        window.pcPedidos->setCurrentWidget(page);
        window.B_Localizar->click();
    }
    EXPECT_TRUE(window.Q_PedidosEnviados().isOpen());
    // On an empty list the export ends before asking for a file name, so no box at all may have
    // been shown.
    child<QToolButton>("btnExcelPendentes").click();
    child<QToolButton>("btnExcelEnviados").click();
    EXPECT_TRUE(m_dialogs.shown().empty());

    // Printing behaves differently from the export: an empty list brings a warning, because a user
    // who asked for paper expects an answer.
    child<QToolButton>("btnImprimirInconsistentes").click();
    EXPECT_EQ(m_dialogs.texts(platform::ScriptedDialogs::Kind::Warning),
              QStringList{"ATENÇÃO! Não existem dados inconsistentes visíveis para a impressão"});
}

// The counterpart of the test above: with rows, the export writes a file and printing opens a
// preview without a warning.
TEST_F(RoutingWindowTest, ExcelAndPrintWithRows)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.B_Localizar->click();
    ASSERT_GT(window.Q_Pedidos().rowCount(), 0);
    QTemporaryDir folder;
    const QString path = folder.filePath("conferencia.xlsx");
    m_dialogs.chooseFile(path);
    child<QToolButton>("btnExcelPendentes").click();
    EXPECT_TRUE(QFileInfo(path).size() > 0);

    window.pcPedidos->setCurrentWidget(window.tsInconsistentes);
    window.B_Localizar->click();
    ASSERT_GT(window.Q_PedidosInconsistente().rowCount(), 0);
    EXPECT_EQ(window.Q_PedidosInconsistente().value(0, "SITUACAO_SINTEGRA").toString(), "Bloqueado na SEFAZ");
    child<QToolButton>("btnImprimirInconsistentes").click();
    QPrintPreviewDialog* preview = nullptr;
    // The preview is not handed out by the window, so it is looked for among the visible top-level
    // widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QPrintPreviewDialog*>(top); candidate && candidate->isVisible())
            preview = candidate;
    ASSERT_NE(preview, nullptr);
    // The preview must not be modal. A modal one would hold the click above until it was closed,
    // and the test could not get this far.
    EXPECT_FALSE(preview->isModal());
    saveScreenshot(*preview, QStringLiteral("routing-print-preview.png"));
    preview->close();
    EXPECT_TRUE(m_dialogs.texts(platform::ScriptedDialogs::Kind::Warning).isEmpty());
}

// The check export offers a name of tab, company and day, leaves out the check boxes and ends with the
// footer's totals.
TEST_F(RoutingWindowTest, CheckExportOffersANameAndEndsWithTheTotals)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.B_Localizar->click();
    db::Query& pending = window.Q_Pedidos();
    ASSERT_GT(pending.rowCount(), 1);
    // One order is ticked, yet the export must contain the rows shown and not just the ticked
    // ones; the row count further down proves it.
    pending.setValue(0, "SELECIONADO", 1);
    QTemporaryDir folder;
    // The name chosen ends in .xls although the proposed one ends in .xlsx. FreeXL then reads the
    // file back.
    const QString path = folder.filePath("conferencia.xls");
    m_dialogs.chooseFile(path);
    child<QToolButton>("btnExcelPendentes").click();
    EXPECT_EQ(m_dialogs.proposedNames(),
              QStringList{QStringLiteral("Pendentes - %1 - %2.xlsx")
                              .arg(window.cmbEmpresa->currentText().simplified(), QDate::currentDate().toString("dd-MM-yyyy"))});
    // A slash in the company's name would turn the proposal into a path, so none may be left in
    // it.
    EXPECT_FALSE(m_dialogs.proposedNames().first().contains(u'/'));

    FreexlBook book(path);
    ASSERT_EQ(book.status(), FREEXL_OK);
    const auto [rows, columns] = book.select(0);
    const int shown = int(window.viewRows(Page::Pendentes).size());
    // One row of captions, the rows shown and one row of totals: with 5 orders listed the sheet
    // has 7 rows.
    ASSERT_EQ(rows, unsigned(shown + 2));
    EXPECT_EQ(columns, 12u); // the visible columns but the check box
    EXPECT_EQ(book.cell(0, 0).text, QStringLiteral("Pedido"));
    // Without the check box the columns move one to the left: Pedido is column 0, Peso column 9
    // and Volumes column 10.
    EXPECT_EQ(book.cell(0, 9).text, QStringLiteral("Peso"));
    // The first data row is compared with the first row of the view, since the sheet follows the
    // order on screen.
    EXPECT_EQ(book.cell(1, 0).number, pending.value(window.viewRows(Page::Pendentes).first(), "SEQUENCIAL_PEDIDO").toDouble());
    double peso = 0, volumes = 0;
    // No filter is set, so the sums over the whole dataset equal those of the rows shown.
    for (int row = 0; row < pending.rowCount(); ++row) {
        peso += pending.value(row, "TOTAL_PESO").toDouble();
        volumes += pending.value(row, "TOTAL_QTDE").toDouble();
    }
    const unsigned last = rows - 1;
    EXPECT_EQ(book.cell(last, 0).text, QStringLiteral("Total: %1").arg(shown));
    // The totals are compared as numbers, with a small tolerance for rounding in the sums. That
    // they are numbers lets the user go on calculating with them.
    EXPECT_NEAR(book.cell(last, 9).number, peso, 1e-6);
    EXPECT_NEAR(book.cell(last, 10).number, volumes, 1e-6);
    // A column without a total has to stay empty and not hold a zero.
    EXPECT_EQ(book.cell(last, 1).type, FREEXL_CELL_NULL);
}

// Every page of a printout names the company, the period, the day and its number; the table ends with
// the grid's totals and its dates and numbers are printed whole. "Pendentes" and "Enviados" print too.
TEST_F(RoutingWindowTest, PrintoutCarriesHeadingTotalsAndWholeColumns)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.B_Localizar->click();
    db::Query& pending = window.Q_Pedidos();
    ASSERT_GT(pending.rowCount(), 0);
    QTemporaryDir folder;
    const QString path = folder.filePath("pendentes.pdf");
    // Prints straight to a file and returns the number of pages, which the checks of page numbers
    // and captions need.
    const int pages = window.printerOf(Page::Pendentes).printToPdf(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList texts = testsupport::pdfTexts(file.readAll());
    // Matches a whole piece of text in the PDF and not a part of it, so a value that was cut off
    // or broken across lines is not found.
    const auto has = [&](const QString& text) { return texts.contains(text); };
    const QString day = QStringLiteral("dd/MM/yyyy");
    EXPECT_TRUE(has("Integração Pedidos Pathfind - Pendentes")) << texts.mid(0, 12).join(" | ").toStdString();
    EXPECT_TRUE(has("Empresa: " + window.cmbEmpresa->currentText().simplified()));
    EXPECT_TRUE(has(QStringLiteral("Período: %1 a %2").arg(window.edtDataInicial->date().toString(day),
                                                            window.edtDataFinal->date().toString(day))));
    // The time of printing cannot be known beforehand, so the pattern fixes the date and leaves
    // hour and minute open.
    EXPECT_FALSE(texts.filter(QRegularExpression("^Emitido em: " + QDate::currentDate().toString(day).replace("/", "\\/")
                                                 + " \\d\\d:\\d\\d$")).isEmpty());
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(has(QStringLiteral("Página %1 de %2").arg(page).arg(pages))) << page;
    EXPECT_EQ(texts.count("Pedido"), pages); // the captions on every page
    platform::DatasetGrid& grid = *window.grdPendentes;
    EXPECT_TRUE(has(grid.totalText("SEQUENCIAL_PEDIDO")));
    EXPECT_TRUE(has(grid.totalText("TOTAL_PESO")));
    EXPECT_TRUE(has(grid.totalText("TOTAL_QTDE")));
    // Dates and order numbers are looked up for each row, which shows that no row was lost at a
    // page break and no column was too narrow.
    for (int row = 0; row < pending.rowCount(); ++row) {
        EXPECT_TRUE(has(pending.value(row, "DATA_EMISSAO").toDateTime().date().toString(day))) << row;
        EXPECT_TRUE(has(QString::number(pending.value(row, "SEQUENCIAL_PEDIDO").toInt()))) << row;
    }

    for (QWidget* page : {window.tsPendentes, window.tsEnviados}) {
        window.pcPedidos->setCurrentWidget(page);
        window.B_Localizar->click();
        // The button's name is made from the page's: "tsPendentes" without its first two letters
        // gives "btnImprimirPendentes".
        child<QToolButton>(QStringLiteral("btnImprimir") + page->objectName().mid(2)).click();
        QPrintPreviewDialog* preview = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QPrintPreviewDialog*>(top); candidate && candidate->isVisible())
                preview = candidate;
        ASSERT_NE(preview, nullptr) << page->objectName().toStdString();
        // Closed before the next round, since the search for a visible preview would otherwise
        // find this one again.
        preview->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(m_dialogs.texts(platform::ScriptedDialogs::Kind::Warning).isEmpty());

    show(6); // nothing listed: a warning, no preview
    // The second show() has destroyed the window that the reference above named, so the new one is
    // reached through m_window.
    m_window->B_Localizar->click();
    child<QToolButton>("btnImprimirPendentes").click();
    EXPECT_EQ(m_dialogs.texts(platform::ScriptedDialogs::Kind::Warning),
              QStringList{"ATENÇÃO! Não existem dados visíveis para a impressão"});
}

// A cancelled order is written in red, but on the highlighted row the highlight's own text colour
// wins, so that the text stays readable.
TEST_F(RoutingWindowTest, SentOrdersOfCancelledStatusAreRedUnlessHighlighted)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.pcPedidos->setCurrentWidget(window.tsEnviados);
    window.B_Localizar->click();
    db::Query& sent = window.Q_PedidosEnviados();
    // The demo data has to contain a sent order of status C and one of status F; the assertions
    // stop the test if either is absent.
    const int cancelled = sent.locate("SITUACAO", db::Value("C"));
    const int billed = sent.locate("SITUACAO", db::Value("F"));
    ASSERT_GE(cancelled, 0);
    ASSERT_GE(billed, 0);
    platform::DatasetGrid& grid = *window.grdEnviados;
    const int column = grid.model().columnOf("RAZAO_SOCIAL");
    // Translates a dataset row into its position in the view, because cellTextColour counts rows
    // as shown.
    const auto viewRowOf = [&](int row) { return window.viewRows(Page::Enviados).indexOf(row); };

    sent.setCurrentRow(billed); // the highlighted row is another one
    EXPECT_EQ(grid.cellTextColour(viewRowOf(cancelled), column), QColor(Qt::red));
    EXPECT_EQ(grid.cellTextColour(viewRowOf(billed), column), grid.view().palette().color(QPalette::HighlightedText));
    // Moves the highlight to the cancelled order. The two rows swap roles: the cancelled one loses
    // its red, and the billed one goes back to black.
    sent.setCurrentRow(cancelled);
    EXPECT_NE(grid.cellTextColour(viewRowOf(cancelled), column), QColor(Qt::red));
    EXPECT_EQ(grid.cellTextColour(viewRowOf(billed), column), QColor(Qt::black));
    saveScreenshot(window, QStringLiteral("routing-enviados.png"));
}

TEST_F(RoutingWindowTest, GridsShowTheirColumnsAndKeepTheOthersHidden)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.B_Localizar->click();
    struct Case {
        Page page;
        QStringList captions;
    };
    // Captions in the order of the screen. The first page has 13 of them, of which the export
    // leaves out "Sel." and writes 12.
    const Case cases[] = {
        {Page::Pendentes, {"Sel.", "Pedido", "Romaneio", "Razão Social", "Nome Fantasia", "Bairro", "Cidade", "Vendedor",
                           "Emissão", "Entrega", "Peso", "Volumes", "Região Venda"}},
        {Page::Inconsistentes, {"Pedido", "Romaneio", "Motivo", "Razão Social", "Nome Fantasia", "Bairro", "Cidade",
                                "Vendedor", "Emissão", "Entrega", "Peso", "Volumes", "Região Venda"}},
        {Page::Enviados, {"Sel.", "Pedido", "Cliente", "Nome Fantasia", "Bairro", "Cidade", "Vendedor", "Emissão",
                          "Entrega", "Peso", "Volumes", "Arquivo"}},
        {Page::Roteirizados, {"Código", "Data Importação", "Inconsistências"}},
    };
    for (const Case& c : cases) {
        platform::DatasetGrid& grid = *window.grid(c.page);
        QStringList shown;
        // Goes through the columns the view shows, from left to right, so both a wrong order and a
        // column shown by mistake fail the comparison.
        for (int column : platform::visibleViewColumns(grid.view()))
            shown << grid.model().headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(shown, c.captions);
    }
    // Hidden columns stay readable: the dispatch reads them from the rows of the view.
    platform::DatasetGrid& pending = *window.grdPendentes;
    // columnOf gives a column's index in the model whether or not the view shows it, so a negative
    // number here would mean that the column is gone and not just hidden.
    EXPECT_GE(pending.model().columnOf("CEP"), 0);
    EXPECT_GE(pending.model().columnOf("CONSULTA_SEFAZ"), 0);
    EXPECT_GE(window.grdEnviados->model().columnOf("NUMERO"), 0);

    const int peso = pending.model().columnOf("TOTAL_PESO");
    const QString text = pending.model().index(0, peso).data().toString();
    // The weight is displayed in the Brazilian way, with a comma before the decimals.
    EXPECT_TRUE(text.contains(u',')) << text.toStdString();
}

TEST_F(RoutingWindowTest, ViewFileButtonFollowsTheReturnRow)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.edtDataInicial->setDate(QDate::currentDate().addDays(-360));
    window.pcPedidos->setCurrentWidget(window.tsRoteirizados);
    EXPECT_EQ(window.console().activePage(), Page::Roteirizados);
    window.B_Localizar->click();
    db::Query& returns = window.qryRetorno();
    ASSERT_GT(returns.rowCount(), 0);
    QToolButton& view = child<QToolButton>("btnVisualizarArquivoRetorno");
    // Walks through the returns one by one: the button has to be enabled exactly for those that
    // hold a stored file.
    for (int row = 0; row < returns.rowCount(); ++row) {
        returns.setCurrentRow(row);
        EXPECT_EQ(view.isEnabled(), !returns.value(row, "ARQUIVO").toByteArray().isEmpty());
    }
    // Refreshed again, the list still fills the page's width with its inconsistencies column.
    window.B_Localizar->click();
    QApplication::processEvents();
    // The columns together must be at least as wide as the visible area. A second search must not
    // shrink the stretched column back.
    EXPECT_GE(window.grdRetorno->view().horizontalHeader()->length(), window.grdRetorno->view().viewport()->width());
    saveScreenshot(window, QStringLiteral("routing-roteirizados.png"));

    // The inconsistencies memo opens read-only in a wide pop-up.
    returns.setCurrentRow(0);
    QTableView& table = window.grdRetorno->view();
    const QModelIndex memo = table.model()->index(0, window.grdRetorno->model().columnOf("INCONSISTENCIAS"));
    // The click is signalled directly for the memo cell of the first row, which is also the
    // current row.
    emit table.clicked(memo);
    auto* popup = window.findChild<QPlainTextEdit*>("popupInconsistencias");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isReadOnly());
    EXPECT_EQ(popup->width(), 800);
    EXPECT_EQ(popup->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(popup->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The pop-up shows the full text of the field, which the cell in the grid can cut off.
    EXPECT_EQ(popup->toPlainText(), returns.value(0, "INCONSISTENCIAS").toString());
    popup->close();
}

// Where no program of the desktop opens the stored return file, the module shows it read-only, in a
// fixed-width type, its bytes read as windows-1252, and "Salvar como…" writes those bytes unchanged.
TEST_F(RoutingWindowTest, StoredReturnFileIsShownInTheModuleWhenNothingElseOpensIt)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.edtDataInicial->setDate(QDate::currentDate().addDays(-360));
    window.pcPedidos->setCurrentWidget(window.tsRoteirizados);
    window.B_Localizar->click();
    db::Query& returns = window.qryRetorno();
    ASSERT_GT(returns.rowCount(), 0);
    // The literal is split after some of the escapes because a hex escape in C++ swallows each hex
    // digit that follows; the A and D of "ADOR" would otherwise become part of the number.
    const QByteArray bytes("00001 CA\xC7" "ADOR  S\xC3" "O\r\n00002 A\xE7\xFA" "car\r\n");
    db::Query update(session(), QStringLiteral("UPDATE norva_ven.retorno_roteirizador SET arquivo = :arquivo, "
                                               "nome_arquivo = 'rota.txt' WHERE id_retorno_roteirizador = :id"));
    update.bind(QStringLiteral("arquivo"), db::Value(bytes));
    update.bind(QStringLiteral("id"), returns.value(0, "ID_RETORNO_ROTEIRIZADOR"));
    update.execute();
    // The list was opened before the update, so it is searched again to bring in the new file and
    // name.
    window.B_Localizar->click();
    // Looks the row up by the new name, as the refreshed list need not keep its current row.
    returns.setCurrentRow(returns.locate("NOME_ARQUIVO", db::Value(QStringLiteral("rota.txt"))));
    ASSERT_GE(returns.currentRow(), 0);

    QTemporaryDir folder;
    const QString saved = folder.filePath("copia.txt");
    m_dialogs.chooseFile(saved);
    QString text;
    bool readOnly = false, fixedPitch = false;
    // Reports that no program opened the file, which makes the module fall back to its own viewer.
    window.routeReturns().setOpenFile([](const QString&) { return false; }); // no program for it
    // The viewer exists just while this function runs, so its text and properties are copied out
    // and its button is pressed in here.
    window.routeReturns().setShowModal([&](QDialog& shown) {
        auto* viewer = qobject_cast<TF_VisualizarArquivoRetorno*>(&shown);
        ASSERT_NE(viewer, nullptr);
        text = viewer->memArquivo->toPlainText();
        readOnly = viewer->memArquivo->isReadOnly();
        fixedPitch = QFontInfo(viewer->memArquivo->font()).fixedPitch();
        EXPECT_EQ(viewer->btnSalvarComo->text(), QStringLiteral("&Salvar como…"));
        viewer->btnSalvarComo->click();
    });
    child<QToolButton>("btnVisualizarArquivoRetorno").click();
    // The accents come out right when the bytes are read as windows-1252. The text widget keeps
    // plain line feeds, so the carriage returns are absent here.
    EXPECT_EQ(text, QStringLiteral("00001 CAÇADOR  SÃO\n00002 Açúcar\n"));
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(fixedPitch);
    // The name proposed for the copy is the stored name of the return, not that of a temporary
    // file.
    EXPECT_EQ(m_dialogs.proposedNames(), QStringList{"rota.txt"});
    QFile copy(saved);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy has to be equal byte for byte, carriage returns included, so it cannot have been
    // written from the text shown.
    EXPECT_EQ(copy.readAll(), bytes);
}

// Drives the progress object by hand, as a long command would, and checks that the panel in the
// window follows it.
TEST_F(RoutingWindowTest, ProgressPanelShowsWhileDriven)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    platform::Progress& progress = window.progress();
    progress.showPanel();
    progress.setMaximum(10);
    progress.setPosition(4);
    progress.setLabel("Gerando arquivo...");
    // Brings the changes to the screen at once, since no event loop runs between these calls.
    progress.refresh();
    EXPECT_TRUE(window.pnlProgressBar->isVisible());
    EXPECT_EQ(window.pnlProgressBar->cxLblProgressBar->text(), "Gerando arquivo...");
    saveScreenshot(window, QStringLiteral("routing-progress.png"));
    window.B_Localizar->click(); // a refresh ends with the panel hidden
    EXPECT_FALSE(window.pnlProgressBar->isVisible());
}

} // namespace

// Dialogs that press "&Gerar" again, directly and through queued mouse clicks, while the first run asks.
class ReclickingDialogs : public platform::ScriptedDialogs {
public:
    // Runs in the middle of the first command, at the moment it waits for the answer. It presses
    // the buttons again and then answers as the scripted dialogs would.
    bool question(const QString& text, const QString& title) override
    {
        // Only the first run presses again, so that a window without the guard fails instead of recursing.
        if (++questions == 1 && window) {
            // A direct click calls the command immediately, nested inside the run that is asking.
            window->B_Gerar->click();
            const QPointF centre = QRectF(window->B_Gerar->rect()).center();
            // The posted press and release reach the button later, when events are processed, as
            // the clicks of an impatient user do. Qt takes over the posted events and deletes
            // them.
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(window->B_Gerar, new QMouseEvent(type, centre, window->B_Gerar->mapToGlobal(centre),
                                                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            // A search during the run would reload the list the run is working on, so it is tried
            // as well.
            window->B_Localizar->click();
        }
        return ScriptedDialogs::question(text, title);
    }
    // Not owned. It is null until the test sets it, and no button is pressed again while it is
    // null.
    TF_IntegracaoPedidosRoteirizacao* window = nullptr;
    // Counts the questions asked; a value of 2 would mean that a second run had begun.
    int questions = 0;
};

TEST_F(RoutingWindowTest, GerarPressedAgainDuringARunStartsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    db::Query update(session(), QStringLiteral("UPDATE norva_ven.parametros SET caminho_gravacao_arquivo_exp = :pasta"));
    update.bind(QStringLiteral("pasta"), folder.path());
    update.execute();
    // The window is built here and not through show(), which would give it the ordinary dialogs of
    // the fixture.
    dataModule().SetEmpresa(1);
    ReclickingDialogs dialogs;
    m_window = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(session(), &dialogs);
    m_window->show();
    QApplication::processEvents();
    m_window->B_Localizar->click();
    db::Query& pending = m_window->Q_Pedidos();
    const int row = pending.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), db::Value(qint64(90019)));
    ASSERT_GE(row, 0);
    pending.setValue(row, QStringLiteral("SELECIONADO"), 1);

    // Set just before the run, so that questions asked while the window was being prepared would
    // not press anything.
    dialogs.window = m_window.get();
    m_window->B_Gerar->click();
    // Delivers the mouse events that may still be queued, so a second run they started would be
    // counted below.
    QApplication::processEvents();
    dialogs.window = nullptr;

    EXPECT_EQ(dialogs.questions, 1);
    // One question and one file: neither the nested click nor the queued one started a run of its
    // own.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("PED*")}, QDir::Files).size(), 1);
    // The guard has to be lifted at the end, or the window would take no further command.
    EXPECT_TRUE(m_window->B_Gerar->isEnabled());
    EXPECT_FALSE(m_window->operationRunning());
    // The window goes before the dialogs it points to, which are local to this test and end with
    // it, earlier than TearDown.
    m_window.reset();
}

TEST_F(RoutingWindowTest, ReturnWithoutACompanyPutsTheFocusOnTheCompanyList)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    // Takes the current row away from the company dataset while the combo box is left as it is.
    window.Q_Empresa().setCurrentRow(-1);
    // The focus is put somewhere else first, so that finding it on the company list proves that
    // the command moved it.
    window.edtDataInicial->setFocus();
    m_dialogs.clear();
    window.B_ProcessarRetorno->click();
    QApplication::processEvents();
    EXPECT_EQ(m_dialogs.texts(platform::ScriptedDialogs::Kind::Information),
              QStringList{QStringLiteral("Atenção! Selecione a empresa que deseja fazer a importação.")});
    // The command ends by an abort, which must not show up among the collected errors; TearDown
    // checks that after this test too.
    EXPECT_EQ(window.focusWidget(), window.cmbEmpresa);
    EXPECT_TRUE(window.B_Gerar->isEnabled());
}

// "Carga Inicial" per layout: the tabs it offers, each with its grid, and its list opened when shown.
TEST_F(RoutingWindowTest, InitialLoadPageOfEachLayout)
{
    struct Case {
        double company;
        QStringList tabs; // visible tabs
        bool ravexId;
        const char* vehiclesCommand;
    };
    // Covers the three layouts that have the page. Company 4 offers vehicles alone, and it is also
    // the one that shows the column with the Ravex id.
    const Case cases[] = {
        {3, {"tsProdutos", "tsVeiculos", "tsClientes"}, false, "Gerar Carga"},
        {4, {"tsVeiculos"}, true, "Enviar"},
        {5, {"tsProdutos", "tsClientes"}, false, "Gerar Carga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        TF_IntegracaoPedidosRoteirizacao& window = show(c.company);
        window.PageControl->setCurrentWidget(window.tsCargaInicial);
        QApplication::processEvents();
        EXPECT_EQ(window.btnGerarCargaVeiculos->text(), QString::fromUtf8(c.vehiclesCommand));
        // The column exists in the grid for each of the three companies, so what is compared is
        // whether the view shows it.
        EXPECT_EQ(platform::visibleViewColumns(window.grdVeiculos->view())
                      .contains(window.grdVeiculos->model().columnOf("ID_INTEGRACAO_RAVEX")),
                  c.ravexId);
        for (QWidget* tab : {window.tsProdutos, window.tsVeiculos, window.tsClientes}) {
            const bool offered = c.tabs.contains(tab->objectName());
            EXPECT_EQ(tabShown(window.pcCargaInicial, tab), offered) << tab->objectName().toStdString();
            if (!offered)
                continue;
            // Showing a tab is what opens its list; no search is pressed. For customers nothing is
            // asserted here, because their list waits for a search.
            window.pcCargaInicial->setCurrentWidget(tab);
            QApplication::processEvents();
            if (tab == window.tsProdutos) {
                EXPECT_TRUE(window.initialLoad().qryProdutos().isOpen());
            } else if (tab == window.tsVeiculos) {
                EXPECT_TRUE(window.initialLoad().qryVeiculos().isOpen());
            }
            saveScreenshot(window, QStringLiteral("initial-load-layout-%1-%2.png").arg(c.company).arg(tab->objectName().mid(2)));
        }
        // Checked after the tabs were visited: the list of a tab that is not offered must have
        // stayed closed.
        EXPECT_EQ(window.initialLoad().qryProdutos().isOpen(), tabShown(window.pcCargaInicial, window.tsProdutos));
        EXPECT_EQ(window.initialLoad().qryVeiculos().isOpen(), tabShown(window.pcCargaInicial, window.tsVeiculos));
    }
}

TEST_F(RoutingWindowTest, InitialLoadListsKeepTheirTicksAndLocalizarReopensTheCustomers)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.PageControl->setCurrentWidget(window.tsCargaInicial);
    window.pcCargaInicial->setCurrentWidget(window.tsProdutos);
    db::Query& groups = window.initialLoad().qryProdutos();
    ASSERT_GT(groups.rowCount(), 0);
    // The tick is set before going to another tab and another page, and it has to be there on
    // return. Opening the list again on each visit would lose it.
    groups.setValue(0, "SELECIONADO", 1);
    window.pcCargaInicial->setCurrentWidget(window.tsVeiculos);
    window.PageControl->setCurrentWidget(window.tsPedidos);
    window.PageControl->setCurrentWidget(window.tsCargaInicial);
    window.pcCargaInicial->setCurrentWidget(window.tsProdutos);
    EXPECT_EQ(groups.value(0, "SELECIONADO").toInt(), 1);

    window.pcCargaInicial->setCurrentWidget(window.tsClientes);
    // Unlike products and vehicles, customers are not listed just because their tab is shown.
    EXPECT_FALSE(window.initialLoad().Q_CargaIinicialCliente().isOpen());
    window.B_Localizar->click();
    EXPECT_TRUE(window.initialLoad().Q_CargaIinicialCliente().isOpen());
    EXPECT_GT(window.initialLoad().Q_CargaIinicialCliente().rowCount(), 0);
    // The search acts on the page shown, so the pending orders have to stay closed.
    EXPECT_FALSE(window.Q_Pedidos().isOpen());
    saveScreenshot(window, QStringLiteral("initial-load-layout-3-Clientes-listed.png"));
}

TEST_F(RoutingWindowTest, InvertingAFilteredVehicleGridChangesOnlyTheVisibleVehicles)
{
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.PageControl->setCurrentWidget(window.tsCargaInicial);
    window.pcCargaInicial->setCurrentWidget(window.tsVeiculos);
    db::Query& vehicles = window.initialLoad().qryVeiculos();
    ASSERT_GE(vehicles.rowCount(), 3);
    window.grdVeiculos->filterEdit().setText("ABC-1234");
    QApplication::processEvents();
    // The plate typed into the filter leaves exactly one vehicle, given as its row in the dataset.
    const QList<int> shown = window.grdVeiculos->proxy().viewDatasetRows();
    ASSERT_EQ(shown.size(), 1);
    // Picks some hidden vehicle: row 1 if the visible one is row 0, otherwise row 0.
    const int outside = shown.first() == 0 ? 1 : 0;
    vehicles.setValue(outside, "SELECIONADO", 1);

    EXPECT_EQ(child<QToolButton>("btnInverterSelecaoVeiculos").toolTip(), "Inverter Seleção");
    child<QToolButton>("btnInverterSelecaoVeiculos").click();
    // Both end up ticked, for different reasons: the visible one was inverted from 0 to 1, and the
    // hidden one kept the tick set before.
    for (int row = 0; row < vehicles.rowCount(); ++row)
        EXPECT_EQ(vehicles.value(row, "SELECIONADO").toInt(), row == outside || row == shown.first() ? 1 : 0) << row;
    child<QToolButton>("btnDesmarcarTodosVeiculos").click();
    EXPECT_EQ(vehicles.value(shown.first(), "SELECIONADO").toInt(), 0);
    EXPECT_EQ(vehicles.value(outside, "SELECIONADO").toInt(), 1);
    EXPECT_FALSE(window.pnlProgressBar->isVisible());
}

// "Gerar Carga" on "Clientes" before any search writes the customers of the editors' period and lists them.
TEST_F(RoutingWindowTest, CustomerLoadBeforeAnySearch)
{
    QTemporaryDir folder;
    // Sets the output folder before the window is built, so the command finds it however early the
    // parameters are read.
    db::Query update(session(), QStringLiteral("UPDATE norva_ven.parametros SET caminho_gravacao_arquivo_exp = :pasta"));
    update.bind(QStringLiteral("pasta"), folder.path());
    update.execute();
    TF_IntegracaoPedidosRoteirizacao& window = show(3);
    window.PageControl->setCurrentWidget(window.tsCargaInicial);
    window.pcCargaInicial->setCurrentWidget(window.tsClientes);
    // The period is changed in the editor without a search, so the command has to read the editor
    // itself.
    window.edtDataFaturamentoInicial->setDate(QDate::currentDate().addDays(-7));
    window.btnGerarCargaClientes->click();
    EXPECT_TRUE(m_dialogs.texts(platform::ScriptedDialogs::Kind::Error).isEmpty()) << m_dialogs.last().toStdString();
    const QStringList written = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.first().startsWith("REMESSA_CLIENTE-"));
    QFile file(folder.filePath(written.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each record of the file ends with a line feed, so counting them gives the number of
    // customers written.
    const int records = int(file.readAll().count('\n'));
    EXPECT_GT(records, 0);
    // The grid must list as many customers as the file has records, although no search was
    // pressed.
    EXPECT_EQ(window.grdClientes->proxy().rowCount(), records);
    EXPECT_FALSE(window.pnlProgressBar->isVisible());
}
