/*
 * Checks the three order lists by writing orders into the test database, opening the lists and
 * reading back their rows and columns. Most tests insert OrderRow values whose defaults make a
 * pending order and change just the fields under test, then go through `list()`, which keeps one
 * query for each page and reopens it on every call. The SQL expressions for an item's units,
 * weight and value are also evaluated apart from the lists, over a single made-up row. The last
 * test looks at orders the demo data already holds.
 */
#include "db/Query.h"
#include "core/Progress.h"
#include "core/ScriptedDialogs.h"
#include "planners/OrderStatements.h"
#include "planners/CompanyParameters.h"
#include "planners/OrderLists.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using Page = OrderTab;
using Number = std::optional<double>;
using Text = std::optional<QString>;

// An absent number becomes an empty db::Value rather than zero. The item cases depend on the
// difference, as a null and a zero weight can lead to different results.
db::Value valueOf(const Number& n) { return n ? db::Value(*n) : db::Value(); }
db::Value valueOf(const Text& t) { return t ? db::Value(*t) : db::Value(); }
// QDateTime has no optional wrapper here; an invalid moment plays the part of a missing one.
db::Value valueOf(const QDateTime& moment) { return moment.isValid() ? db::Value(moment) : db::Value(); }

// Leaving out the time gives midnight, which the period test uses to sit exactly on the edge of a
// day.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// One order of the fixtures; by default a closed, billed order of company 3 in March 2020 with one
// unlabelled item, for the fixture customer.
struct OrderRow {
    // Also stored as the order number and used as the base of the item ids, so ids must be unique
    // within a test.
    qint64 id = 0;
    qint64 company = 3;
    qint64 customer = 95001;
    // When set, the list shows this customer's code, name and address in place of those of
    // `customer`.
    std::optional<qint64> deliveryCustomer{};
    // SetUp creates one delivery place, 95001, belonging to customer 95001.
    std::optional<qint64> place{};
    // An order without a category stays out of Pendentes but can still appear in Inconsistentes.
    std::optional<qint64> category = 1;
    int closed = 1;
    QString status = QStringLiteral("F");
    // 'B' moves an order from Pendentes to Inconsistentes; the tests also use 'H', which leaves it
    // pending.
    Text sefaz{};
    // Which of these three dates the period is compared with depends on the company's filter
    // letter, so a test of the period sets all of them.
    QDateTime issued = at(2020, 3, 10, 9);
    QDateTime billed = at(2020, 3, 11, 15);
    QDateTime delivery = at(2020, 3, 12);
    // Hours as decimal numbers: 8 to 9.5 gives a TEMPO_SERVICO of 1.5, and an order with neither
    // hour gets 20.
    Number startHour{};
    Number endHour{};
    Text remark{};
    // One entry makes one item, so the length of this vector is the number of items. An empty Text
    // is an item without a label, and an order whose items all have labels is not listed.
    std::vector<Text> itemLabels = {Text()};
};

