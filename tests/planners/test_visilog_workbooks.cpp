/*
 * Dispatches orders from the console and reads the saved .xls files back, using FreeXL for the
 * cells and the raw workbook stream for column widths and number formats. The fixture sets the
 * delivery dates of two orders; a test then opens the console, selects orders, calls gerar() and
 * compares the PED and CLI files with what the tables register about them. Names already taken,
 * repeated dispatches and a folder that cannot be created are covered too. The last test calls the
 * workbook builder directly and needs neither console nor database.
 */
#include "formats/XlsWriter.h"
#include "planners/visilog/VisilogWorkbooks.h"
#include "support/FolderFiles.h"
#include "support/XlsReadBack.h"
#include "test_dispatch_support.h"

#include <QRegularExpression>

namespace {

using namespace dispatchtest;
using Kind = platform::ScriptedDialogs::Kind;

// Dates are looked up under this record as well: the format has no date cell, just a number shown
// with a date format.
constexpr quint16 kNumberRecord = 0x0203;
constexpr quint16 kColumnInfoRecord = 0x007D;

// Width of a column in characters as a spreadsheet shows it: the file stores it in 1/256 of a
// character with the cell padding added.
int shownWidth(const QByteArray& stream, int column)
{
    // A record starts with the first and last column it covers, two bytes each, followed by the
    // width. Only the first column is compared, so a column further inside a wider range is not
    // found. A stored 3255 gives 3255 / 256 = 12, the integer division dropping the padding.
    for (const QByteArray& info : recordsOfType(stream, kColumnInfoRecord))
        if (qFromLittleEndian<quint16>(info.constData()) == column)
            return qFromLittleEndian<quint16>(info.constData() + 4) / 256;
    // No width equals -1, so a missing record fails the comparison in the caller.
    return -1;
}

class VisilogDispatchTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        // 90021 (customer 104, marked to be sent again) with a delivery date; 90022 (customer 102,
        // already sent) without one.
        exec(QStringLiteral("UPDATE norva_ven.pedido SET data_entrega = TIMESTAMP '2026-12-20 00:00:00' WHERE sequencial_pedido = 90021"));
        // Set explicitly, so that the empty date cell expected later does not depend on the demo
        // data.
        exec(QStringLiteral("UPDATE norva_ven.pedido SET data_entrega = NULL WHERE sequencial_pedido = 90022"));
    }

    // The expectation does not stop the test. With no matching file, value(0) returns an empty
    // string instead of reading past the end of the list.
    QString only(const QString& prefix) const
    {
        const QStringList names = files(prefix);
        EXPECT_EQ(names.size(), 1) << qPrintable(files().join(u' '));
        return names.value(0);
    }

    QString path(const QString& name) const { return m_folder + u'/' + name; }

    // Gives the state letter, a space and the file name, as in "E CLI01012026_081500.xls". Callers
    // take the file name with mid(2), which relies on the state being a single letter.
    QString customerRegister(int customer)
    {
        return scalarText(QStringLiteral("SELECT situacao_integracao || ' ' || nome_arquivo FROM norva_ven.cliente_integracao"
                                         " WHERE codigo_cliente = %1").arg(customer));
    }

    // Texts of a workbook's first column below the titles.
    static QStringList firstColumn(const QString& file)
    {
        FreexlBook book(file);
        EXPECT_EQ(book.status(), FREEXL_OK);
        QStringList texts;
        // The status is tested again because EXPECT_EQ continues after a failure, and an ASSERT
        // cannot be used in a function that returns a value.
        if (book.status() != FREEXL_OK)
            return texts;
        const auto [rows, columns] = book.select(0);
        // Starts at 1 to skip the titles; a sheet without rows gives an empty list.
        for (unsigned row = 1; row < rows; ++row)
            texts << book.cell(row, 0).text;
        return texts;
    }
};

