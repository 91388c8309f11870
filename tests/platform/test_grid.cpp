/*
 * Runs a handful of orders through a DatasetGrid and checks what the user can see, select, total,
 * export and print. Data flows from db::Dataset through the grid's model and a filtering, sorting
 * proxy into the table view; exports and printing start from that view, so they follow its filter
 * and order. Selection and the current row travel back to the dataset. ScriptedDialogs is given
 * its answers before the code under test asks for them, and files go to a temporary folder, where
 * they are read back. Helpers for formats, page setup and file names are checked without a grid.
 */
#include "db/Dataset.h"
#include "db/SharedRoutines.h"
#include "ui/GridExport.h"
#include "ui/DatasetGrid.h"
#include "core/Error.h"
#include "ui/GridFilterProxy.h"
#include "core/GridLocalizer.h"
#include "ui/GridPrinter.h"
#include "ui/QtDialogs.h"
#include "core/ScriptedDialogs.h"
#include "ui/WorkbookExport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <freexl.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using db::Value;
using platform::DatasetGrid;
using platform::GridColumn;
using platform::GridTotal;
using platform::ScriptedDialogs;

// Holds what differs between orders; SetUp adds the unchecked SELECIONADO and derives the issue
// date.
struct Order {
    qint64 order;
    const char* customer;
    const char* city;
    const char* status;
    double weight;
    double units;
};