class OrderListsTest : public testsupport::DatabaseTest {
protected:
    // The base class must run first, as `exec` needs its session. Customer 95001 is complete and
    // has an entity with a telephone and a delivery place. Customer 95002 has no entity, number,
    // district or postal code, so it shows what the list puts in place of missing data.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec(QStringLiteral(
            "INSERT INTO norva_ven.entidade (id_entidade, nome, tipo_pessoa) VALUES (95001, 'FIXTURE', 'J');"
            "INSERT INTO norva_ven.entidade_telefone (id_entidade_telefone, id_entidade, tipo, ddd, numero, principal)"
            " VALUES (95001, 95001, 'C', '19', '3251-4000', 1);"
            "INSERT INTO norva_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, endereco, numero,"
            " bairro, cidade, uf, cep, id_entidade, sequencial_regiao_venda, sequencial_tipo_cliente, codigo_representante)"
            " VALUES (95001, 'MERCADO FIXO LTDA', 'MERCADO FIXO DO BAIRRO NOVO', 'J', '12.345.678/0001-90', 'RUA DAS FLORES',"
            " '120', 'CENTRO', 'CAMPINAS', 'SP', '13010-100', 95001, 1, 1, 1),"
            " (95002, 'CLIENTE SEM NUMERO', NULL, 'F', NULL, 'ESTRADA VELHA', NULL, NULL, 'JUNDIAÍ', 'SP', NULL, NULL, NULL, 1, 1);"
            "INSERT INTO norva_fin.local_entrega (sequencial_local_entrega, codigo_cliente, descricao, endereco, numero,"
            " bairro, cidade, uf, cep) VALUES (95001, 95001, 'DEPÓSITO', 'AV. DO CONTORNO', '55', 'FUNCIONÁRIOS',"
            " 'BELO HORIZONTE', 'MG', '30.110-000');"));
    }

    // The queries were built on the session of the base class, so they are destroyed before that
    // class tears down. Left to the member destructors they would outlive its TearDown.
    void TearDown() override
    {
        for (auto& query : m_lists)
            query.reset();
        DatabaseTest::TearDown();
    }

    // Writes the order and then its items. Each item has no product, two units of type 'U' and a
    // price of 10, so by default it adds 2 to the quantity, nothing to the weight and 20 to the
    // value.
    void insert(const OrderRow& order)
    {
        db::Query query(session(), QStringLiteral(
            "INSERT INTO norva_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente,"
            " codigo_cliente_remessa, sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido,"
            " fechado, situacao, situacao_sintegra, data_emissao, data_faturamento, data_entrega, hora_inicial,"
            " hora_final, observacao) VALUES (:ID, :EMPRESA, :ID, :CLIENTE, :REMESSA, :LOCAL, 1, :CATEGORIA,"
            " :FECHADO, :SITUACAO, :SINTEGRA, :EMISSAO, :FATURAMENTO, :ENTREGA, :INICIO, :FIM, :OBS)"));
        // `:ID` stands twice in the statement, so one bind fills both the key and the order
        // number.
        query.bind(QStringLiteral("ID"), order.id)
            .bind(QStringLiteral("EMPRESA"), order.company)
            .bind(QStringLiteral("CLIENTE"), order.customer)
            .bind(QStringLiteral("REMESSA"), order.deliveryCustomer ? db::Value(*order.deliveryCustomer) : db::Value())
            .bind(QStringLiteral("LOCAL"), order.place ? db::Value(*order.place) : db::Value())
            .bind(QStringLiteral("CATEGORIA"), order.category ? db::Value(*order.category) : db::Value())
            .bind(QStringLiteral("FECHADO"), order.closed)
            .bind(QStringLiteral("SITUACAO"), order.status)
            .bind(QStringLiteral("SINTEGRA"), valueOf(order.sefaz))
            .bind(QStringLiteral("EMISSAO"), valueOf(order.issued))
            .bind(QStringLiteral("FATURAMENTO"), valueOf(order.billed))
            .bind(QStringLiteral("ENTREGA"), valueOf(order.delivery))
            .bind(QStringLiteral("INICIO"), valueOf(order.startHour))
            .bind(QStringLiteral("FIM"), valueOf(order.endHour))
            .bind(QStringLiteral("OBS"), valueOf(order.remark));
        query.execute();
        for (size_t i = 0; i < order.itemLabels.size(); ++i) {
            db::Query item(session(), QStringLiteral(
                "INSERT INTO norva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                " quantidade, tipo_unidade_medida, expedido, valor_unitario, rotulo)"
                " VALUES (:ITEM, :ID, NULL, 2, 'U', 0, 10, :ROTULO)"));
            // Order 96501 gets items 965010, 965011 and so on, which lets a test update one item
            // by its number. Ten items is the limit: an eleventh would take 965020, the first id
            // of order 96502.
            item.bind(QStringLiteral("ITEM"), order.id * 10 + qint64(i))
                .bind(QStringLiteral("ID"), order.id)
                .bind(QStringLiteral("ROTULO"), valueOf(order.itemLabels[i]));
            item.execute();
        }
    }

    // Only state 'E' makes an order count as sent. The row's own id repeats the order number, so a
    // test registers an order once and changes the state by an update.
    void registerSent(qint64 order, const QString& state)
    {
        db::Query query(session(), QStringLiteral(
            "INSERT INTO norva_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido, situacao_pedido,"
            " situacao_integracao, nome_arquivo) VALUES (:ID, :ID, 'F', :ESTADO, :ARQUIVO)"));
        query.bind(QStringLiteral("ID"), order).bind(QStringLiteral("ESTADO"), state);
        query.bind(QStringLiteral("ARQUIVO"), QStringLiteral("REMESSA_PEDIDO_%1.txt").arg(order));
        query.execute();
    }

    // An update, not an insert: for a company without a parameters row it changes nothing.
    void setFilter(qint64 company, const QString& letter)
    {
        db::Query query(session(), QStringLiteral(
            "UPDATE norva_ven.parametros SET roteirizar_pedidos_filtro = :LETRA WHERE codigo_empresa = :EMPRESA"));
        query.bind(QStringLiteral("LETRA"), letter).bind(QStringLiteral("EMPRESA"), company);
        query.execute();
    }

    // Returns the page's shared query, not a copy. The next call for the same page reopens that
    // query, so rows seen through an earlier reference are replaced, and a test that needs the old
    // ones must copy them first. Leaving out `named` asks for the full list, whereas an empty list
    // of names asks for no orders at all.
    db::Query& list(Page page, qint64 company = 3, QDate from = QDate(2020, 3, 1), QDate to = QDate(2020, 3, 31),
                    std::optional<QList<qint64>> named = std::nullopt)
    {
        // The page's numeric value is the index, so OrderTab must keep its three pages at 0 to 2.
        std::unique_ptr<db::Query>& query = m_lists[int(page)];
        if (!query)
            query = std::make_unique<db::Query>(session(), orderListStatement(page));
        // Opened on each call even when the query already exists, so data changed since the last
        // call is seen.
        openOrderList(*query, {company, from, to, page, named});
        return *query;
    }

    // Keeps the rows in the order the query returned them. Comparing the result with a fixed list
    // therefore checks the sorting by order number as well as the selection.
    static QList<qint64> orders(const db::Query& dataset)
    {
        QList<qint64> numbers;
        for (int row = 0; row < dataset.rowCount(); ++row)
            numbers << dataset.value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt();
        return numbers;
    }

    // Indexed by the value of the page; an entry stays empty until `list()` first asks for that
    // page.
    std::unique_ptr<db::Query> m_lists[3];
};

