/*
 * Pins the text rules beneath the planner files with small tables of input and expected output,
 * without a database. It goes from single values (filling, cutting, accents, decimals) to whole
 * records built from a grid row, then to the error message for a number that does not fit. The
 * last tests cover the text of a dataset value and the array literals handed to SQL. The expected
 * strings double as the definition of the field widths and offsets, so a change in a layout shows
 * up here as a shifted substring.
 */
#include "db/Dataset.h"
#include "core/Error.h"
#include "planners/RemittanceFiles.h"
#include "planners/SqlArrays.h"
#include "planners/U_ArquivoRoteirizador.h"
#include "planners/U_RegistrosRoteirizador.h"

#include <gtest/gtest.h>

namespace {

struct FieldCase {
    const char* text;
    char kind;
    int width;
    // False lets a text longer than the width come back whole.
    bool cut;
    const char* expected;
};

TEST(FormatarCampo, FillsAndCutsByKind)
{
    // Numbers are filled with zeros on the left, so ".50" in 9 positions takes six of them; texts
    // are filled with blanks on the right. "120.00" has 6 characters for 5 positions and may lose
    // its last one, because that is a decimal and the number stays 120.
    const FieldCase cases[] = {
        {"120.00", 'N', 5, true, "120.0"},          // a numeric text longer than its field loses its right end
        {".50", 'N', 9, true, "000000.50"},
        {"0.00", 'N', 7, true, "0000.00"},
        {"", 'N', 4, true, "0000"},                  // numeric filler
        {"", 'A', 3, true, "   "},                   // alphanumeric filler
        {"  VAR \t", 'A', 5, true, "VAR  "},         // blanks and control characters trimmed first
        {"ABCDEFG", 'A', 3, true, "ABC"},
        {"ABCDEFG", 'A', 3, false, "ABCDEFG"},
        {"1250000", 'N', 9, true, "001250000"},
    };
    // The message carries text, kind and width, since several rows of the table share a text.
    for (const FieldCase& c : cases)
        EXPECT_EQ(FormatarCampo(QString::fromUtf8(c.text), c.kind, c.width, c.cut), QString::fromUtf8(c.expected))
            << c.text << " " << c.kind << c.width;
    // Whole digits that do not fit would write another number: refused, never cut.
    for (const char* text : {"100000", "-12345", "123456.7"})
        EXPECT_THROW(FormatarCampo(QString::fromUtf8(text), 'N', 5), norva::Error) << text;
    // With cutting off nothing is refused either: the six digits come back from a field of five.
    EXPECT_EQ(FormatarCampo(QStringLiteral("100000"), 'N', 5, false), QStringLiteral("100000"));
}

struct NormalizeCase {
    const char* text;
    bool removeSpecial;
    const char* expected;
};

TEST(NormalizarTexto, ReplacesAccentsAndRemovesTheRefusedCharacters)
{
    // A refused character is dropped, not replaced by a blank: taking "&" out of "JOSÉ & FILHOS"
    // leaves two blanks in a row, and taking the comma out of "BRASIL,1.200" joins the parts.
    // Removal works from a list and not by "everything outside ASCII", which is why "€Ω–" passes
    // unchanged even with removal on.
    const NormalizeCase cases[] = {
        {"JOSÉ & FILHOS (MATRIZ)", true, "JOSE  FILHOS MATRIZ"},
        {"AV. BRASIL,1.200", true, "AV. BRASIL1.200"},
        {"ÁÀÃÂÄ áàãâä ÉÈ éè ÍÌ íì ÓÒÖÕÔ óòöõô ÚÙÜ úùü Çç Ññ", true,
         "AAAAA aaaaa EE ee II ii OOOOO ooooo UUU uuu Cc Nn"},
        {"Ê ê Ý ÿ", true, "Ê ê  ÿ"}, // letters off the list stay; Ý is refused
        {"D'ÁVILA - S/A.", true, "D'AVILA - S/A."},
        {"<>!@#$%¨&*()_+={}[]?;:,|\"~^´`æÆøØ£ƒªº¿®½¼ßµþýÝ", true, ""},
        {"JOSÉ & FILHOS (MATRIZ)", false, "JOSE & FILHOS (MATRIZ)"},
        {"ƒ€Ω ÿ ÝÇ", false, "ƒ€Ω ÿ ÝC"}, // without removal only the accents go
        {"€Ω–", true, "€Ω–"},
    };
    for (const NormalizeCase& c : cases)
        EXPECT_EQ(NormalizarTexto(QString::fromUtf8(c.text), c.removeSpecial), QString::fromUtf8(c.expected)) << c.text;
}

TEST(RegistrosRoteirizador, AlignmentsAndQuantityFormat)
{
    // Both alignments cut at the right end when the text is too long, so "12345678901" in 10
    // positions silently loses its last digit. FormatarCampo would refuse such a number.
    EXPECT_EQ(alinharDireita(QStringLiteral("108"), 15), QStringLiteral("            108"));
    EXPECT_EQ(alinharDireita(QStringLiteral("12345678901"), 10), QStringLiteral("1234567890"));
    EXPECT_EQ(alinharEsquerda(QString(), 1), QStringLiteral(" "));
    // Width counts characters, not UTF-8 bytes: the accented letter takes one position.
    EXPECT_EQ(alinharEsquerda(QStringLiteral("SÃO PAULO"), 5), QStringLiteral("SÃO P"));

    // The shape is nine whole digits, a comma and six decimals, 16 characters in all. It is a
    // minimum and not a limit: a tenth whole digit or a minus sign makes 17, and nothing is cut.
    const std::pair<double, const char*> quantities[] = {
        {0, "000000000,000000"}, {1.5, "000000001,500000"}, {31.25, "000000031,250000"},
        {0.625, "000000000,625000"}, {1234567890.5, "1234567890,500000"}, {-2.5, "-000000002,500000"},
    };
    for (const auto& [value, expected] : quantities)
        EXPECT_EQ(formatarQuantidadeRoteirizador(value), QString::fromLatin1(expected)) << value;
    // No leading zeros are added here beyond the one before the comma.
    EXPECT_EQ(formatarDecimalBrasil(12.5, 3), QStringLiteral("12,500"));
    EXPECT_EQ(formatarDecimalBrasil(0.5, 2), QStringLiteral("0,50"));
}

struct DecimalCase {
    double value;
    int decimals;
    const char* expected;
};

TEST(RegistrosRoteirizador, DecimalsRoundAndKeepTheSignOnlyWhenSomethingShows)
{
    // 2.675 has no exact binary form and is stored slightly below, so it rounds to 2,67. The sign
    // follows the rounded digits: -0.001 with two decimals shows as zero and loses it, -0.005 with
    // three keeps it. Large values take neither an exponent nor thousands separators.
    const DecimalCase cases[] = {
        {0, 2, "0,00"},         {-0.0, 2, "0,00"},      {-0.001, 2, "0,00"},  {-0.005, 3, "-0,005"},
        {2.675, 2, "2,67"},     {1e15, 2, "1000000000000000,00"}, {-123.456, 0, "-123"}, {0.4, 0, "0"},
        {1234.5678, 3, "1234,568"},
    };
    for (const DecimalCase& c : cases)
        EXPECT_EQ(formatarDecimalBrasil(c.value, c.decimals), QString::fromLatin1(c.expected)) << c.value << " " << c.decimals;
}

TEST(RegistrosRoteirizador, RecordsFromAGridRowHaveTheirFixedWidths)
{
    db::Dataset rows;
    rows.defineColumns({QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("PEDIDO_INATIVO"),
                        QStringLiteral("TOTAL_PESO"), QStringLiteral("TOTAL_QTDE"), QStringLiteral("SITUACAO"),
                        QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("ENDERECO"), QStringLiteral("CIDADE"),
                        QStringLiteral("ESTADO"), QStringLiteral("CEP"), QStringLiteral("TELEFONE"), QStringLiteral("FAX")},
                       {db::Value::Kind::Integer, db::Value::Kind::Integer, db::Value::Kind::Text, db::Value::Kind::Number,
                        db::Value::Kind::Number, db::Value::Kind::Text, db::Value::Kind::Text, db::Value::Kind::Text,
                        db::Value::Kind::Text, db::Value::Kind::Text, db::Value::Kind::Text, db::Value::Kind::Text,
                        db::Value::Kind::Text});
    // The name is longer than its field and the last column is null, so this one row covers
    // cutting as well as blank filling.
    rows.appendRow({qint64(108), qint64(90019), QStringLiteral("S"), 31.25, 4.0, QStringLiteral("C"),
                    QStringLiteral("RAZÃO SOCIAL MUITO LONGA QUE PASSA DOS SESSENTA CARACTERES DO CAMPO DE NOME"),
                    QStringLiteral("RUA A, 10"), QStringLiteral("CAMPINAS"), QStringLiteral("SÃO PAULO"),
                    QStringLiteral("13010050"), QStringLiteral("1932514000"), db::Value()});

    const TPedidoRoteirizador pedido = TPedidoRoteirizador::fromRow(rows, 0);
    // The parts are customer code in 15 positions, order number in 15, the one-letter flag, then
    // weight and quantity in 16 each: 63 characters with no separator.
    EXPECT_EQ(TArquivoRoteirizador::registro(pedido),
              QStringLiteral("            108          90019S000000031,250000000000004,000000"));
    // The order number arrives aligned with blanks, as it stands in the file, hence the trim.
    EXPECT_EQ(pedido.integracao().numeroPedido.trimmed(), QStringLiteral("90019"));
    EXPECT_EQ(pedido.integracao().situacaoPedido, QStringLiteral("C"));
    // This letter is not read from the row, which has no column holding it.
    EXPECT_EQ(pedido.integracao().situacaoIntegracao, QStringLiteral("E"));

    const QString cliente = TArquivoRoteirizador::registro(TClienteRoteirizador::fromRow(rows, 0));
    // A wrong total length stops the test, as the offsets below would then point into other
    // fields.
    ASSERT_EQ(cliente.size(), 225);
    EXPECT_EQ(cliente.mid(15, 60), QStringLiteral("RAZÃO SOCIAL MUITO LONGA QUE PASSA DOS SESSENTA CARACTERES D"));
    // Offset 155 takes the ESTADO text in 20 positions, filled on the right; the CEP right after
    // it is aligned to the right instead.
    EXPECT_EQ(cliente.mid(155, 20), QStringLiteral("SÃO PAULO           "));
    EXPECT_EQ(cliente.mid(175, 10), QStringLiteral("  13010050"));
    // The null FAX still takes its 20 positions, which keeps the record at its fixed length.
    EXPECT_EQ(cliente.mid(205, 20), QString(20, u' '));
}

TEST(ArquivoRoteirizador, TimeStampOfTheFileName)
{
    EXPECT_EQ(TArquivoRoteirizador::carimbo(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3))), QStringLiteral("14122026_090503"));
    // At exactly midnight the stamp is the date alone, without the underscore and the time.
    EXPECT_EQ(TArquivoRoteirizador::carimbo(QDateTime(QDate(2026, 12, 14), QTime(0, 0))), QStringLiteral("14122026"));
    EXPECT_EQ(TArquivoRoteirizador::carimbo(QDateTime(QDate(2026, 1, 2), QTime(23, 59, 59))), QStringLiteral("02012026_235959"));
}