// Orders as the pending list holds them; SITUACAO is hidden and 'C' orders are drawn red.
const Order kOrders[] = {
    {101, "Mercado Azul", "Campinas", "F", 10.0, 3},
    {102, "Padaria São João", "São Paulo", "C", 1234.5, 10},
    {103, "Açougue Bom Preço", "Santos", "F", 9.0, 1},
    {104, "Empório Sao Bento", "Sao Paulo", "F", 500.25, 7},
    {105, "Quitanda Central", "Campinas", "F", 0.5, 2},
};

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running without a folder to write to.
        ASSERT_TRUE(folder.isValid());
        dataset.defineColumns({"SELECIONADO", "SEQUENCIAL_PEDIDO", "RAZAO_SOCIAL", "CIDADE", "SITUACAO", "TOTAL_PESO",
                               "TOTAL_QTDE", "DATA_EMISSAO"},
                              {Value::Kind::Integer, Value::Kind::Integer, Value::Kind::Text, Value::Kind::Text,
                               Value::Kind::Text, Value::Kind::Number, Value::Kind::Number, Value::Kind::DateTime});
        // The day is the order number minus 90, so order 101 is issued on 11/12/2024 and order 105
        // on 15/12/2024. Dates therefore rise with the order number.
        for (const Order& order : kOrders)
            dataset.appendRow({qint64(0), order.order, order.customer, order.city, order.status, order.weight,
                               order.units, QDate(2024, 12, int(order.order - 90))});
        dataset.setCurrentRow(0);
        grid = std::make_unique<DatasetGrid>(dataset, columns());
        grid->resize(900, 400);
        // Looked up once and captured by value, because the callback still runs after SetUp has
        // returned.
        const int status = dataset.columnIndex(QStringLiteral("SITUACAO"));
        // The row passed in is used directly on the dataset, so it must be a dataset row and not a
        // position in the sorted or filtered view.
        grid->setColouring([this, status](int row, int) -> std::optional<QColor> {
            if (dataset.value(row, status).toString() == QLatin1String("C"))
                return QColor(Qt::red);
            return std::nullopt;
        });
    }

    // SITUACAO takes model position 4 but is hidden, so columns after it move up by one wherever
    // visible columns are counted: TOTAL_PESO is column 5 in the model and column 4 in exports and
    // print.
    static QList<GridColumn> columns()
    {
        return {GridColumn::check(QStringLiteral("SELECIONADO")),
                {QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido")},
                {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social")},
                {QStringLiteral("CIDADE"), QStringLiteral("Cidade")},
                GridColumn::hidden(QStringLiteral("SITUACAO")),
                {QStringLiteral("TOTAL_PESO"), QStringLiteral("Peso"), true, QStringLiteral("##,##0.00")},
                {QStringLiteral("TOTAL_QTDE"), QStringLiteral("Volumes"), true, QStringLiteral("##,##0")},
                {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), true, QStringLiteral("dd/mm/yyyy")}};
    }

    // Reads in dataset order, so the result does not depend on the current sort or filter.
    QList<qint64> selection() const
    {
        QList<qint64> values;
        for (int row = 0; row < dataset.rowCount(); ++row)
            values << dataset.value(row, "SELECIONADO").toInt();
        return values;
    }

    // Writes straight to the dataset, past the grid's filter. Rows beyond the end of the list keep
    // their value.
    void setSelection(const QList<qint64>& values)
    {
        for (int row = 0; row < values.size(); ++row)
            dataset.setValue(row, "SELECIONADO", values[row]);
    }

    // The proxy lists dataset rows from top to bottom as the view shows them; turning them into
    // order numbers makes expectations readable.
    QList<qint64> viewOrders() const
    {
        QList<qint64> orders;
        for (int row : grid->proxy().viewDatasetRows())
            orders << dataset.value(row, "SEQUENCIAL_PEDIDO").toInt();
        return orders;
    }

    // The model's column number goes to the view unchanged, so the proxy has to keep the model's
    // column order.
    void sortBy(const QString& field, Qt::SortOrder order)
    {
        grid->view().sortByColumn(grid->model().columnOf(field), order);
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // Members are destroyed in reverse order: the grid goes before the dataset it watches, and the
    // folder goes last.
    QTemporaryDir folder;
    db::Dataset dataset;
    std::unique_ptr<DatasetGrid> grid;
};

TEST_F(GridTest, ProxyPassesTheModelTester)
{
    // Fatal mode ends the run at the first broken rule, so reaching the end is itself the main
    // check.
    QAbstractItemModelTester tester(&grid->proxy(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid->filterEdit().setText(QStringLiteral("campinas"));
    sortBy(QStringLiteral("TOTAL_PESO"), Qt::DescendingOrder);
    grid->selectAll();
    // The new row matches the filter and must land inside a sorted view: its weight of 1,00
    // belongs between 10,00 and 0,50.
    dataset.appendRow({qint64(0), qint64(106), "Campinas Frios", "Campinas", "F", 1.0, 1.0, Value()});
    grid->filterEdit().clear();
    EXPECT_EQ(grid->proxy().rowCount(), 6);
}

struct FilterCase {
    const char* filter;
    // No sort is set in this test, so view order equals dataset order.
    QList<qint64> orders; // shown, in dataset order
};

TEST_F(GridTest, FilterMatchesVisibleTextIgnoringCaseAndAccents)
{
    // Accents fold in both directions: "SÃO" finds 104, written without the tilde, and "sao paulo"
    // finds 102, written with it.
    const FilterCase cases[] = {
        {"", {101, 102, 103, 104, 105}},
        {"sao paulo", {102, 104}},
        {"SÃO", {102, 104}},
        {"acougue", {103}},
        {"1.234,50", {102}},  // the text shown, not the stored number
        {"31/12/2024", {}},   // no order was issued then
        {"12/2024", {101, 102, 103, 104, 105}},
        {"C", {101, 103, 105}}, // Mercado, Açougue, Central; the hidden status 'C' of 102 is not searched
        {"nada disso", {}},
    };
    // One grid serves all cases, so a wide filter that follows a narrow one also proves that
    // hidden rows come back.
    for (const FilterCase& row : cases) {
        grid->filterEdit().setText(QString::fromUtf8(row.filter));
        EXPECT_EQ(viewOrders(), row.orders) << row.filter;
    }
}

struct SelectionCase {
    DatasetGrid::SelectionChange change;
    const char* filter;
    // Both lists hold one value for each dataset row, including rows the filter hides.
    QList<qint64> before;
    QList<qint64> after;
};

TEST_F(GridTest, SelectionCommandsChangeOnlyTheRowsTheFilterShows)
{
    using Change = DatasetGrid::SelectionChange;
    // In the first case the filter shows rows 1 and 3, so 0 becomes 1 and 1 becomes 0 there while
    // rows 0, 2 and 4 keep 1, 1 and 0. The last filter matches nothing, so the selection must stay
    // as it was.
    const SelectionCase cases[] = {
        {Change::Invert, "Sao Paulo", {1, 0, 1, 1, 0}, {1, 1, 1, 0, 0}},
        {Change::Select, "Campinas", {0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}},
        {Change::Unselect, "Campinas", {1, 1, 1, 1, 1}, {0, 1, 1, 1, 0}},
        {Change::Invert, "", {1, 0, 1, 0, 1}, {0, 1, 0, 1, 0}},
        {Change::Select, "ninguém", {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}},
    };
    for (const SelectionCase& row : cases) {
        // The previous case's filter is still on at this point, which does no harm because
        // setSelection ignores it.
        setSelection(row.before);
        grid->filterEdit().setText(QString::fromUtf8(row.filter));
        grid->changeSelection(row.change);
        EXPECT_EQ(selection(), row.after) << row.filter << " mode " << int(row.change);
    }
}

TEST_F(GridTest, SelectionWalksTheViewInSortOrder)
{
    sortBy(QStringLiteral("TOTAL_PESO"), Qt::DescendingOrder);
    EXPECT_EQ(viewOrders(), (QList<qint64>{102, 104, 101, 103, 105}));

    QList<qint64> visited;
    // Notes the order of each write as it happens, so visited shows the path selectAll takes and
    // not just its result.
    QObject::connect(&dataset, &db::Dataset::valueChanged, grid.get(),
                     [&](int row, int) { visited << dataset.value(row, "SEQUENCIAL_PEDIDO").toInt(); });
    grid->selectAll();
    EXPECT_EQ(visited, (QList<qint64>{102, 104, 101, 103, 105}));

    // Sorting by the check column while inverting must still touch every row once.
    setSelection({1, 0, 0, 1, 0});
    // Inverting changes the very values the view is sorted by. Walking live view positions could
    // then skip a row or visit one twice if rows move during the loop; {1, 0, 0, 1, 0} must become
    // its exact opposite.
    sortBy(QStringLiteral("SELECIONADO"), Qt::AscendingOrder);
    grid->invertSelection();
    EXPECT_EQ(selection(), (QList<qint64>{0, 1, 1, 0, 1}));
}

TEST_F(GridTest, SortsByTypedValuesNotByText)
{
    // 9,00 sorts before 10,00 and 1.234,50 after 500,25, which text order would not give.
    sortBy(QStringLiteral("TOTAL_PESO"), Qt::AscendingOrder);
    EXPECT_EQ(viewOrders(), (QList<qint64>{105, 103, 101, 104, 102}));
    // Dates rise with order numbers here, so the newest first means 105 down to 101.
    sortBy(QStringLiteral("DATA_EMISSAO"), Qt::DescendingOrder);
    EXPECT_EQ(viewOrders(), (QList<qint64>{105, 104, 103, 102, 101}));
}

TEST_F(GridTest, FooterTotalsFollowEditsAndTheFilter)
{
    // The sum has its own number format; the count has none and falls back to the default "Total:
    // n" text.
    grid->setTotals({{QStringLiteral("TOTAL_PESO"), GridTotal::Kind::Sum, QStringLiteral("##,##0.00"), {}},
                     {QStringLiteral("SEQUENCIAL_PEDIDO"), GridTotal::Kind::Count, {}, {}}});
    // 10 + 1234,5 + 9 + 500,25 + 0,5 gives 1.754,25.
    EXPECT_EQ(grid->totalText(QStringLiteral("TOTAL_PESO")), QStringLiteral("1.754,25"));
    EXPECT_EQ(grid->totalText(QStringLiteral("SEQUENCIAL_PEDIDO")), QStringLiteral("Total: 5"));

    // Row 0 goes from 10 to 1000, which raises the sum by 990 without any call to recalculate.
    dataset.setValue(0, "TOTAL_PESO", 1000.0);
    EXPECT_EQ(grid->totalText(QStringLiteral("TOTAL_PESO")), QStringLiteral("2.744,25"));

    // Campinas leaves rows 0 and 4: 1000 + 0,5 over two orders.
    grid->filterEdit().setText(QStringLiteral("Campinas"));
    EXPECT_EQ(grid->totalText(QStringLiteral("TOTAL_PESO")), QStringLiteral("1.000,50"));
    EXPECT_EQ(grid->totalText(QStringLiteral("SEQUENCIAL_PEDIDO")), QStringLiteral("Total: 2"));

    dataset.clearRows();
    // An empty sum is shown as a formatted zero, not as a blank.
    EXPECT_EQ(grid->totalText(QStringLiteral("TOTAL_PESO")), QStringLiteral("0,00"));
    EXPECT_EQ(grid->totalText(QStringLiteral("SEQUENCIAL_PEDIDO")), QStringLiteral("Total: 0"));
}

TEST_F(GridTest, CurrentRowFollowsTheDatasetBothWays)
{
    sortBy(QStringLiteral("TOTAL_PESO"), Qt::DescendingOrder);
    // Dataset row 3 is order 104, which the descending sort puts at view row 1, so a grid that
    // mixed up the two numberings would fail here.
    dataset.setCurrentRow(3);
    const QModelIndex current = grid->view().currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(grid->proxy().datasetRow(current.row()), 3);

    // The other direction: choosing the bottom view row, order 105, must move the dataset's
    // cursor.
    grid->view().setCurrentIndex(grid->proxy().index(4, 2));
    EXPECT_EQ(dataset.currentRow(), grid->proxy().datasetRow(4));
    EXPECT_EQ(dataset.current(QStringLiteral("SEQUENCIAL_PEDIDO")).toInt(), 105);
}

TEST_F(GridTest, HiddenColumnsStayHiddenAfterTheDatasetReloads)
{
    const int status = grid->model().columnOf(QStringLiteral("SITUACAO"));
    EXPECT_TRUE(grid->view().isColumnHidden(status));
    // Clearing and refilling stands for a reload, after which the header must still hide the
    // column.
    dataset.clearRows();
    dataset.appendRow({qint64(0), qint64(1), "X", "Y", "F", 1.0, 1.0, Value()});
    EXPECT_TRUE(grid->view().isColumnHidden(status));
    EXPECT_FALSE(grid->view().isColumnHidden(grid->model().columnOf(QStringLiteral("CIDADE"))));
    // The default prompt, expected while no translation is active.
    EXPECT_EQ(grid->filterEdit().placeholderText(), QStringLiteral("Filtrar..."));

    grid->setColumnVisible(QStringLiteral("SITUACAO"), true);
    EXPECT_FALSE(grid->view().isColumnHidden(status));
}

TEST_F(GridTest, TranslationFileGivesTheGridsTheirOwnTextsFromItsFirstSection)
{
    // This folder and the path below hide the fixture's members of the same name within the test.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("traducaodevexpress.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Latin-1, as Windows tools write it; the second section is another language.
    file.write(QStringLiteral("; traduções\r\n[Português]\r\nscxGridFilterRowInfoText = Pesquisar aqui...\r\n"
                              "scxGridNoDataInfoText=<Sem dados>\r\n[Español]\r\nscxGridFilterRowInfoText=Buscar...\r\n")
                   .toLatin1());
    // Closed before loading so that the buffered text is on disk when the localizer opens the
    // file.
    file.close();

    struct Case {
        const char* name;
        bool active;
        QString prompt;
    };
    platform::GridLocalizer localizer;
    // The prompt key appears in both sections, so a loader that let later values win would give
    // "Buscar..." below. One entry has spaces around the equals sign and the other has none; both
    // must be read alike.
    ASSERT_TRUE(localizer.loadFile(path));
    // A missing file makes loadFile return false. A separate instance is used so that the loaded
    // localizer stays untouched.
    EXPECT_FALSE(platform::GridLocalizer(/*not loaded*/).loadFile(folder.filePath(QStringLiteral("nao-existe.ini"))));
    // The order matters: the active case runs last and leaves the localizer on for the text
    // lookups after the loop.
    const Case cases[] = {
        {"inactive", false, QStringLiteral("Filtrar...")},
        {"active", true, QStringLiteral("Pesquisar aqui...")},
    };
    for (const Case& c : cases) {
        if (c.active)
            localizer.activate();
        else
            localizer.deactivate();
        // A new grid is built in each case because the fixture's grid took its prompt before the
        // localizer was switched on.
        DatasetGrid translated(dataset, columns());
        EXPECT_EQ(translated.filterEdit().placeholderText(), c.prompt) << c.name;
    }
    EXPECT_EQ(platform::GridLocalizer::text(QStringLiteral("scxGridNoDataInfoText"), QStringLiteral("x")),
              QStringLiteral("<Sem dados>"));
    // A key the file does not have returns the caller's fallback.
    EXPECT_EQ(platform::GridLocalizer::text(QStringLiteral("naoTraduzido"), QStringLiteral("próprio")),
              QStringLiteral("próprio"));
}

TEST_F(GridTest, SelectedRowsKeepTheViewColoursUnlessAskedOtherwise)
{
    const int customer = grid->model().columnOf(QStringLiteral("RAZAO_SOCIAL"));
    const QColor highlighted = grid->view().palette().color(QPalette::Active, QPalette::HighlightedText);
    // If the palette's highlighted text were red as well, the comparisons below could not tell the
    // two colours apart.
    ASSERT_NE(highlighted, QColor(Qt::red));

    // Nothing is sorted or filtered, so row 1 is order 102, the one with status C, in the view and
    // in the dataset alike.
    EXPECT_EQ(grid->cellTextColour(1, customer), QColor(Qt::red));
    EXPECT_NE(grid->cellTextColour(0, customer), QColor(Qt::red));

    grid->view().selectRow(1);
    // Selection normally wins over the colour callback, which keeps the text readable on the
    // highlight; the option below reverses that.
    EXPECT_EQ(grid->cellTextColour(1, customer), highlighted);
    grid->setRecolourSelectedRows(true);
    EXPECT_EQ(grid->cellTextColour(1, customer), QColor(Qt::red));
}

// ---- Grid export ------------------------------------------------------------------------------

class FreexlFile {
public:
    // A failed open is only remembered, so callers check ok() before they read anything.
    explicit FreexlFile(const QString& path) { m_status = freexl_open(QFile::encodeName(path).constData(), &m_handle); }
    ~FreexlFile()
    {
        // Closing depends on the handle and not on the status, so a handle left by a failed open
        // is released too.
        if (m_handle)
            freexl_close(m_handle);
    }
    // A copy would close the same handle a second time.
    FreexlFile(const FreexlFile&) = delete;
    FreexlFile& operator=(const FreexlFile&) = delete;

    bool ok() const { return m_status == FREEXL_OK && m_handle; }

    // Also makes the first worksheet the active one. Cell reads refer to the active worksheet, so
    // call this before cell(), text() or number().
    std::pair<unsigned, unsigned> dimensions() const
    {
        EXPECT_EQ(freexl_select_active_worksheet(m_handle, 0), FREEXL_OK);
        unsigned rows = 0;
        unsigned short columns = 0;
        EXPECT_EQ(freexl_worksheet_dimensions(m_handle, &rows, &columns), FREEXL_OK);
        return {rows, columns};
    }

    FreeXL_CellValue cell(unsigned row, unsigned short column) const
    {
        FreeXL_CellValue value{};
        EXPECT_EQ(freexl_get_cell_value(m_handle, row, column, &value), FREEXL_OK);
        return value;
    }

    QString text(unsigned row, unsigned short column) const
    {
        const FreeXL_CellValue value = cell(row, column);
        // Empty and numeric cells hold no text pointer in the value union, so they return early
        // with an empty string.
        if (value.type == FREEXL_CELL_NULL || value.type == FREEXL_CELL_INT || value.type == FREEXL_CELL_DOUBLE)
            return {};
        return QString::fromUtf8(value.value.text_value);
    }

    double number(unsigned row, unsigned short column) const
    {
        const FreeXL_CellValue value = cell(row, column);
        // A whole number may come back as an integer cell, so both numeric kinds are accepted;
        // another kind fails with the cell's position.
        if (value.type == FREEXL_CELL_INT)
            return value.value.int_value;
        EXPECT_EQ(value.type, FREEXL_CELL_DOUBLE) << row << "," << column;
        return value.value.double_value;
    }

private:
    const void* m_handle = nullptr;
    int m_status = FREEXL_OK;
};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, which then fails the caller's comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(GridTest, ExportRefusesOtherExtensionsAndWritesNothing)
{
    // "pedidos.xls.bak" shows that the last extension decides, and "pedidos" that a missing one is
    // refused too.
    for (const char* name : {"pedidos.csv", "pedidos", "pedidos.xls.bak", "pedidos.Null"}) {
        ScriptedDialogs dialogs;
        const QString target = path(QString::fromUtf8(name));
        dialogs.chooseFile(target);
        try {
            ExportaGridExcel(grid->view(), dialogs);
            // Reached only when no exception was thrown, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << name << " was accepted";
        } catch (const norva::Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Extensão de arquivo não suportada!"));
        }
        // The refusal must come before the file is created, and no success message may follow it.
        EXPECT_FALSE(QFile::exists(target)) << name;
        EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Information).isEmpty());
    }
}

TEST_F(GridTest, ExportStopsSilentlyWhenTheUserCancels)
{
    ScriptedDialogs dialogs;
    // No file was queued, so the save dialog ends as if cancelled. It must be the sole dialog:
    // neither an error nor a message comes after it.
    ExportaGridExcel(grid->view(), dialogs);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().front().kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(dialogs.shown().front().text, QStringLiteral("Exportar dados do grid"));
}

TEST_F(GridTest, ExistingFileIsReplacedOnlyAfterYes)
{
    const QString target = path(QStringLiteral("existente.xlsx"));
    {
        // The inner block closes the file, so its six bytes are on disk before the dialogs look at
        // it.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("antigo");
    }
    ScriptedDialogs no;
    no.chooseFile(target);
    no.answer(false);
    // Answering no gives an empty path, the same result as cancelling.
    EXPECT_EQ(EscolheArquivoExportacao(no), QString());
    EXPECT_EQ(no.texts(ScriptedDialogs::Kind::Question), QStringList{QStringLiteral("Arquivo já existe. Deseja substituí-lo?")});
    ExportaGridExcel(grid->view(), no); // no file chosen any more: nothing happens
    EXPECT_EQ(contentOf(target), QByteArray("antigo"));

    // Answers are used up in order: the first export takes the file and the no, the second the
    // file and the yes.
    ScriptedDialogs yes;
    yes.chooseFile(target);
    yes.answer(false);
    yes.chooseFile(target);
    yes.answer(true);
    ExportaGridExcel(grid->view(), yes);
    EXPECT_EQ(contentOf(target), QByteArray("antigo"));
    ExportaGridExcel(grid->view(), yes);
    EXPECT_TRUE(contentOf(target).startsWith("PK"));
    EXPECT_EQ(yes.last(), QStringLiteral("Exportação do grid concluída."));

    ScriptedDialogs fresh;
    fresh.chooseFile(path(QStringLiteral("novo.xlsx")));
    // A name not yet in use is returned without a question.
    EXPECT_EQ(EscolheArquivoExportacao(fresh), path(QStringLiteral("novo.xlsx")));
    EXPECT_TRUE(fresh.texts(ScriptedDialogs::Kind::Question).isEmpty());
}

TEST_F(GridTest, ExportWritesEveryRowOfTheViewInViewOrder)
{
    sortBy(QStringLiteral("TOTAL_PESO"), Qt::DescendingOrder);
    // The letter "o" occurs in the visible text of all orders but 105, so filter and sort are both
    // at work in the export.
    grid->filterEdit().setText(QStringLiteral("o"));
    // Dataset row 3 is order 104; checking it puts a 1 among the zeros of the exported check
    // column.
    dataset.setValue(3, "SELECIONADO", qint64(1));
    const QList<qint64> expected = viewOrders();
    ASSERT_EQ(expected, (QList<qint64>{102, 104, 101, 103}));

    // The mixed spellings show that the extension picks the format whatever its case.
    for (const char* name : {"conferencia.XLS", "conferencia.xlsx", "CONFERENCIA.XLSX"}) {
        ScriptedDialogs dialogs;
        const QString target = path(QString::fromUtf8(name));
        dialogs.chooseFile(target);
        ExportaGridExcel(grid->view(), dialogs);
        EXPECT_EQ(dialogs.last(), QStringLiteral("Exportação do grid concluída.")) << name;
        const QByteArray bytes = contentOf(target);
        const bool legacy = QString::fromUtf8(name).endsWith(QLatin1String(".XLS"));
        // Compound document for .xls, zip archive for .xlsx.
        EXPECT_TRUE(legacy ? bytes.startsWith("\xD0\xCF\x11\xE0") : bytes.startsWith("PK")) << name;
    }

    // freexl reads the .xls result back, so cell contents are compared for that format; the .xlsx
    // files are checked by their first bytes.
    FreexlFile book(path(QStringLiteral("conferencia.XLS")));
    ASSERT_TRUE(book.ok());
    const auto [rows, columns] = book.dimensions();
    // One row more than the orders, because row 0 holds the captions.
    EXPECT_EQ(rows, unsigned(expected.size() + 1));
    EXPECT_EQ(columns, 7u); // the hidden status is not exported
    const QStringList captions{QString(), QStringLiteral("Pedido"), QStringLiteral("Razão Social"),
                               QStringLiteral("Cidade"), QStringLiteral("Peso"), QStringLiteral("Volumes"),
                               QStringLiteral("Emissão")};
    // Starts at 1 to pass over the check column; the empty first caption just keeps the indexes
    // aligned.
    for (unsigned short column = 1; column < columns; ++column)
        EXPECT_EQ(book.text(0, column), captions[column]);
    for (int row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(qint64(book.number(unsigned(row + 1), 1)), expected[row]);
        // Sheet rows follow the view, so each one is mapped back to its dataset row before the
        // values are compared.
        const int datasetRow = grid->proxy().datasetRow(row);
        EXPECT_DOUBLE_EQ(book.number(unsigned(row + 1), 4), dataset.value(datasetRow, "TOTAL_PESO").toDouble());
        EXPECT_EQ(qint64(book.number(unsigned(row + 1), 0)), dataset.value(datasetRow, "SELECIONADO").toInt());
        // The date must arrive as a real date cell, since plain text could not be sorted or
        // calculated with in a spreadsheet.
        EXPECT_EQ(book.cell(unsigned(row + 1), 6).type, FREEXL_CELL_DATE);
    }
    EXPECT_EQ(book.text(1, 2), QStringLiteral("Padaria São João"));
}

TEST(WorkbookExportFormats, KeepsNumberFormatsAndSpellsMinutesForSpreadsheets)
{
    using platform::WorkbookExport;
    // The flag is true for date patterns. Minutes are "nn" in grid formats but "mm" after the
    // hours in a spreadsheet, so "hh:nn" is rewritten while the month's "mm" and number formats
    // stay as they are.
    EXPECT_EQ(WorkbookExport::spreadsheetFormat(QStringLiteral("##,##0.00"), false), QStringLiteral("##,##0.00"));
    EXPECT_EQ(WorkbookExport::spreadsheetFormat(QString(), false), QString());
    EXPECT_EQ(WorkbookExport::spreadsheetFormat(QStringLiteral("dd/mm/yyyy"), true), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(WorkbookExport::spreadsheetFormat(QStringLiteral("dd/mm/yyyy hh:nn"), true),
              QStringLiteral("dd/mm/yyyy hh:mm"));
}

// ---- Printing ---------------------------------------------------------------------------------

int pdfPages(const QByteArray& pdf)
{
    // A PDF also has "/Type /Pages" nodes that group pages; the lookahead rejects a following "s"
    // or word character, so just single pages are counted.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    int count = 0;
    // Latin-1 maps every byte to one character, so binary streams inside the PDF cannot upset the
    // decoding.
    auto matches = page.globalMatch(QString::fromLatin1(pdf));
    while (matches.hasNext()) {
        matches.next();
        ++count;
    }
    return count;
}

TEST(GridPrinterPage, IsLandscapeA4WithHalfInchMargins)
{
    QPrinter printer(QPrinter::HighResolution);
    platform::GridPrinter::applyPageSettings(printer);
    const QPageLayout layout = printer.pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // Half an inch is 12.7 mm; the tolerance absorbs the conversion between page units.
    for (double side : {margins.left(), margins.top(), margins.right(), margins.bottom()})
        EXPECT_NEAR(side, 12.7, 0.01);
}

TEST_F(GridTest, PrintsTheViewToPdf)
{
    grid->filterEdit().setText(QStringLiteral("Campinas"));
    const platform::GridPrinter printer(grid->view(), QStringLiteral("Pedidos Inconsistentes"));
    ASSERT_EQ(printer.rowCount(), 2);
    // Hidden columns are left out, so column 4 is Peso here as it is in the export.
    ASSERT_EQ(printer.columnCount(), 7);
    EXPECT_EQ(printer.caption(4), QStringLiteral("Peso"));
    EXPECT_EQ(printer.text(0, 4), QStringLiteral("10,00"));
    EXPECT_EQ(printer.text(1, 2), QStringLiteral("Quitanda Central"));
    EXPECT_TRUE(printer.alignment(4) & Qt::AlignRight);
    EXPECT_TRUE(printer.alignment(2) & Qt::AlignLeft);
    const QString target = path(QStringLiteral("grid.pdf"));
    EXPECT_EQ(printer.printToPdf(target), 1);
    const QByteArray pdf = contentOf(target);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // Compares the page count that printToPdf returned with the pages really written to the file.
    EXPECT_EQ(pdfPages(pdf), 1);

    grid->filterEdit().clear();
    // With the filter cleared there are 125 rows, too many for one page. The exact number depends
    // on font metrics, so the test asks for more than one page and for agreement with the file.
    for (int i = 0; i < 120; ++i)
        dataset.appendRow({qint64(0), qint64(1000 + i), "Cliente", "Cidade", "F", 1.0, 1.0, Value()});
    const QString longer = path(QStringLiteral("longo.pdf"));
    const int pages = platform::GridPrinter(grid->view()).printToPdf(longer);
    EXPECT_GT(pages, 1);
    EXPECT_EQ(pdfPages(contentOf(longer)), pages);

    // The folders do not exist, and that must surface as an exception, not as a page count.
    EXPECT_THROW(printer.printToPdf(path(QStringLiteral("sem/pasta/grid.pdf"))), norva::Error);
}

TEST_F(GridTest, NonModalPreviewOutlivesTheGrid)
{
    // The GridPrinter is a temporary that ends with this statement, so the preview cannot lean on
    // it. QPointer turns null by itself once the dialog is deleted.
    QPointer<QPrintPreviewDialog> preview = platform::GridPrinter(grid->view()).preview(nullptr, false);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->isModal());
    // The grid goes away while the preview is open; processing events then gives the dialog a
    // chance to repaint without it.
    grid.reset();
    QApplication::processEvents();
    preview->close();
    QApplication::processEvents();
    // processEvents does not carry out deferred deletes posted outside a running event loop, so
    // they are sent explicitly. Without this the pointer would still be set below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
}

} // namespace