// QStringList equality is by position, so moving a column fails this test just as removing one
// does.
TEST_F(OrderListsTest, ColumnsAreTheAgreedOnes)
{
    const QStringList pending = {
        "SELECIONADO", "SEQUENCIAL_PEDIDO", "PEDIDO_INATIVO", "SITUACAO", "SITUACAO_SINTEGRA", "DATA_EMISSAO",
        "DATA_ENTREGA", "OBSERVACAO_PEDIDO", "TEMPO_SERVICO", "TOTAL_QTDE", "TOTAL_PESO", "VALOR_TOTAL",
        "CODIGO_CLIENTE", "RAZAO_SOCIAL", "NOME_FANTAZIA", "ENDERECO", "NUMERO", "BAIRRO", "CIDADE", "UF", "ESTADO",
        "CEP", "TELEFONE", "FAX", "ID_ENTRADA", "SEQUENCIAL_REGIAO_VENDA", "NOME", "SEQUENCIAL_ROMANEIO",
        "REPRESENTANTE", "CODIGO_REPRESENTANTE", "CGC", "TIPO_PESSOA", "INSCRICAO_ESTADUAL", "E_MAIL", "CONTATO",
        "ID_INTEGRACAO_RAVEX", "CODIGO_EMPRESA", "CONSULTA_SEFAZ", "DESCRICAO_TIPO_CLIENTE"};
    // Inconsistentes has the leading columns of the pending list up to and including
    // REPRESENTANTE, 29 of the 39; the `+ 1` keeps REPRESENTANTE itself.
    const QStringList inconsistent = pending.mid(0, pending.indexOf("REPRESENTANTE") + 1);
    // Enviados starts from those 29, loses three and gains the file name at the end, which makes
    // 27.
    QStringList sent = inconsistent;
    sent.removeAll("SITUACAO_SINTEGRA");
    sent.removeAll("NUMERO");
    sent.removeAll("SEQUENCIAL_ROMANEIO");
    sent << "NOME_ARQUIVO";

    // The declared column list and the columns the opened query really returns are checked
    // separately, so neither can drift from the other.
    EXPECT_EQ(OrderStatements::pendentesColumns(), pending);
    EXPECT_EQ(list(Page::Pendentes).columnNames(), pending);
    EXPECT_EQ(list(Page::Inconsistentes).columnNames(), inconsistent);
    EXPECT_EQ(list(Page::Enviados).columnNames(), sent);
}