TEST_F(VisilogDispatchTest, PendingOrdersGoToTheOrderWorkbookAndUnsentCustomersToTheCustomerWorkbook)
{
    openDemoConsole(2);
    select({90021, 90022});
    ASSERT_TRUE(gerar()) << m_dialogs.last().toStdString();
    EXPECT_EQ(m_dialogs.texts(Kind::Information), QStringList{QStringLiteral("Arquivos gerados com sucesso!")});

    const QString pedidos = only(QStringLiteral("PED"));
    const QString clientes = only(QStringLiteral("CLI"));
    // The time part is optional in the pattern: PED20122026.xls and PED20122026_081500.xls both
    // match.
    const QRegularExpression name(QStringLiteral("^(PED|CLI)\\d{8}(_\\d{6})?\\.xls$"));
    EXPECT_TRUE(name.match(pedidos).hasMatch()) << pedidos.toStdString();
    EXPECT_TRUE(name.match(clientes).hasMatch()) << clientes.toStdString();

    {
        FreexlBook book(path(pedidos));
        ASSERT_EQ(book.status(), FREEXL_OK);
        EXPECT_EQ(book.info(FREEXL_BIFF_VERSION), unsigned(FREEXL_BIFF_VER_8));
        EXPECT_EQ(book.info(FREEXL_BIFF_SHEET_COUNT), 1u);
        EXPECT_EQ(book.sheetName(0), QStringLiteral("Pedidos_xls"));
        // Three rows are the titles and the two selected orders.
        ASSERT_EQ(book.select(0), std::make_pair(3u, 24u));
        const QStringList titles = visilog_workbooks::titulosPedidos();
        for (unsigned short column = 0; column < 24; ++column)
            EXPECT_EQ(book.cell(0, column).text, titles.at(column)) << column;
        for (unsigned row : {1u, 2u}) {
            // Order numbers and customer codes are among the text columns, which is why they are
            // compared as strings further down, while the columns in the next loop must hold real
            // numbers.
            for (unsigned short text : {0, 1, 2, 11, 14, 15})
                EXPECT_TRUE(isText(book.cell(row, text))) << row << "," << text;
            for (unsigned short number : {5, 6, 7, 8, 9, 10, 19, 20})
                EXPECT_TRUE(isNumber(book.cell(row, number))) << row << "," << number;
            // An empty text clears its cell, as a spreadsheet does with an empty value.
            EXPECT_EQ(book.cell(row, 3).type, FREEXL_CELL_NULL) << row;
        }
        EXPECT_EQ(book.cell(1, 0).text, QStringLiteral("90021"));
        EXPECT_EQ(book.cell(1, 1).text, QStringLiteral("104"));
        EXPECT_EQ(book.cell(1, 4).type, FREEXL_CELL_DATE);
        EXPECT_EQ(book.cell(1, 4).text, QStringLiteral("2026-12-20"));
        EXPECT_EQ(book.cell(2, 0).text, QStringLiteral("90022"));
        // Order 90022 has no delivery date, so its cell stays empty instead of showing some
        // default date.
        EXPECT_EQ(book.cell(2, 4).type, FREEXL_CELL_NULL);
    }
    const QByteArray stream = workbookStreamOf(readFile(path(pedidos)));
    // FreeXL hands the date over as 2026-12-20 whatever its format, so the display format has to
    // be read from the stream.
    EXPECT_EQ(styleOf(stream, kNumberRecord, 1, 4).numberFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(shownWidth(stream, 0), 12);
    EXPECT_EQ(shownWidth(stream, 4), 26);
    EXPECT_EQ(shownWidth(stream, 23), 16);

    {
        FreexlBook book(path(clientes));
        ASSERT_EQ(book.status(), FREEXL_OK);
        EXPECT_EQ(book.sheetName(0), QStringLiteral("Clientes_xls"));
        // Two rows are the titles and customer 104 alone; customer 102 of the second order was
        // already sent and is left out.
        ASSERT_EQ(book.select(0), std::make_pair(2u, 36u));
        EXPECT_EQ(book.cell(0, 35).text, QStringLiteral("Longitude Transp"));
        // 'A' marks a customer the register already knows; the next test shows 'I' for one it does
        // not.
        EXPECT_EQ(book.cell(1, 0).text, QStringLiteral("A"));
        EXPECT_EQ(book.cell(1, 1).text, QStringLiteral("104"));
        EXPECT_TRUE(isNumber(book.cell(1, 12)));
        EXPECT_EQ(book.cell(1, 7).text, QStringLiteral("BELO HORIZONTE"));
    }
    EXPECT_EQ(shownWidth(workbookStreamOf(readFile(path(clientes))), 35), 19);

    EXPECT_EQ(registeredFile(90021), pedidos);
    EXPECT_EQ(registeredFile(90022), pedidos);
    EXPECT_EQ(customerRegister(104), QStringLiteral("E ") + clientes);
    // The customer left out keeps the file name of the earlier dispatch, so its register still
    // points to the workbook that contains it.
    EXPECT_EQ(customerRegister(102), QStringLiteral("E CLI01012026_081500.xls"));
}

TEST_F(VisilogDispatchTest, CustomerWithoutRegisterIsSentAsNewAndResendSendsEveryCustomerAgain)
{
    // Without a register row the customer counts as new, and the dispatch has to create the row
    // that is checked below.
    exec(QStringLiteral("DELETE FROM norva_ven.cliente_integracao WHERE codigo_cliente = 104"));
    openDemoConsole(2);
    select({90021});
    ASSERT_TRUE(gerar()) << m_dialogs.last().toStdString();
    EXPECT_EQ(firstColumn(path(only(QStringLiteral("CLI")))), QStringList{QStringLiteral("I")});
    EXPECT_TRUE(customerRegister(104).startsWith(QStringLiteral("E CLI")));

    // 90015 was sent before; its customer 117 is registered 'E' yet goes again, as an update.
    QDir(m_folder).removeRecursively();
    // The folder was removed just before, so that only() finds the files of this second dispatch
    // and not those of the first.
    openDemoConsole(2, Page::Enviados);
    select({90015}, Page::Enviados);
    ASSERT_TRUE(gerar()) << m_dialogs.last().toStdString();
    EXPECT_EQ(firstColumn(path(only(QStringLiteral("CLI")))), QStringList{QStringLiteral("A")});
    EXPECT_EQ(firstColumn(path(only(QStringLiteral("PED")))), QStringList{QStringLiteral("90015")});
    EXPECT_EQ(registeredFile(90015), only(QStringLiteral("PED")));
    // Sending again leaves the order with one register row and does not add a second.
    EXPECT_EQ(int(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.pedido_integracao WHERE sequencial_pedido = 90015"))), 1);
}

// Another dispatch writes the workbook of the same name while this one writes its own: this one takes the
// next second's name and asks nothing.
class VisilogTakenNameTest : public VisilogDispatchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(VisilogTakenNameTest, AWorkbookOfTheSameSecondIsNeverReplaced)
{
    const QString prefix = QStringLiteral("Gerando Arquivo %1").arg(QLatin1String(GetParam()));
    QString takenName;
    // The label is set after the name has been chosen and before the workbook is saved. Writing a
    // file at that moment plays the other dispatch without a second process.
    m_progress.atLabel = [&](const QString& label) {
        // Acts once, for the first label of the wanted kind; otherwise the replacement name could
        // be taken as well.
        if (takenName.isEmpty() && label.startsWith(prefix)) {
            // "Gerando Arquivo " has 16 characters, and the last three characters of the label are
            // not part of the name.
            takenName = label.mid(16).chopped(3);
            // The export folder may not exist yet at this point; mkpath also succeeds when it
            // does.
            QDir().mkpath(m_folder);
            testsupport::putFile(path(takenName), "outra remessa");
        }
    };
    openDemoConsole(2);
    select({90021});
    ASSERT_TRUE(gerar()) << m_dialogs.last().toStdString();

    ASSERT_FALSE(takenName.isEmpty());
    EXPECT_EQ(m_dialogs.texts(Kind::Question).size(), 1); // the dispatch's confirmation only
    // The content proves that the other dispatch's file was left as it was, not merely that a file
    // of that name exists.
    EXPECT_EQ(readFile(path(takenName)), "outra remessa");
    const QString pedidos = registeredFile(90021);
    const QString clientes = customerRegister(104).mid(2);
    // Both registered names are compared with the taken one, although a given run collides on just
    // one of the two kinds.
    EXPECT_NE(pedidos, takenName);
    EXPECT_NE(clientes, takenName);
    EXPECT_EQ(firstColumn(path(pedidos)), QStringList{QStringLiteral("90021")});
    EXPECT_EQ(firstColumn(path(clientes)), QStringList{QStringLiteral("A")});
    EXPECT_EQ(m_dialogs.texts(Kind::Information), QStringList{QStringLiteral("Arquivos gerados com sucesso!")});
    // No temporary file is left.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// The suffix of each test name is the prefix itself, CLI or PED, so a failure shows which workbook
// collided.
INSTANTIATE_TEST_SUITE_P(Workbooks, VisilogTakenNameTest, ::testing::Values("CLI", "PED"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The two dispatches follow each other at once and can fall into the same second, where the time
// in the name alone would not keep the workbooks apart.
TEST_F(VisilogDispatchTest, TwoDispatchesInARowKeepEachItsOrderWorkbook)
{
    openDemoConsole(2);
    select({90021});
    ASSERT_TRUE(gerar()) << m_dialogs.last().toStdString();
    select({90022});
    ASSERT_TRUE(gerar()) << m_dialogs.last().toStdString();

    EXPECT_EQ(files(QStringLiteral("PED")).size(), 2);
    EXPECT_NE(registeredFile(90021), registeredFile(90022));
    EXPECT_EQ(firstColumn(path(registeredFile(90021))), QStringList{QStringLiteral("90021")});
    EXPECT_EQ(firstColumn(path(registeredFile(90022))), QStringList{QStringLiteral("90022")});
    EXPECT_TRUE(m_dialogs.texts(Kind::Warning).isEmpty());
}

TEST_F(VisilogDispatchTest, UnsavableWorkbookWarnsAndRegistersNothing)
{
    // The export folder lies under a regular file: no folder can be made there.
    testsupport::putFile(m_dir.path() + QStringLiteral("/arquivo"), "x");
    // Its parent is the regular file written above, so creating the folder fails whatever rights
    // the user running the tests has.
    const QString folder = m_dir.path() + QStringLiteral("/arquivo/export");
    setFolder(folder);
    openDemoConsole(2);
    select({90021});
    EXPECT_FALSE(gerar());
    const QStringList warnings = m_dialogs.texts(Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    // The one warning names the customer workbook; the order workbook brings no second warning.
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Erro ao Salvar o arquivo no caminho %1/CLI").arg(folder)))
        << warnings.first().toStdString();
    // Neither the order nor the customer may be marked as sent: the order has no register and the
    // customer stays in state 'P', so both can go with a later dispatch.
    EXPECT_EQ(registered({90021}), 0);
    EXPECT_TRUE(customerRegister(104).startsWith(QStringLiteral("P ")));
}

// The sheet itself exists, but without orders it has no rows at all, not even the titles.
TEST(VisilogWorkbooks, EmptyListWritesNoTitles)
{
    const platform::Workbook workbook = visilog_workbooks::pedidos({});
    ASSERT_EQ(workbook.sheetCount(), 1);
    EXPECT_EQ(workbook.sheet(0).rowCount(), 0);
}

} // namespace
