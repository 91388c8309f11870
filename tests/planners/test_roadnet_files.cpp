/*
 * Checks the text files written for Roadnet, both by a dispatch through the console and by direct
 * calls of the customer and product exports. The dispatch tests arrange rows and files first, then
 * open the console, select orders and call gerar(); afterwards they compare m_result, the folder,
 * the registered file names and the recorded dialogs. The two export tests prepare the key lists,
 * hand a query to the export function and read the file back by the path it returns. Expected file
 * names carry the server's date, so they are built at run time.
 */
#include "support/FolderFiles.h"
#include "test_dispatch_support.h"
#include "planners/roadnet/U_ExportacaoRoadnetClientes.h"
#include "planners/roadnet/U_ExportacaoRoadnetProdutos.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

using namespace dispatchtest;
using Kind = platform::ScriptedDialogs::Kind;

// Company 5 dispatches with the Roadnet layout. Order 90017's representative (4) has no name; order
// 90018 gets a third item and its representative a name with the file's separator in it.
class RoadnetDispatchTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        exec(QStringLiteral("UPDATE norva_fin.representante SET razao_social = 'CARLOS; EDUARDO REPRESENTAÇÕES LTDA'"
                            " WHERE codigo_representante = 1"));
        // With quantity 4, average weight 1.0 and unit value 10, this row is the one expected to
        // show 40 and 4.00 in the item file.
        exec(QStringLiteral("INSERT INTO norva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                            " quantidade, quantidade_expedido, quantidade_peso, tipo_unidade_medida, peso_medio_estoque,"
                            " expedido, modo_embarque, valor_unitario, rotulo)"
                            " VALUES (900189, 90018, 3, 4, NULL, NULL, 'U', 1.0, 0, NULL, 10, NULL)"));
        // The day comes from the database server and not from the local clock; the expected names
        // are built from it in this same format.
        m_date = serverDate(QStringLiteral("DD-MM-YYYY"));
    }

    // Registered names are compared with this text as a whole, so the folder and the '/' have to
    // match too, not just the file name.
    QString path(const QString& name) const { return m_folder + u'/' + name; }

    // The ";"-separated fields of each line of a file, in file order.
    QList<QStringList> fields(const QString& name) const
    {
        QList<QStringList> result;
        for (const QByteArray& line : lines(name)) {
            // lines() leaves the CR on the line, and it has to go before the split or it would
            // stick to the last field. This is an EXPECT because ASSERT macros need a function
            // that returns void.
            EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
            result << QString::fromLatin1(line.chopped(1)).split(u';');
        }
        return result;
    }

    QString m_date;
};