// Each order has its three dates placed so that the filter letters select different sets. The
// period is the whole of March 2020 in every case.
TEST_F(OrderListsTest, PeriodAppliesToTheDateTheCompanyFilters)
{
    OrderRow issuedInMarch{.id = 96001, .issued = at(2020, 3, 10, 9), .billed = at(2020, 4, 5, 10), .delivery = at(2020, 4, 8)};
    OrderRow billedInMarch{.id = 96002, .issued = at(2020, 2, 20, 9), .billed = at(2020, 3, 2, 10), .delivery = at(2020, 3, 4)};
    // Delivered at 23:00 on the last day. The upper bound is a date without a time, so the list
    // must take that day to its end.
    OrderRow deliveredLastEvening{.id = 96003, .issued = at(2020, 2, 25), .billed = at(2020, 2, 28), .delivery = at(2020, 3, 31, 23)};
    // Issued at the first instant of the period, which has to be included.
    OrderRow firstMidnight{.id = 96004, .issued = at(2020, 3, 1), .billed = at(2020, 3, 1, 10), .delivery = at(2020, 3, 3)};
    // Midnight of 1 April on all three dates, the first instant outside the period, so no letter
    // may list it.
    OrderRow afterPeriod{.id = 96005, .issued = at(2020, 4, 1), .billed = at(2020, 4, 1), .delivery = at(2020, 4, 1)};
    for (const OrderRow& order : {issuedInMarch, billedInMarch, deliveredLastEvening, firstMidnight, afterPeriod})
        insert(order);

    struct Case {
        const char* letter;
        QList<qint64> expected;
    };
    // 'E' goes by the issue date, 'F' by the billing date and 'T' by the delivery date. Order
    // 96003 was issued and billed in February, so only 'T' finds it. A letter outside these, here
    // 'X', lists nothing.
    const Case cases[] = {
        {"E", {96001, 96004}},
        {"F", {96002, 96004}}, // billed in April, issued in March: not listed
        {"T", {96002, 96003, 96004}},
        {"X", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        // The query kept for Pendentes is reopened after this update, so the letter has to be read
        // at opening and not remembered from the previous case.
        setFilter(3, QString::fromLatin1(c.letter));
        EXPECT_EQ(orders(list(Page::Pendentes)), c.expected);
    }
}

// Fifteen orders each differ from the pending default in one or two fields. Seven of them belong
// to exactly one list and the other eight to none, so comparing the complete lists also proves the
// absences.
TEST_F(OrderListsTest, EachOrderShowsOnlyWhereItBelongs)
{
    insert({.id = 96101});                                                   // pending
    insert({.id = 96102, .itemLabels = {Text("ETQ-1"), Text("ETQ-2")}});   // every item labelled
    // One item without a label is enough to keep the whole order pending.
    insert({.id = 96103, .itemLabels = {Text("ETQ-3"), Text()}});          // one item still unlabelled
    insert({.id = 96104, .sefaz = Text("B")});                              // blocked at SEFAZ
    insert({.id = 96105, .sefaz = Text("H")});
    insert({.id = 96106});                                                   // sent
    // Any register row takes the order out of Pendentes, even one whose state does not put it in
    // Enviados.
    insert({.id = 96107});                                                   // register row not 'E'
    insert({.id = 96108, .closed = 0});
    insert({.id = 96109, .status = QStringLiteral("A")});
    insert({.id = 96110, .status = QStringLiteral("C")});
    insert({.id = 96111, .category = std::nullopt});                         // without category
    // The missing category bars it from Pendentes but not from Inconsistentes.
    insert({.id = 96112, .category = std::nullopt, .sefaz = Text("B")});
    insert({.id = 96113, .status = QStringLiteral("C"), .sefaz = Text("B")});
    // Neither the cancelled status nor being open removes an order that was already sent.
    insert({.id = 96114, .closed = 0, .status = QStringLiteral("C")});     // sent, then cancelled
    // Labels count here too: with its only item labelled, it leaves Enviados although its register
    // row says 'E'.
    insert({.id = 96115, .itemLabels = {Text("ETQ-4")}});                   // sent, every item labelled
    registerSent(96106, QStringLiteral("E"));
    registerSent(96107, QStringLiteral("I"));
    registerSent(96114, QStringLiteral("E"));
    registerSent(96115, QStringLiteral("E"));

    EXPECT_EQ(orders(list(Page::Pendentes)), (QList<qint64>{96101, 96103, 96105}));
    EXPECT_EQ(orders(list(Page::Inconsistentes)), (QList<qint64>{96104, 96112}));
    EXPECT_EQ(orders(list(Page::Enviados)), (QList<qint64>{96106, 96114}));

    db::Query& inconsistent = list(Page::Inconsistentes);
    // The list translates the stored 'B' into this text, so the raw letter never reaches the
    // column.
    for (int row = 0; row < inconsistent.rowCount(); ++row)
        EXPECT_EQ(inconsistent.value(row, "SITUACAO_SINTEGRA").toString(), "Bloqueado na SEFAZ");

    db::Query& sent = list(Page::Enviados);
    // Rows come in order number, so row 0 is 96106 and row 1 is 96114, the cancelled one. Only a
    // cancelled order is marked 'S'; otherwise the column is null, not "N".
    EXPECT_EQ(sent.value(0, "NOME_ARQUIVO").toString(), "REMESSA_PEDIDO_96106.txt");
    EXPECT_EQ(sent.value(1, "PEDIDO_INATIVO").toString(), "S");
    EXPECT_TRUE(sent.value(0, "PEDIDO_INATIVO").isNull());

    // The register row's state decides: once it leaves 'E' the order is listed nowhere.
    exec("UPDATE norva_ven.pedido_integracao SET situacao_integracao = 'R' WHERE sequencial_pedido = 96106");
    // This call reopens the query behind `sent`, so that reference now shows the new rows.
    EXPECT_EQ(orders(list(Page::Enviados)), (QList<qint64>{96114}));
    EXPECT_FALSE(orders(list(Page::Pendentes)).contains(96106));
}

TEST_F(OrderListsTest, CancelledOrdersNeverListAsPending)
{
    // Even a company that routes cancelled orders gets none of them.
    exec("UPDATE norva_ven.parametros SET roteirizar_pedidos = 'C' WHERE codigo_empresa = 3");
    // One plain and one with 'B', because the SEFAZ block would otherwise move the second into
    // Inconsistentes.
    insert({.id = 96201, .status = QStringLiteral("C")});
    insert({.id = 96202, .status = QStringLiteral("C"), .sefaz = Text("B")});
    EXPECT_EQ(list(Page::Pendentes).rowCount(), 0);
    EXPECT_EQ(list(Page::Inconsistentes).rowCount(), 0);
}

// Apart from the company these orders match the defaults: 96301 would be pending and 96302 sent if
// they belonged to company 3. Only the missing parameters can keep them out.
TEST_F(OrderListsTest, CompanyWithoutParametersListsNothing)
{
    insert({.id = 96301, .company = 6});
    insert({.id = 96302, .company = 6});
    registerSent(96302, QStringLiteral("E"));
    const QDate today = QDate::currentDate();
    for (const Page page : {Page::Pendentes, Page::Inconsistentes, Page::Enviados}) {
        EXPECT_EQ(list(page, 6).rowCount(), 0);
        EXPECT_EQ(list(page, 6, today.addDays(-90), today).rowCount(), 0); // the demo's own orders of company 6
    }
    CompanyParameters parameters(session());
    // Loading a company that has no parameters must still leave a usable object, with the layout
    // Nenhum.
    parameters.load(6);
    EXPECT_EQ(parameters.layout(), RoutingLayout::Nenhum);
}

// Three orders take their address from three sources: a delivery place, the customer, and a
// separate delivery customer. The same table of columns is then checked against one row for each.
TEST_F(OrderListsTest, AddressComesFromTheDeliveryPlaceWhenTheOrderHasOne)
{
    insert({.id = 96401, .place = 95001, .remark = Text("ENTREGAR PELA DOCA LATERAL 2")});
    insert({.id = 96402, .startHour = 8, .endHour = 9.5});
    insert({.id = 96403, .customer = 95001, .deliveryCustomer = 95002});

    db::Query& pending = list(Page::Pendentes);
    // The checks below read rows 0, 1 and 2 directly, so the test stops here if the orders are not
    // the expected three in this sequence.
    ASSERT_EQ(orders(pending), (QList<qint64>{96401, 96402, 96403}));

    struct Expected {
        const char* column;
        QString place;     // order 96401: delivery place of customer 95001
        QString customer;  // order 96402: customer 95001's own address
        QString remessa;   // order 96403: delivery customer 95002, blanks and no number
    };
    // The street gets ", number" only when there is a number, and NUMERO alone falls back to 0. A
    // missing BAIRRO becomes one space. CEP and telephone keep digits only, so '30.110-000'
    // becomes 30110000, and the delivery place's order still shows its customer's telephone. The
    // remark is cut to 20 characters and, when absent, replaced by the customer's trade name, cut
    // the same way.
    const Expected expected[] = {
        {"CODIGO_CLIENTE", "95001", "95001", "95002"},
        {"RAZAO_SOCIAL", "MERCADO FIXO LTDA", "MERCADO FIXO LTDA", "CLIENTE SEM NUMERO"},
        {"ENDERECO", "AV. DO CONTORNO, 55", "RUA DAS FLORES, 120", "ESTRADA VELHA"},
        {"NUMERO", "55", "120", "0"},
        {"BAIRRO", "FUNCIONÁRIOS", "CENTRO", " "},
        {"CIDADE", "BELO HORIZONTE", "CAMPINAS", "JUNDIAÍ"},
        {"UF", "MG", "SP", "SP"},
        {"ESTADO", "MINAS GERAIS", "SÃO PAULO", "SÃO PAULO"},
        {"CEP", "30110000", "13010100", ""},
        {"TELEFONE", "1932514000", "1932514000", ""},
        {"FAX", "1932514000", "1932514000", ""},
        {"OBSERVACAO_PEDIDO", "ENTREGAR PELA DOCA L", "MERCADO FIXO DO BAIR", ""},
        {"TEMPO_SERVICO", "20", "1.5", "20"},
        {"ID_ENTRADA", "A", "A", "A"},
        {"PEDIDO_INATIVO", "", "", ""},
        {"SELECIONADO", "0", "0", "0"},
        {"CONSULTA_SEFAZ", "0", "0", "0"},
        {"CODIGO_EMPRESA", "3", "3", "3"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.column);
        EXPECT_EQ(pending.value(0, e.column).toString(), e.place);
        EXPECT_EQ(pending.value(1, e.column).toString(), e.customer);
        EXPECT_EQ(pending.value(2, e.column).toString(), e.remessa);
    }
    // As text a null and an empty string look alike, so the table above cannot tell them apart.
    // This line settles that a missing postal code is null.
    EXPECT_TRUE(pending.value(2, "CEP").isNull());
    // The table compares text, where "0" would also pass as a string; the column has to be an
    // integer.
    EXPECT_EQ(pending.value(0, "SELECIONADO").kind(), db::Value::Kind::Integer);
}

// One item and its product, with the measures expected of it.
struct ItemCase {
    const char* name;
    // Chooses the rules: 1 for a shipped item, which may use the shipped and weighed figures, 0
    // for one that is not shipped yet.
    int expedited;
    Text unitType;     // TIPO_UNIDADE_MEDIDA
    // A shipped item with 'B' or null here is weighed by the rules for items not yet shipped,
    // although its units still come from the shipped quantity.
    Text boarding;     // MODO_EMBARQUE
    // The fallback when a shipped item has a null or zero shipped or weighed figure.
    Number quantity;
    Number shipped;    // QUANTIDADE_EXPEDIDO
    Number weighed;    // QUANTIDADE_PESO
    // Wins over the net weight when both are present. A zero counts as present: with an average of
    // 0 and a net weight of 4, ten kilos make one unit, not 2.5.
    Number average;    // PESO_MEDIO_ESTOQUE
    Number net;        // PR.PESO_LIQUIDO
    // Decides whether a 'U' item is priced by weight. When null, the measure unit decides in its
    // place.
    Text weightUnit;   // PR.CODIGO_UNIDADE_PESO
    Text measureUnit;  // PR.CODIGO_UNIDADE_MEDIDA
    Number price;      // VALOR_UNITARIO
    // A weighed item not yet shipped is divided by the weight of one unit: 10 over an average of
    // 2.5 gives 4, and 10 over a net weight of 4 gives 2.5. Anything below one, or without a
    // usable weight, counts as one unit.
    double units;
    // For a 'U' item not yet shipped this is quantity times average or net weight, so 3 at 2.5
    // weigh 7.5, and 0 when neither is known. A 'P' item's quantity already is its weight.
    double weight;
    // Rounded to two decimals for each item: 3 at 10.005 is 30.015 and becomes 30.02. A 'U' item
    // whose unit comes out as KG is priced by weight, so 3 units of 1.5 at 10 are worth 45 instead
    // of 30. A missing price or quantity makes it 0.
    double value;
};

// Short names keep the table below in columns; as optional texts they share a column with `{}`,
// which means null.
const Text U("U");
const Text P("P");
const Text KG("KG");
const Text UN("UN");
const Text N("N");
const Text B("B");

// Neighbouring rows tend to differ in one input, which ties a failure to one branch. In the
// boarding 'B' row the three measures come from different sources: 2 units from the shipped
// quantity, a weight of 8 from 4 times the average of 2, and a value of 90 from the 9 weighed at
// 10.
const ItemCase kItemCases[] = {
    // name                                  exp type board  qty  shipped weighed avg  net  wunit munit price   units weight value
    {"shipped quantity counts",               1, U, N,  5,   3,   {},    {},  {},  {},  UN, 10,     3,  5,    30},
    {"zero shipped falls back to quantity",   1, U, N,  5,   0,   {},    {},  {},  {},  UN, 10,     5,  5,    50},
    {"null shipped falls back to quantity",   1, P, N,  5,   {},  12.5,  {},  {},  {},  KG, 2,      5,  12.5, 25},
    {"shipped by weight, zero weighed",       1, P, N,  5,   {},  0,     {},  {},  {},  KG, 2,      5,  5,    10},
    {"boarding B weighs as not shipped",      1, U, B,  4,   2,   9,     2,   {},  KG,  UN, 10,     2,  8,    90},
    {"null boarding weighs as not shipped",   1, P, {}, 4,   {},  9,     2,   {},  {},  KG, 1,      4,  4,    9},
    {"shipped unit item by net weight",       1, U, N,  3,   {},  {},    {},  1.5, KG,  UN, 10,     3,  3,    45},
    {"weight unit falls back to measure",     1, U, N,  3,   {},  {},    {},  1.5, {},  KG, 10,     3,  3,    45},
    {"weight unit wins over measure",         1, U, N,  3,   {},  {},    {},  1.5, UN,  KG, 10,     3,  3,    30},
    {"weighed value rounds per item",         1, P, N,  2,   {},  7.333, {},  {},  {},  KG, 3,      2,  7.333, 22},
    {"unit item counts its quantity",         0, U, {}, 4,   {},  {},    {},  {},  {},  UN, 2.5,    4,  0,    10},
    {"unit item without quantity is one",     0, U, {}, {},  {},  {},    {},  {},  {},  UN, 2.5,    1,  0,    0},
    {"unit weight from average weight",       0, U, {}, 3,   {},  {},    2.5, 1.5, {},  UN, 10.005, 3,  7.5,  30.02},
    {"unit weight from net weight",           0, U, {}, 3,   {},  {},    {},  1.5, KG,  UN, 10,     3,  4.5,  45},
    {"unit item without any weight",          0, U, {}, 3,   {},  {},    {},  {},  {},  UN, 10,     3,  0,    30},
    {"units of a weighed item",               0, P, {}, 10,  {},  {},    2.5, 4,   {},  KG, 1,      4,  10,   10},
    {"units from net weight",                 0, P, {}, 10,  {},  {},    {},  4,   {},  KG, 1,      2.5, 10,  10},
    {"less than one unit counts one",         0, P, {}, 1,   {},  {},    2.5, {},  {},  KG, 1,      1,  1,    1},
    {"no weight at all counts one",           0, P, {}, 10,  {},  {},    {},  {},  {},  KG, 1,      1,  10,   10},
    {"zero average weight counts one",        0, P, {}, 10,  {},  {},    0,   4,   {},  KG, 1,      1,  10,   10},
    {"weighed item without quantity",         0, P, {}, {},  {},  {},    2,   {},  {},  KG, 5,      1,  0,    0},
    {"item without price is worth nothing",   0, P, {}, 10,  {},  {},    {},  {},  {},  KG, {},     1,  10,   0},
};

// Evaluates the three expressions without any table, over one row built from bound values. The
// subqueries must be called IT and PR and use these column names, since the expressions refer to
// them.
TEST_F(OrderListsTest, ItemMeasuresCoverEveryBranch)
{
    // The casts give each bound value a type even when it is null. The single `arg` call with
    // three texts replaces the markers in one pass, so a percent sign inside an inserted
    // expression is not taken for a marker.
    const QString sql = QStringLiteral(
        "SELECT %1 UNITS, %2 WEIGHT, %3 VALUE FROM"
        " (SELECT CAST(:EXPEDIDO AS integer) EXPEDIDO, CAST(:TIPO AS varchar) TIPO_UNIDADE_MEDIDA,"
        " CAST(:MODO AS varchar) MODO_EMBARQUE, CAST(:QUANTIDADE AS numeric) QUANTIDADE,"
        " CAST(:EXPEDIDA AS numeric) QUANTIDADE_EXPEDIDO, CAST(:PESADA AS numeric) QUANTIDADE_PESO,"
        " CAST(:MEDIO AS numeric) PESO_MEDIO_ESTOQUE, CAST(:PRECO AS numeric) VALOR_UNITARIO) IT"
        " CROSS JOIN (SELECT CAST(:LIQUIDO AS numeric) PESO_LIQUIDO, CAST(:UNIDADE_PESO AS varchar) CODIGO_UNIDADE_PESO,"
        " CAST(:UNIDADE AS varchar) CODIGO_UNIDADE_MEDIDA) PR")
        .arg(OrderStatements::itemUnits(), OrderStatements::itemWeight(), OrderStatements::itemValue());
    for (const ItemCase& c : kItemCases) {
        SCOPED_TRACE(c.name);
        db::Query query(session(), sql);
        query.bind("EXPEDIDO", c.expedited).bind("TIPO", valueOf(c.unitType)).bind("MODO", valueOf(c.boarding))
            .bind("QUANTIDADE", valueOf(c.quantity)).bind("EXPEDIDA", valueOf(c.shipped))
            .bind("PESADA", valueOf(c.weighed)).bind("MEDIO", valueOf(c.average)).bind("PRECO", valueOf(c.price))
            .bind("LIQUIDO", valueOf(c.net)).bind("UNIDADE_PESO", valueOf(c.weightUnit))
            .bind("UNIDADE", valueOf(c.measureUnit));
        query.open();
        EXPECT_DOUBLE_EQ(query.value(0, "UNITS").toDouble(), c.units);
        EXPECT_DOUBLE_EQ(query.value(0, "WEIGHT").toDouble(), c.weight);
        EXPECT_DOUBLE_EQ(query.value(0, "VALUE").toDouble(), c.value);
    }
}

// The three values are 20, 3.333 × 1.005 = 3.349665 and 0.005. Rounded one by one they are 20,
// 3.35 and 0.01, together 23.36, whereas rounding their sum would give 23.35.
TEST_F(OrderListsTest, OrderTotalsSumEveryItemRoundedOneByOne)
{
    // A unit item, a labelled weighed item and a cheap item whose value only shows when rounded alone.
    insert({.id = 96501, .itemLabels = {Text(), Text("ETQ-1"), Text()}});
    // The items are addressed by the ids that `insert` derives, 965011 for the second and 965012
    // for the third; the first keeps its defaults.
    exec("UPDATE norva_ven.item_pedido SET tipo_unidade_medida = 'P', quantidade = 3.333, valor_unitario = 1.005"
         " WHERE sequencial_item_pedido = 965011;"
         "UPDATE norva_ven.item_pedido SET tipo_unidade_medida = 'P', quantidade = 1, valor_unitario = 0.005"
         " WHERE sequencial_item_pedido = 965012");

    db::Query& pending = list(Page::Pendentes);
    ASSERT_EQ(orders(pending), QList<qint64>{96501});
    // The labelled item is counted as well: a label affects whether the order is listed, not its
    // totals. Each weighed item counts as one unit because no product gives a unit weight.
    EXPECT_DOUBLE_EQ(pending.value(0, "TOTAL_QTDE").toDouble(), 2 + 1 + 1);
    EXPECT_DOUBLE_EQ(pending.value(0, "TOTAL_PESO").toDouble(), 0 + 3.333 + 1);
    EXPECT_DOUBLE_EQ(pending.value(0, "VALOR_TOTAL").toDouble(), 20 + 3.35 + 0.01);
}

struct PhoneCase {
    const char* name;
    const char* phones; // VALUES rows (id, tipo, ddd, numero, principal) of entity 95001, or empty
    const char* expected; // null when the customer has no telephone
};

// The list picks the telephone as PKG_ENTIDADE.TELEFONE_ENTIDADE(id, NULL) does.
TEST_F(OrderListsTest, TelephoneIsTheOneTheEntityRoutineChooses)
{
    // The cases build up the ranking: a fax is used only when nothing else exists, even if it is
    // the principal number; among the rest the principal one wins, and after that the lowest id. A
    // blank area code adds nothing to the digits.
    const PhoneCase cases[] = {
        {"none", "", nullptr},
        {"fax only", "(95101, 'F', '11', '4000-0001', 1)", "1140000001"},
        {"fax principal loses to any other", "(95101, 'F', '11', '4000-0001', 1), (95102, 'M', '11', '9999-0002', 0)",
         "1199990002"},
        {"principal first", "(95101, 'C', '11', '4000-0001', 0), (95102, 'R', '21', '3000-0002', 1)", "2130000002"},
        {"lowest id among equals", "(95102, 'C', '11', '4000-0002', 1), (95101, 'C', '11', '4000-0001', 1)",
         "1140000001"},
        {"blank area code", "(95101, 'C', '  ', '4000-0001', 1)", "40000001"},
    };
    // One order serves all the cases; only the telephones of its customer's entity change between
    // them.
    insert({.id = 91001});
    for (const PhoneCase& c : cases) {
        // Removes the telephone from SetUp in the first round and the rows of the previous case in
        // later ones.
        exec(QStringLiteral("DELETE FROM norva_ven.entidade_telefone WHERE id_entidade = 95001"));
        // For the case without telephones the insert is skipped, as an empty VALUES list is not
        // valid SQL.
        if (*c.phones)
            exec(QStringLiteral("INSERT INTO norva_ven.entidade_telefone (id_entidade_telefone, tipo, ddd, numero, principal,"
                                " id_entidade) SELECT v.*, 95001 FROM (VALUES %1) v")
                     .arg(QString::fromUtf8(c.phones)));
        const db::Query& pending = list(Page::Pendentes);
        ASSERT_EQ(pending.rowCount(), 1) << c.name;
        const db::Value phone = pending.value(0, QStringLiteral("TELEFONE"));
        EXPECT_EQ(phone.isNull(), c.expected == nullptr) << c.name;
        if (c.expected) {
            EXPECT_EQ(phone.toString(), QString::fromUtf8(c.expected)) << c.name;
        }
        // Besides the fixed expectation, the list must agree with the database routine itself,
        // reduced to digits and cut to 20 characters. A change in either one then shows up here.
        EXPECT_EQ(phone.toString(), scalarText(QStringLiteral(
            "SELECT SUBSTR(NORVA.SO_NUMERO(PKG_ENTIDADE.TELEFONE_ENTIDADE(95001, NULL)), 1, 20)"))) << c.name;
    }
}

// A caller that names its orders gets the rows of the full list for them, and nothing else.
TEST_F(OrderListsTest, NamedOrderListsAreTheFullListsCutToTheNamedOrders)
{
    for (qint64 id : {91001, 91002, 91003, 91004})
        insert({.id = id});
    // The first two orders stay pending and these two become sent, so each page has orders that
    // the other must refuse even when they are named.
    registerSent(91003, QStringLiteral("E"));
    registerSent(91004, QStringLiteral("E"));
    struct Case {
        Page page;
        QList<qint64> named;
        QList<qint64> expected;
    };
    // The result follows the list's own order, not the order of the names: 91002, 91001 comes back
    // as 91001, 91002. Naming 91003 does not make a sent order pending, and an unmatched number is
    // ignored. An empty list of names yields no rows.
    const Case cases[] = {
        {Page::Pendentes, {91002, 91001, 91003, 12345}, {91001, 91002}},
        {Page::Pendentes, {}, {}},
        {Page::Enviados, {91004, 91001}, {91004}},
    };
    for (const Case& c : cases) {
        // The full list and the named one below use the same query object, so its columns and
        // cells have to be copied before the second call replaces them.
        const db::Query& full = list(c.page);
        const QStringList fullColumns = full.columnNames();
        QList<QStringList> fullRows;
        for (int row = 0; row < full.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < full.columnCount(); ++column)
                cells << full.value(row, column).toString();
            // Keeps just the rows that the named list should return, in the full list's order, so
            // both can be compared row by row.
            if (c.expected.contains(full.value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt()))
                fullRows << cells;
        }
        const db::Query& named = list(c.page, 3, QDate(2020, 3, 1), QDate(2020, 3, 31), c.named);
        EXPECT_EQ(orders(named), c.expected) << c.named.size();
        EXPECT_EQ(named.columnNames(), fullColumns);
        // The second bound prevents reading past the copied rows when the named list returns too
        // many; the comparison of order numbers above already reports that.
        for (int row = 0; row < named.rowCount() && row < fullRows.size(); ++row)
            for (int column = 0; column < named.columnCount(); ++column)
                EXPECT_EQ(named.value(row, column).toString(), fullRows[row][column]) << c.named.size();
    }
}

TEST_F(OrderListsTest, DemoListsMatchTheirFixedOrders)
{
    const QDate today = QDate::currentDate();
    // Unlike the fixtures of March 2020, the demo orders are looked up in the 60 days ending
    // today.
    const auto ordersOf = [&](Page page, double company) { return orders(list(page, company, today.addDays(-60), today)); };

    // The demo holds other orders too, so the test asks about single numbers instead of comparing
    // complete lists.
    EXPECT_FALSE(ordersOf(Page::Pendentes, 3).contains(90001)); // every item labelled
    EXPECT_TRUE(ordersOf(Page::Inconsistentes, 3).contains(90002));
    EXPECT_FALSE(ordersOf(Page::Pendentes, 3).contains(90002));
    EXPECT_TRUE(ordersOf(Page::Enviados, 3).contains(90003));
    EXPECT_FALSE(ordersOf(Page::Pendentes, 3).contains(90003));
    EXPECT_TRUE(ordersOf(Page::Pendentes, 3).contains(90016));
    EXPECT_TRUE(ordersOf(Page::Pendentes, 1).contains(90019));
}

} // namespace
