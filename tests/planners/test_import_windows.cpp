/*
 * Runs planner returns through the import windows and the manifest details window, then reads the
 * outcome back from captions, grids and dialogs. The tests share the fixture's session and script
 * the dialogs, so nothing waits for a user. A run comes first and its grid is read afterwards
 * through the model, where a refused order appears as a row. Some windows are also pictured on the
 * way, which puts them on screen for the checks that need a laid-out window.
 */
#include "ReturnImportTest.h"
#include "support/FolderFiles.h"

#include "db/Query.h"
#include "ui/DatasetGrid.h"
#include "planners/pathfind/PathFindReturnImport.h"
#include "planners/RouteReturnOperations.h"
#include "planners/RoutedDetails.h"
#include "ui/U_ImportacaoPathFindRotas.h"
#include "ui/U_ImportacaoRoadnetRotas.h"
#include "ui/U_ImportacaoVisilogRotas.h"
#include "planners/visilog/VisilogReturnImport.h"
#include "ui/U_RoteirizadosDetalhes.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace returnimport {
namespace {

// Events are processed after show() so that the window is laid out before it is grabbed. The
// window stays open and the caller closes it. Callers test the size of the file at the returned
// path, which QFileInfo gives as 0 when the file does not exist.
QString screenshot(QWidget& window, const QString& name)
{
    window.show();
    QApplication::processEvents();
    const QString folder = QStringLiteral(NORVA_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    window.grab().save(path);
    return path;
}

// Captions come in model order with hidden columns left out, so a position in this list can differ
// from the column number that index() takes.
QStringList headers(const QTableView& view)
{
    QStringList captions;
    for (int column = 0; column < view.model()->columnCount(); ++column)
        if (!view.isColumnHidden(column))
            captions << view.model()->headerData(column, Qt::Horizontal).toString();
    return captions;
}

using ImportWindowTest = ReturnImportTest;

TEST_F(ImportWindowTest, RoadnetWindowListsItsRunUnderItsCaption)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("roadnet.txt"));
    testsupport::putFile(path, "PLACA;KM;POSICAO;DATA;PEDIDO;ROTA;TEMPO;CUSTO;\r\nABC-1234;10;1;2026-12-14;9199999;1;0;0;\r\n");
    platform::ScriptedDialogs dialogs;
    TF_ImportacaoRoadnetRotas window(session(), dialogs);
    // The only order in the file is refused, and the run then returns 0 instead of the positive id
    // that the details test works with.
    EXPECT_EQ(window.processaRetorno(path, 3), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Importação Roadnet Inconsistências"));
    EXPECT_EQ(window.objectName(), QStringLiteral("F_ImportacaoRoadnetRotas"));
    QTableView& view = window.grid()->view();
    ASSERT_EQ(view.model()->rowCount(), 1);
    EXPECT_EQ(view.model()->index(0, 0).data().toString(), QStringLiteral("9199999"));
    EXPECT_EQ(view.model()->index(0, 2).data().toString(), QStringLiteral("O pedido não é da empresa selecionada."));
}

TEST_F(ImportWindowTest, VisilogWindowListsTheStoredRecordsOfItsRun)
{
    platform::ScriptedDialogs dialogs;
    TF_ImportacaoVisilogRotas window(session(), dialogs, 2);
    // Route 7 has a plate and one order, route 8 an empty plate and no order list. Both end up as
    // rows: the message about route 8 comes first and order 9199999 of route 7 second, so the rows
    // do not follow the order of the JSON.
    EXPECT_EQ(window.processaRetorno(QStringLiteral(
                  R"([{"ROT_CODROTA": 7, "ROT_PLACA": "MNO3456", "ROT_LISTPED": [{"PED_DOC": 9199999, "PED_ROTA_SEQ": 1}]},)"
                  R"( {"ROT_CODROTA": 8, "ROT_PLACA": ""}])")),
              0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Importação de Rotas Visilog"));
    EXPECT_EQ(window.objectName(), QStringLiteral("F_ImportacaoVisilogRotas"));
    QTableView& view = window.grid()->view();
    // Stays attached to the model while it is read and, in Warning mode, logs broken model rules
    // instead of failing the test.
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(headers(view), (QStringList{QStringLiteral("Pedido"), QStringLiteral("Placa"), QStringLiteral("Mensagem")}));
    ASSERT_EQ(view.model()->rowCount(), 2);
    EXPECT_EQ(view.model()->index(0, 2).data().toString(), QStringLiteral("Placa não Cadastrada para a Rota: 8"));
    EXPECT_EQ(view.model()->index(1, 0).data().toString(), QStringLiteral("9199999"));
    EXPECT_EQ(view.model()->index(1, 1).data().toString(), QStringLiteral("MNO3456"));
    ASSERT_NE(window.btnExportarExcel, nullptr);
    EXPECT_TRUE(QFileInfo(screenshot(window, QStringLiteral("importacao_visilog_rotas.png"))).size() > 0);
    window.close();

    // The window the routing window opens over the result of a run that already ended shows the same list.
    const ImportResult result = resultOfRun(session(), window.importacao(), 0, {});
    // Built from a finished result, without a session or a run of its own. The comparison below
    // reads the first window's model again, so that window has to stay in scope although it is
    // closed.
    TF_ImportacaoRotas shown(result.inconsistencies, QStringLiteral("F_ImportacaoVisilogRotas"),
                             QStringLiteral("Importação de Rotas Visilog"), dialogs);
    QTableView& shownView = shown.grid()->view();
    ASSERT_EQ(shownView.model()->rowCount(), 2);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(shownView.model()->index(row, column).data(), view.model()->index(row, column).data());
}

TEST_F(ImportWindowTest, InconsistencyListAndExport)
{
    platform::ScriptedDialogs dialogs;
    TF_ImportacaoPathFindRotas window(session(), dialogs);
    window.idTipoDespesaPedagio = db::Value(qint64(1));
    EXPECT_EQ(window.processaRetorno(fixturePath(QStringLiteral("verificacoes.txt")), 3), 0);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Importação Pathfind Inconsistências"));
    QTableView& view = window.grid()->view();
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(headers(view), (QStringList{QStringLiteral("Pedido"), QStringLiteral("Placa"), QStringLiteral("Mensagem")}));
    ASSERT_EQ(view.model()->rowCount(), 5);
    EXPECT_EQ(view.model()->index(0, 0).data().toString(), QStringLiteral("9199999"));
    EXPECT_EQ(view.model()->index(0, 2).data().toString(), QStringLiteral("O pedido não é da empresa selecionada."));
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    ASSERT_NE(window.btnExportarExcel, nullptr);
    EXPECT_EQ(window.btnExportarExcel->toolTip(), QStringLiteral("Exportar"));

    // Besides saving the picture, this call shows the window and lets its events run. The width
    // checks below depend on that, since column and viewport widths settle when the window is laid
    // out.
    const QString path = screenshot(window, QStringLiteral("importacao_pathfind_inconsistencias.png"));
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    // Lines added during the run show whole once the window is on screen, and the grid fills it.
    EXPECT_GT(view.columnWidth(1), view.fontMetrics().horizontalAdvance(view.model()->index(0, 1).data().toString()));
    EXPECT_GE(view.horizontalHeader()->length(), view.viewport()->width());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString workbook = folder.filePath(QStringLiteral("inconsistencias.xlsx"));
    // Clearing first drops the dialogs recorded by the import, so the Information texts checked
    // below come from the export. The file must be chosen before click(), because the click runs
    // its handler before it returns.
    dialogs.clear();
    dialogs.chooseFile(workbook);
    window.btnExportarExcel->click();
    EXPECT_TRUE(QFileInfo::exists(workbook));
    EXPECT_EQ(dialogs.texts(platform::ScriptedDialogs::Kind::Information),
              QStringList{QStringLiteral("Exportação do grid concluída.")});
    window.close();
}

TEST_F(ImportWindowTest, DetailsShowManifestsAndTheirOrders)
{
    platform::ScriptedDialogs dialogs;
    PathFindReturnImport import(session(), dialogs);
    const double id = import.processaRetorno(fixturePath(QStringLiteral("basico_valido.txt")), 3);
    ASSERT_GT(id, 0);

    db::Query list(session(), QStringLiteral("SELECT * FROM norva_ven.retorno_roteirizador ORDER BY id_retorno_roteirizador"));
    list.open();
    list.setCurrentRow(list.locate(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), db::Value(id)));

    TF_RoteirizadosDetalhes window(session());
    // The query is passed by address and was declared before the window, so it is destroyed after
    // it. It already stands on the row of this run, whose id the window's label shows.
    window.setMasterSource(&list);
    window.setLayoutExportacao(RoutingLayout::PathFind);
    window.resize(1100, 560);
    const QString path = screenshot(window, QStringLiteral("roteirizados_detalhes.png"));
    EXPECT_TRUE(QFileInfo(path).size() > 0);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pedidos Detalhes"));
    EXPECT_EQ(window.lblRetorno->text(), QString::number(qint64(id)));
    QTableView& master = window.masterGrid()->view();
    QTableView& detail = window.detailGrid()->view();
    EXPECT_EQ(headers(master), (QStringList{QStringLiteral("Romaneio"), QStringLiteral("Data Saída"), QStringLiteral("Hora Saída"),
                                            QStringLiteral("Placa"), QStringLiteral("Modelo"), QStringLiteral("Proprietário")}));
    EXPECT_EQ(headers(detail), (QStringList{QStringLiteral("Pedido"), QStringLiteral("Emissão"), QStringLiteral("Cliente"),
                                            QStringLiteral("Valor"), QStringLiteral("Ordem")}));
    ASSERT_EQ(master.model()->rowCount(), 2);
    // Placa is the fourth visible caption but model column 4, counted from 0, because a column
    // hidden under this layout comes before it.
    EXPECT_EQ(master.model()->index(0, 4).data().toString(), QStringLiteral("ABC-1234"));
    EXPECT_EQ(master.model()->index(0, 5).data().toString(), QStringLiteral("VW 24.280 CONSTELLATION"));
    EXPECT_EQ(detail.model()->rowCount(), 2);

    // Choosing the second manifest shows its one order.
    window.details().manifests().setCurrentRow(1);
    // No refresh is asked for: the detail list follows the manifest query's current row, going
    // from the two orders of the first manifest to the one of the second.
    EXPECT_EQ(detail.model()->rowCount(), 1);
    EXPECT_EQ(detail.model()->index(0, 0).data().toString(), QStringLiteral("9100003"));
    window.close();

    // The Ravex layout shows the integration ids; an order moved to another manifest shows under it.
    exec(QStringLiteral("UPDATE norva_ven.pedido SET sequencial_romaneio = 9190001 WHERE sequencial_pedido = 9100003"));
    window.setLayoutExportacao(RoutingLayout::Ravex);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(headers(master).contains(QStringLiteral("ID Ravex")));
    EXPECT_TRUE(headers(detail).contains(QStringLiteral("ID Ravex")));
    // Order 9100003 was the second manifest's only order. Once it is moved, that manifest drops
    // out and 9190001 takes its place, so there are still two rows.
    ASSERT_EQ(master.model()->rowCount(), 2);
    EXPECT_EQ(master.model()->index(1, 0).data().toString(), QStringLiteral("9190001"));
    EXPECT_TRUE(master.model()->index(1, 4).data().toString().isEmpty());
    window.close();
}

} // namespace
} // namespace returnimport