TEST_F(RoadnetDispatchTest, WritesOrderAndItemFilesAndRegistersTheOrderFile)
{
    openDemoConsole(5);
    // The item file is expected to hold five lines for these two orders: two items of 90017, and
    // three of 90018 with the one added in SetUp.
    select({90017, 90018});
    ASSERT_TRUE(gerar()) << m_dialogs.last().toStdString();

    const QString orderFile = QStringLiteral("Pedido-%1.txt").arg(m_date);
    const QString itemFile = QStringLiteral("Produto-%1.txt").arg(m_date);
    EXPECT_EQ(files(), QStringList({orderFile, itemFile}));
    // The order of this list matters: the order file comes first, then the item file.
    EXPECT_EQ(m_result.files, QStringList({path(orderFile), path(itemFile)}));
    EXPECT_EQ(registered({90017, 90018}), 2);
    // Both orders are registered under the order file; the item file's path is not what the
    // register keeps.
    EXPECT_EQ(registeredFile(90017), path(orderFile));
    EXPECT_EQ(registeredFile(90018), path(orderFile));
    EXPECT_TRUE(m_progress.labels.contains(QStringLiteral("Gerando arquivo %1...").arg(path(orderFile))));
    EXPECT_EQ(m_dialogs.texts(Kind::Information), QStringList{QStringLiteral("Arquivos gerados com sucesso!")});

    const QList<QStringList> orders = fields(orderFile);
    ASSERT_EQ(orders.size(), 2);
    // The test does not fix which order is written first, so the lines are looked up by order
    // number.
    QHash<QString, QStringList> byOrder;
    for (const QStringList& order : orders) {
        // Checked before any field is used by index. A separator at the end of a line would count
        // as one more, empty field.
        ASSERT_EQ(order.size(), 7) << order.join(u';').toStdString();
        byOrder.insert(order.at(0), order);
    }
    const QStringList unnamed = byOrder.value(QStringLiteral("90017"));
    // value() gives an empty list for an order that is not in the file; stopping here tells that
    // apart from wrong fields.
    ASSERT_FALSE(unnamed.isEmpty());
    // The representative without a name still takes up a field, which stays empty, so the later
    // fields keep their places.
    EXPECT_EQ(unnamed.mid(1, 3), QStringList({QStringLiteral("111"), QStringLiteral("4"), QString()}));
    const QStringList separated = byOrder.value(QStringLiteral("90018"));
    ASSERT_FALSE(separated.isEmpty());
    // The ';' in the name becomes a space next to the one already there, hence two spaces, and Ç
    // and Õ lose their marks. Left as it was, the ';' would have split the name into two fields.
    EXPECT_EQ(separated.mid(1, 3),
              QStringList({QStringLiteral("110"), QStringLiteral("1"), QStringLiteral("CARLOS  EDUARDO REPRESENTACOES LTDA")}));

    // Items follow the order file's order and are numbered across both orders.
    const QList<QStringList> items = fields(itemFile);
    ASSERT_EQ(items.size(), 5);
    QStringList itemOrders;
    for (int line = 0; line < items.size(); ++line) {
        ASSERT_EQ(items[line].size(), 6) << items[line].join(u';').toStdString();
        // The last field is a running number from 1 to 5 that does not start again at the second
        // order.
        EXPECT_EQ(items[line].at(5), QString::number(line + 1));
        itemOrders << items[line].at(0);
    }
    const QString first = orders.first().at(0);
    const QString second = orders.last().at(0);
    EXPECT_EQ(itemOrders.count(first), first == QStringLiteral("90018") ? 3 : 2);
    EXPECT_EQ(itemOrders.mid(0, itemOrders.count(first)), QStringList(itemOrders.count(first), first));
    EXPECT_EQ(itemOrders.mid(itemOrders.count(first)), QStringList(itemOrders.count(second), second));
    // The loop checks the added item only if it meets it; without this flag a missing item would
    // pass unnoticed.
    bool added = false;
    for (const QStringList& item : items)
        if (item.at(0) == QStringLiteral("90018") && item.at(1) == QStringLiteral("1003")) {
            added = true;
            EXPECT_EQ(item.mid(3, 2), QStringList({QStringLiteral("40"), QStringLiteral("4.00")}));
        }
    EXPECT_TRUE(added);
}

// A second dispatch of the day, from "Enviados", takes the next free name of each file on its own.
TEST_F(RoadnetDispatchTest, ResendFromEnviadosCountsEachFileNameApart)
{
    // The order already has an integration row that names ROADNET.txt, so the check of
    // registeredFile() below shows that the resend put the new name in its place.
    exec(QStringLiteral("INSERT INTO norva_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido, situacao_pedido,"
                        " situacao_integracao, nome_arquivo) VALUES (990017, 90017, 'F', 'E', 'ROADNET.txt')"));
    // The folder has to exist before the dispatch, because a file is put into it first.
    ASSERT_TRUE(QDir().mkpath(m_folder));
    // Only the item file's plain name is taken. The item file must therefore move on to "_1" while
    // the order file still gets its name without a number.
    testsupport::putFile(path(QStringLiteral("Produto-%1.txt").arg(m_date)), "perdido");
    openDemoConsole(5, Page::Enviados);
    select({90017}, Page::Enviados);
    ASSERT_TRUE(gerar()) << m_dialogs.last().toStdString();

    const QString orderFile = path(QStringLiteral("Pedido-%1.txt").arg(m_date));
    const QString itemFile = path(QStringLiteral("Produto-%1_1.txt").arg(m_date));
    EXPECT_EQ(m_result.files, QStringList({orderFile, itemFile}));
    EXPECT_EQ(registeredFile(90017), orderFile);
    EXPECT_EQ(lines(QFileInfo(orderFile).fileName()).size(), 1);
    EXPECT_EQ(lines(QFileInfo(itemFile).fileName()).size(), 2);
    EXPECT_EQ(m_dialogs.texts(Kind::Error), QStringList());
}