TEST(RecordFormatter, NumberTooWideNamesItsRecordAndTheRecordOfItsLine)
{
    // After the fields come the word the message uses for the record and the column whose value
    // identifies it.
    const platform::RecordLayout pedido{{campo::numerico("SEQUENCIAL_PEDIDO", 5), campo::numerico("VALOR_TOTAL", 5)},
                                        QStringLiteral("pedido"), QStringLiteral("SEQUENCIAL_PEDIDO")};
    const platform::RecordLayout item{{campo::alfa("CODIGO_PRODUTO", 4), campo::numerico("PESO_BRUTO", 5)},
                                      QStringLiteral("produto"), QStringLiteral("CODIGO_PRODUTO")};
    const platform::RecordLayout semAssunto{{campo::numerico("VALOR_TOTAL", 5)}, {}, {}};
    struct Case {
        const char* name;
        QString orderValue;
        QString itemWeight;
        QString message; // empty: the line is written
    };
    const Case cases[] = {
        {"everything fits", QStringLiteral("7.07"), QStringLiteral("41.60"), {}},
        {"the order's value", QStringLiteral("123456.00"), QStringLiteral("1.0"),
         QStringLiteral("O valor 123456.00 do campo VALOR_TOTAL não cabe nas 5 posições do arquivo (pedido 10112).")},
        {"an item's weight", QStringLiteral("7.07"), QStringLiteral("999999.5"),
         QStringLiteral("O valor 999999.5 do campo PESO_BRUTO não cabe nas 5 posições do arquivo (pedido 10112, produto 3201).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order has two items and the first fits, so the message must pick out 3201 and not
        // simply the order's first item.
        platform::TextRows pedidos({QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("VALOR_TOTAL")});
        pedidos.append({QStringLiteral("10112"), c.orderValue});
        platform::TextRows itens({QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("PESO_BRUTO")});
        itens.append({QStringLiteral("10112"), QStringLiteral("3200"), QStringLiteral("1.0")});
        itens.append({QStringLiteral("10112"), QStringLiteral("3201"), c.itemWeight});
        // The last argument names the column that ties item rows to their order.
        const platform::RecordFormatter lines(pedido, pedidos, item, itens, QStringLiteral("SEQUENCIAL_PEDIDO"));
        try {
            const QString line = lines.line(0);
            // Both outcomes are checked: a line written where a message was expected fails here,
            // and an error where none was expected fails below against the empty message.
            EXPECT_TRUE(c.message.isEmpty()) << qPrintable(line);
        } catch (const norva::Error& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    // A record that names no column is named by its line.
    platform::TextRows valores({QStringLiteral("VALOR_TOTAL")});
    valores.append({QStringLiteral("1")});
    valores.append({QStringLiteral("123456")});
    try {
        platform::formatRecords(semAssunto, valores);
        // Without this a call that throws nothing would let the test pass.
        ADD_FAILURE() << "written";
    } catch (const norva::Error& error) {
        // Lines count from one, so the second row is "linha 2".
        EXPECT_EQ(error.message(), QStringLiteral("O valor 123456 do campo VALOR_TOTAL não cabe nas 5 posições do arquivo (linha 2)."));
    }
}

TEST(TextoCampo, RendersValuesAsTheHostsFieldAccess)
{
    // A large whole number stored as a double shows neither an exponent nor a decimal part.
    EXPECT_EQ(textoCampo(db::Value(1000000.0)), QStringLiteral("1000000"));
    EXPECT_EQ(textoCampo(db::Value(qint64(90016))), QStringLiteral("90016"));
    EXPECT_EQ(textoCampo(db::Value(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(textoCampo(db::Value()), QString());
}

TEST(SqlArrays, QuotesEveryElement)
{
    EXPECT_EQ(arrayLiteral({}), QStringLiteral("{}"));
    // A null QString becomes a bare NULL. Commas and braces need no escape because each element
    // stands in quotes; quotes and backslashes take a backslash before them.
    EXPECT_EQ(arrayLiteral({QStringLiteral("F"), QString(), QStringLiteral("a\"b\\c,{d}")}),
              QStringLiteral("{\"F\",NULL,\"a\\\"b\\\\c,{d}\"}"));
}

struct ArrayElementCase {
    QString element;
    // Includes the surrounding quotes.
    QString expected; // the element as it stands in the literal
};

TEST(SqlArrays, EscapesQuotesAndBackslashesWhereverTheyStand)
{
    const ArrayElementCase cases[] = {
        {QStringLiteral(""), QStringLiteral("\"\"")},
        {QStringLiteral("\""), QStringLiteral("\"\\\"\"")},
        {QStringLiteral("\\\\"), QStringLiteral("\"\\\\\\\\\"")},
        {QStringLiteral("\"a"), QStringLiteral("\"\\\"a\"")},
        {QStringLiteral("a\\"), QStringLiteral("\"a\\\\\"")},
        {QStringLiteral("São \"João\""), QStringLiteral("\"São \\\"João\\\"\"")},
    };
    for (const ArrayElementCase& test : cases) {
        EXPECT_EQ(arrayLiteral({test.element}), u'{' + test.expected + u'}') << qPrintable(test.element);
        // The element is tried again between two others, since a missing escape would damage its
        // neighbours: with the backslash of "a\" left single, it would escape the closing quote
        // and the literal would run on into NULL.
        EXPECT_EQ(arrayLiteral({QStringLiteral("1"), test.element, QString()}),
                  QStringLiteral("{\"1\",") + test.expected + QStringLiteral(",NULL}"))
            << qPrintable(test.element);
    }
}

} // namespace
