/*
 * Checks how one fixed-width line of a return file is classified and cut into fields, and how the
 * bytes of such a file become lines. A PathFindReturnLine takes the text and its line number;
 * isHeader() and isDrawing() tell its kind, header(), order() and drawing() read its fields, and
 * the number comes back in parse errors. The header() helper below builds lines at exact columns,
 * so a test states just the values that matter to it.
 */
#include "core/Error.h"
#include "planners/FileImportRun.h"
#include "planners/pathfind/PathFindReturnLine.h"

#include <gtest/gtest.h>

namespace {

using Layout = PathFindReturnLine::Layout;

// The widths add up to 90 columns: plate in 8 to 15, deliveries in 25 and 26, km in 76 to 83, toll
// in 84 to 90. The justify calls pad but do not cut, so a longer value would shift the fields
// after it.
QString header(const QString& plate, const QString& deliveries, const QString& km, const QString& toll)
{
    return QStringLiteral("HEADER ") + plate.leftJustified(8) + QString(9, u' ') + deliveries.rightJustified(2)
        + QString(49, u' ') + km.rightJustified(8) + toll.rightJustified(7);
}

TEST(PathFindReturnLine, KindsOfLine)
{
    struct Case {
        QString text;
        bool header;
        bool drawing;
    };
    // HEADER must be a whole word in capitals, though a space may precede it, while POLY counts
    // anywhere in the line. The kinds are not exclusive: HEADER POLY is both.
    const Case cases[] = {
        {header(QStringLiteral("ABC-1234"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")), true, false},
        {QStringLiteral(" HEADER xyz"), true, false},
        {QStringLiteral("HEADERX"), false, false},
        {QStringLiteral("header ABC"), false, false},
        {QStringLiteral("HEADER POLY"), true, true},
        {QStringLiteral("xxPOLYxx"), false, true},
        {QStringLiteral("poly line"), false, false},
        {QString(), false, false},
    };
    for (const Case& c : cases) {
        const PathFindReturnLine line(c.text, 1);
        EXPECT_EQ(line.isHeader(), c.header) << c.text.toStdString();
        EXPECT_EQ(line.isDrawing(), c.drawing) << c.text.toStdString();
    }
}

TEST(PathFindReturnLine, HeaderFields)
{
    const QString text = header(QStringLiteral("DEF 5678"), QStringLiteral("12"), QStringLiteral("187.5"), QStringLiteral("45.80"));
    ASSERT_EQ(text.size(), PathFindReturnLine::HeaderLength);
    const PathFindReturnLine::Header fields = PathFindReturnLine(text, 1).header();
    EXPECT_EQ(fields.placa, QStringLiteral("DEF 5678"));
    EXPECT_EQ(fields.quantidadeEntrega, 12);
    EXPECT_DOUBLE_EQ(fields.km, 187.5);
    EXPECT_DOUBLE_EQ(fields.valorPedagio, 45.80);
}

TEST(PathFindReturnLine, NumbersThatDoNotParse)
{
    struct Case {
        QString toll;
        bool parses;
    };
    const Case cases[] = {
        {QStringLiteral("45.80"), true}, {QStringLiteral("0"), true},       {QStringLiteral(".5"), true},
        // A toll is never negative, and the layout holds digits: no sign, no exponent.
        {QStringLiteral("-3.5"), false}, {QStringLiteral("+3.5"), false},    {QStringLiteral("1e2"), false},
        {QStringLiteral("45,80"), false}, {QStringLiteral("1,045.8"), false}, {QStringLiteral(""), false},
        {QStringLiteral("4x"), false},
        // Words a float parser takes for numbers are not amounts.
        {QStringLiteral("nan"), false},  {QStringLiteral("NaN"), false},     {QStringLiteral("inf"), false},
        {QStringLiteral("-inf"), false}, {QStringLiteral("+inf"), false},
    };
    for (const Case& c : cases) {
        // The other fields are valid, so a failure can come from the toll alone. The longest case,
        // 1,045.8, fills its 7 columns exactly.
        const QString text = header(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"), c.toll);
        const PathFindReturnLine line(text, 4);
        if (c.parses) {
            EXPECT_NO_THROW(line.header()) << c.toll.toStdString();
        } else {
            try {
                line.header();
                ADD_FAILURE() << "parsed " << c.toll.toStdString();
            } catch (const norva::Error& error) {
                EXPECT_EQ(error.message(), QStringLiteral("'%1' não é um número válido (linha 4, colunas 84 a 90).")
                                               .arg(c.toll.trimmed()));
            }
        }
    }
}

TEST(PathFindReturnLine, OrderFieldsOfBothLayouts)
{
    // The order number lands in columns 44 to 58: 7 for the keyword, 8 for the plate, 4 for the
    // position, a gap of 24, then 15.
    const QString basic = QStringLiteral("PEDIDO ABC-1234  12") + QString(24, u' ') + QStringLiteral("9100001").rightJustified(15);
    const PathFindReturnLine basicLine(basic, 2);
    const PathFindReturnLine::Order order = basicLine.order(Layout::Basico);
    EXPECT_EQ(order.placa, QStringLiteral("ABC-1234"));
    EXPECT_DOUBLE_EQ(order.pedido, 9100001);
    EXPECT_EQ(basicLine.position(Layout::Basico), 12);

    // Plate, position, gap and number follow as in the basic layout but 27 columns further right,
    // because a route code of 9 and a route id of 25 replace the 7 of the keyword.
    const QString monitored = QStringLiteral("R001").leftJustified(9) + QStringLiteral("  IDROUTE-1").leftJustified(25)
        + QStringLiteral("DEF 5678") + QStringLiteral("   3") + QString(24, u' ')
        + QStringLiteral("9170001").rightJustified(15) + QStringLiteral(" POI-77");
    const PathFindReturnLine line(monitored, 3);
    const PathFindReturnLine::Order fields = line.order(Layout::Layout14_6);
    EXPECT_EQ(fields.rotaCodigo, QStringLiteral("R001"));
    EXPECT_EQ(fields.rotaId, QStringLiteral("IDROUTE-1"));
    EXPECT_EQ(fields.placa, QStringLiteral("DEF 5678"));
    EXPECT_DOUBLE_EQ(fields.pedido, 9170001);
    EXPECT_EQ(fields.poi, QStringLiteral("POI-77"));
    EXPECT_EQ(line.position(Layout::Layout14_6), 3);

    // A short line has empty fields past its end, and an empty order number does not parse.
    EXPECT_THROW(PathFindReturnLine(QStringLiteral("PEDIDO ABC-1234   1"), 5).order(Layout::Basico), norva::Error);
}

TEST(PathFindReturnLine, Drawing)
{
    struct Case {
        QString text;
        QString drawing;
    };
    // The drawing is what follows the first acute accent; later accents belong to it. Without an
    // accent the line itself comes back, less its final period. QString compares null and empty as
    // equal, so the last case accepts either.
    const Case cases[] = {
        {QStringLiteral("POLY\u00B4abc\u00B4def"), QStringLiteral("abc\u00B4def")},
        {QStringLiteral("POLY abc."), QStringLiteral("POLY abc")},
        {QStringLiteral("xPOLY\u00B4"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathFindReturnLine(c.text, 1).drawing(), c.drawing) << c.text.toStdString();
}

TEST(FileImportRun, SplitLines)
{
    struct Case {
        QByteArray contents;
        QStringList lines;
    };
    // CRLF, LF and a lone CR each end a line, even mixed in one file. A break at the end adds no
    // extra line, but blank lines are kept, so a line's index still gives its number in the file.
    // Bytes are read as Latin-1.
    const Case cases[] = {
        {QByteArray(), {}},
        {QByteArray("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QByteArray("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QByteArray("a\r\n\r\nb\r\n"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QByteArray("\xb4\xe7\r\n"), {QStringLiteral("\u00B4\u00E7")}},
        {QByteArray("a\rb\r"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QByteArray("a\rb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QByteArray("a\r\rb\r"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QByteArray("a\rb\nc\r\nd"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {QByteArray("\r"), {QString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileImportRun::splitLines(c.contents), c.lines) << c.contents.toStdString();
}

} // namespace
