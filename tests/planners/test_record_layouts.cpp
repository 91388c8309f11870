/*
 * Feeds rows kept in fixture folders through the planner layouts and compares the bytes with an
 * expected file kept beside them. Each fixture case carries a function of one common signature, so
 * a single test body serves every layout: it loads the rows, and the detail rows when there are
 * some, into text datasets, hands them to the function and compares the result whole. Two groups
 * at the end build their rows in code instead: one pins the decimal mark of customer coordinates,
 * the other the rules of records joined by a separator.
 */
#include "db/Dataset.h"
#include "planners/RemittanceFiles.h"
#include "planners/U_ArquivoRoteirizador.h"
#include "planners/pathfind/U_ExportacaoPathFindClientes.h"
#include "planners/pathfind/U_ExportacaoPathFindPedidos.h"
#include "planners/pathfind/U_ExportacaoPathFindProdutos.h"
#include "planners/pathfind/U_ExportacaoPathFindVeiculos.h"
#include "planners/roadnet/U_ExportacaoRoadnetPedidos.h"
#include "planners/roadnet/U_ExportacaoRoadnetProdutos.h"
#include "test_dispatch_support.h"

#include <QSet>

#include <memory>

namespace {

using dispatchtest::fixturePath;
using dispatchtest::readFile;

// A rows file of a fixture folder: a line of column names, then a line per row, tab-separated UTF-8;
// the texts the statement or the grid gives for each column.
std::unique_ptr<db::Dataset> readRows(const QString& relative)
{
    QList<QByteArray> lines = readFile(fixturePath(relative)).split('\n');
    // A file that ends in a newline splits into one piece too many: "a\nb\n" gives "a", "b" and an
    // empty one. Just that last piece goes; a blank line further up still becomes a row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    auto rows = std::make_unique<db::Dataset>();
    if (lines.isEmpty())
        return rows;
    const QStringList columns = QString::fromUtf8(lines.takeFirst()).split(u'\t');
    // Every column is declared as text so that a figure reaches the layout spelled as in the file;
    // "120.00" must not come back as 120.
    rows->defineColumns(columns, std::vector<db::Value::Kind>(size_t(columns.size()), db::Value::Kind::Text));
    for (const QByteArray& line : lines) {
        std::vector<db::Value> values;
        // The split keeps empty parts, so two tabs in a row give an empty value and the later
        // values stay under their own columns.
        for (const QString& value : QString::fromUtf8(line).split(u'\t'))
            values.emplace_back(value);
        rows->appendRow(values);
    }
    return rows;
}

using Format = QByteArray (*)(const db::Dataset& rows, const db::Dataset* details);

QByteArray inLayout(const platform::RecordLayout& layout, const db::Dataset& rows)
{
    return platform::formatRecords(layout, DatasetRows(rows));
}

// The second parameter has no name because these layouts take no detail rows; it is there to fit
// the Format signature.
QByteArray clientesPathFind(const db::Dataset& rows, const db::Dataset*) { return inLayout(registroClienteRemessa(), rows); }
QByteArray produtosPathFind(const db::Dataset& rows, const db::Dataset*) { return inLayout(registroProdutoRemessa(), rows); }
QByteArray veiculosPathFind(const db::Dataset& rows, const db::Dataset*) { return inLayout(registroVeiculoRemessa(), rows); }

// Orders and items share one file here, the items continuing the line of their order. The items
// are dereferenced at once, so a case that uses this function must name a details file.
QByteArray pedidosPathFind(const db::Dataset& rows, const db::Dataset* items)
{
    const DatasetRows orders(rows);
    const DatasetRows itemRows(*items);
    const platform::RecordFormatter formatter(registroPedidoRemessa(), orders, registroItemPedidoRemessa(), itemRows,
                                              kPedidoDoItem);
    return formatter.lines(0, formatter.rowCount());
}

// The true argument asks for coordinates with a decimal comma; the PathFind call above leaves it
// out and keeps the point.
QByteArray clientesRoadnet(const db::Dataset& rows, const db::Dataset*) { return inLayout(registroClienteRemessa(true), rows); }
QByteArray produtosRoadnet(const db::Dataset& rows, const db::Dataset*) { return inLayout(registroProdutoRoadnet(), rows); }
QByteArray pedidosRoadnet(const db::Dataset& rows, const db::Dataset*) { return inLayout(registroPedidoRoadnet(), rows); }

// The item file of the orders' items, numbered in the order of the order file.
QByteArray itensPedidosRoadnet(const db::Dataset& rows, const db::Dataset* items)
{
    return platform::formatRecords(registroItemRoadnet(), itensRoadnet(DatasetRows(rows), DatasetRows(*items)));
}

QByteArray pedidosRoteirizador(const db::Dataset& rows, const db::Dataset*)
{
    QList<TPedidoRoteirizador> pedidos;
    // Each row becomes a record, with no check for repeated order numbers, unlike the customers
    // below.
    for (int row = 0; row < rows.rowCount(); ++row)
        pedidos.append(TPedidoRoteirizador::fromRow(rows, row));
    return platform::formatRecords(TArquivoRoteirizador::layoutPedido(), TArquivoRoteirizador::linhas(pedidos));
}

// One customer per code, from its first selected row, as the dispatch builds them.
QByteArray clientesRoteirizador(const db::Dataset& rows, const db::Dataset*)
{
    QList<TClienteRoteirizador> clientes;
    // The set just answers whether a code was seen, while the list keeps the order of the rows,
    // which a QSet would lose. Codes 5, 7, 5 give customers 5 and 7, and the third row is dropped.
    QSet<QString> codigos;
    for (int row = 0; row < rows.rowCount(); ++row) {
        TClienteRoteirizador cliente = TClienteRoteirizador::fromRow(rows, row);
        if (!codigos.contains(cliente.FId)) {
            codigos.insert(cliente.FId);
            clientes.append(cliente);
        }
    }
    return platform::formatRecords(TArquivoRoteirizador::layoutCliente(), TArquivoRoteirizador::linhas(clientes));
}

// Expected file of a fixture folder, the rows that make it and the layout they go through.
struct LayoutCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold characters
    // googletest accepts there.
    const char* name;
    const char* expected;
    const char* rows;
    const char* details; // rows that continue the lines, when any
    // Receives a null details pointer whenever the case names no details file.
    Format format;
};