TEST(GridExportNameTest, NameWithoutExtensionTakesTheChosenType)
{
    const QString xlsx = platform::QtDialogs::toQtFilter(QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX"));
    const QString xls = platform::QtDialogs::toQtFilter(QStringLiteral("Excel XLS (*.xls)|*.XLS"));
    struct Case {
        QString typed;
        QString filter;
        QString chosen;
    };
    // An extension already typed is kept, with its case, even against the chosen filter. A dot in
    // a folder name such as "pasta.v2" does not count as one, and without a filter the name stays
    // as typed. The added extension is in small letters although the pattern is in capitals.
    const Case cases[] = {
        {QStringLiteral("/tmp/conferencia"), xlsx, QStringLiteral("/tmp/conferencia.xlsx")},
        {QStringLiteral("/tmp/conferencia"), xls, QStringLiteral("/tmp/conferencia.xls")},
        {QStringLiteral("/tmp/conferencia.XLS"), xlsx, QStringLiteral("/tmp/conferencia.XLS")},
        {QStringLiteral("/tmp/pasta.v2/conferencia"), xlsx, QStringLiteral("/tmp/pasta.v2/conferencia.xlsx")},
        {QStringLiteral("/tmp/conferencia"), QString(), QStringLiteral("/tmp/conferencia")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::QtDialogs::withChosenExtension(c.typed, c.filter), c.chosen) << qPrintable(c.typed);
}