// The item file fails after the order file has its name: neither stays and no order counts as sent.
TEST_F(RoadnetDispatchTest, FailingItemFileLeavesNoFileAndRegistersNothing)
{
    // Set before gerar() so that it runs in the middle of the dispatch, while the item file still
    // has its hidden temporary name. Removing that file makes the dispatch fail after the rows
    // were handled.
    m_progress.atLastRow = [this] {
        const QStringList temporaries =
            QDir(m_folder).entryList({QStringLiteral(".Produto-*")}, QDir::Files | QDir::Hidden);
        // A failed ASSERT in here leaves only the lambda, not the test; the dispatch would go on
        // with the temporary file in place.
        ASSERT_EQ(temporaries.size(), 1);
        QFile::remove(path(temporaries.first()));
    };
    openDemoConsole(5);
    select({90017, 90018});
    EXPECT_FALSE(gerar());

    const QStringList errors = m_dialogs.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral(
        "Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: Não foi possível gravar o arquivo")))
        << errors.first().toStdString();
    // Hidden files are listed as well, so a temporary file left behind would also fail the test.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(registered({90017, 90018}), 0);
    EXPECT_TRUE(m_result.files.isEmpty());
}

TEST_F(DispatchTest, RoadnetCustomerFileHasCommaCoordinatesAndSaysItIsDone)
{
    // The list is emptied before order 90016 goes in, so that keys from earlier work cannot add
    // customers to the single record expected below.
    ApagaClausulaIn(session(), 1);
    InsereClausulaIn(session(), 1, 90016);
    db::Query clientes(session(), RemittanceStatements::qryRemessaCliente());
    const QString path = ExportarClientesRoadnet({session(), m_dialogs, m_progress}, m_folder, 3, clientes);
    ASSERT_FALSE(path.isEmpty()) << m_dialogs.last().toStdString();
    // The export closes the query it was handed, so a caller cannot go on reading from it.
    EXPECT_FALSE(clientes.isOpen());
    EXPECT_EQ(path, m_folder + QStringLiteral("/REMESSA_CLIENTE-%1.txt").arg(serverDate(QStringLiteral("DD-MM-YYYY"))));
    const QList<QByteArray> records = lines(QFileInfo(path).fileName());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().size(), 238);
    // The two coordinates fill 11 bytes each from byte 193 on: eight characters with a decimal
    // comma, then three spaces.
    EXPECT_EQ(records.first().mid(193, 22), QByteArray("-23,5505   -46,6333   "));
    EXPECT_EQ(m_dialogs.last(), QStringLiteral("Arquivo gerado com sucesso!"));
}

TEST_F(DispatchTest, RoadnetInitialLoadProductsEndEachLineWithTheSeparator)
{
    ApagaClausulaIn(session(), 3);
    ApagaClausulaIn(session(), 4);
    exec(QStringLiteral("UPDATE norva_ven.produto SET descricao = 'ALCATRA; BOVINA' WHERE sequencial_produto = 2"));
    // Added after both lists were emptied; the other way round, the pair could be wiped again.
    addGroupPair(1, 1);
    db::Query produtos(session(), RemittanceStatements::qryCargaInicialProduto());
    const QString path = ExportarProdutosRoadnet({session(), m_dialogs, m_progress}, m_folder, 3,
                                                 ModoProdutos::CargaInicial, produtos);
    ASSERT_FALSE(path.isEmpty()) << m_dialogs.last().toStdString();
    EXPECT_EQ(path, m_folder + QStringLiteral("/REMESSA_PRODUTO-%1.txt").arg(serverDate(QStringLiteral("DD-MM-YYYY"))));
    const QList<QByteArray> records = lines(QFileInfo(path).fileName());
    // The ';' inside the description is written as a space, which leaves two spaces between the
    // words.
    EXPECT_TRUE(records.contains(QByteArray("1002;ALCATRA  BOVINA;\r"))) << records.join('\n').toStdString();
    for (const QByteArray& record : records) {
        EXPECT_TRUE(record.endsWith(";\r")) << record.toStdString();
        // One separator follows the code and one ends the line; a ';' left in a description would
        // make it three.
        EXPECT_EQ(record.count(';'), 2) << record.toStdString();
    }
    EXPECT_EQ(m_dialogs.last(), QStringLiteral("Arquivo gerado com sucesso!"));
}

} // namespace