// googletest finds this by argument lookup and shows the expected file's path when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.expected; }

class RecordLayoutFixture : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RecordLayoutFixture, RowsGiveTheExpectedFileByteForByte)
{
    const LayoutCase& c = GetParam();
    const std::unique_ptr<db::Dataset> rows = readRows(QString::fromLatin1(c.rows));
    // A fixture with a header and no rows must stop here: no rows against an empty expected file
    // would compare equal and prove nothing.
    ASSERT_GT(rows->rowCount(), 0) << c.rows;
    const std::unique_ptr<db::Dataset> details = c.details ? readRows(QString::fromLatin1(c.details)) : nullptr;
    const QByteArray expected = readFile(fixturePath(QString::fromLatin1(c.expected)));
    ASSERT_FALSE(expected.isEmpty()) << c.expected;
    // The comparison is on bytes, so encoding, padding and line ends count as much as the values.
    EXPECT_EQ(c.format(*rows, details.get()), expected);
}

// Some cases share a rows file: the Roadnet orders and items both read Pedido.rows.tsv, and the
// generic orders and customers both read selected.rows.tsv. A change to either one touches two
// expected files.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RecordLayoutFixture,
    ::testing::Values(
        LayoutCase{"PathFindCustomers", "pathfind/dispatch/REMESSA_CLIENTE.txt", "pathfind/dispatch/REMESSA_CLIENTE.rows.tsv",
                   nullptr, clientesPathFind},
        LayoutCase{"PathFindProducts", "pathfind/dispatch/REMESSA_PRODUTO.txt", "pathfind/dispatch/REMESSA_PRODUTO.rows.tsv",
                   nullptr, produtosPathFind},
        LayoutCase{"PathFindOrders", "pathfind/dispatch/REMESSA_PEDIDO.txt", "pathfind/dispatch/REMESSA_PEDIDO.rows.tsv",
                   "pathfind/dispatch/REMESSA_PEDIDO.items.tsv", pedidosPathFind},
        LayoutCase{"PathFindVehicles", "pathfind/vehicles/REMESSA_VEICULO.txt", "pathfind/vehicles/REMESSA_VEICULO.rows.tsv",
                   nullptr, veiculosPathFind},
        LayoutCase{"RoadnetOrders", "roadnet/dispatch/Pedido.txt", "roadnet/dispatch/Pedido.rows.tsv", nullptr,
                   pedidosRoadnet},
        LayoutCase{"RoadnetItems", "roadnet/dispatch/Produto.txt", "roadnet/dispatch/Pedido.rows.tsv",
                   "roadnet/dispatch/Produto.rows.tsv", itensPedidosRoadnet},
        LayoutCase{"RoadnetCustomers", "roadnet/dispatch/REMESSA_CLIENTE.txt", "roadnet/dispatch/REMESSA_CLIENTE.rows.tsv",
                   nullptr, clientesRoadnet},
        LayoutCase{"RoadnetProducts", "roadnet/dispatch/REMESSA_PRODUTO.txt", "roadnet/dispatch/REMESSA_PRODUTO.rows.tsv",
                   nullptr, produtosRoadnet},
        LayoutCase{"GenericOrders", "generic/dispatch/PED.txt", "generic/dispatch/selected.rows.tsv", nullptr,
                   pedidosRoteirizador},
        LayoutCase{"GenericCustomers", "generic/dispatch/CLI.txt", "generic/dispatch/selected.rows.tsv", nullptr,
                   clientesRoteirizador}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(RecordLayouts, CustomerCoordinatesWithCommas)
{
    db::Dataset rows;
    const QStringList columns = {QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("ENDERECO"),
                                 QStringLiteral("MUNICIPIO"), QStringLiteral("BAIRRO"), QStringLiteral("ESTADO"),
                                 QStringLiteral("CEP"), QStringLiteral("CANAL"), QStringLiteral("SITUACAO"),
                                 QStringLiteral("LATITUDE"), QStringLiteral("LONGITUDE"), QStringLiteral("HORA_INICIAL"),
                                 QStringLiteral("HORA_FINAL"), QStringLiteral("CNPJ")};
    rows.defineColumns(columns, std::vector<db::Value::Kind>(size_t(columns.size()), db::Value::Kind::Text));
    rows.appendRow({"1", "A", "B", "C", "D", "SP", "1", "X", "0", "-23.5505", "-46.6333", "0000", "0000", "1"});
    const DatasetRows customers(rows);
    // Latitude starts at offset 193 and longitude at 204, each left-aligned in 11 positions:
    // "-23,5505" is 8 characters and takes 3 blanks. The comma replaces the point without moving
    // the fields.
    EXPECT_EQ(platform::RecordFormatter(registroClienteRemessa(true), customers).line(0).mid(193, 22),
              QStringLiteral("-23,5505   -46,6333   "));
    EXPECT_EQ(platform::RecordFormatter(registroClienteRemessa(), customers).line(0).mid(193, 22),
              QStringLiteral("-23.5505   -46.6333   "));
}

// A separated record: fields joined by the separator, texts as they are, except that what would split
// a field or a line becomes a blank.
struct SeparatedCase {
    const char* name;
    QString value;
    // When true, the separator also follows the last field.
    bool closed;
    QString line;
};

void PrintTo(const SeparatedCase& c, std::ostream* out) { *out << c.name; }

class SeparatedRecordTest : public ::testing::TestWithParam<SeparatedCase> {};

TEST_P(SeparatedRecordTest, KeepsOneFieldPerValueAndOneLinePerRow)
{
    const SeparatedCase& c = GetParam();
    // The literal holds a separator on purpose: it belongs to the layout and must come out
    // untouched, while the same character inside a value turns into a blank.
    const platform::RecordLayout layout{{campo::livre("A"), campo::literal("x;y"), campo::livre("B")}, {}, {},
                                        QStringLiteral(";"), c.closed};
    platform::TextRows rows({QStringLiteral("A"), QStringLiteral("B")});
    // The blanks around b must survive, which shows that a separated field is neither trimmed nor
    // padded.
    rows.append({c.value, QStringLiteral(" b ")});
    EXPECT_EQ(platform::RecordFormatter(layout, rows).line(0), c.line);
}

// Each offending character becomes one blank, so lengths do not change: in "a\r\nb\rc\nd" the CR
// LF pair gives two blanks and the lone CR and LF one each. An empty value still keeps its
// separator, which leaves the later fields in place.
INSTANTIATE_TEST_SUITE_P(
    Values, SeparatedRecordTest,
    ::testing::Values(SeparatedCase{"Plain", QStringLiteral(" a "), false, QStringLiteral(" a ;x;y; b ")},
                      SeparatedCase{"Closed", QStringLiteral("a"), true, QStringLiteral("a;x;y; b ;")},
                      SeparatedCase{"Empty", QString(), false, QStringLiteral(";x;y; b ")},
                      SeparatedCase{"Separator", QStringLiteral("a;b;"), false, QStringLiteral("a b ;x;y; b ")},
                      SeparatedCase{"LineBreaks", QStringLiteral("a\r\nb\rc\nd"), false, QStringLiteral("a  b c d;x;y; b ")},
                      SeparatedCase{"OnlyALineFeedAtTheEnd", QStringLiteral("a\n"), false, QStringLiteral("a ;x;y; b ")}),
    [](const ::testing::TestParamInfo<SeparatedCase>& info) { return std::string(info.param.name); });

} // namespace
