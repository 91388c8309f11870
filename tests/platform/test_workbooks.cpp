/*
 * Tests the in-memory workbook and the two writers that save it as .xls and .xlsx. Cells are typed
 * when they are set, and the writers turn dates into serial day numbers. Saved .xls files are read
 * back through freexl, and where that library shows too little, the tests take the workbook stream
 * apart record by record. The .xlsx archive is examined by unpacking its XML members with an
 * external tool. Most file tests share one sample order workbook and a temporary folder; refused
 * or failed saves must throw an error and leave no new or altered file.
 */
#include "core/Error.h"
#include "formats/Workbook.h"
#include "formats/XlsWriter.h"
#include "formats/XlsxWriter.h"
#include "support/XlsReadBack.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <freexl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::Workbook;
using platform::WorkbookCell;
using platform::Worksheet;

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

// ---- The workbook model -----------------------------------------------------------------------

struct SerialCase {
    QDateTime value;
    std::optional<double> expected;
};

TEST(WorkbookSerial, FollowsThe1900DateSystem)
{
    // The 1900 date system counts a 29 February 1900 that never existed, so serial 60 is unused
    // here and 1 March is 61. Time is a fraction of a day: 09:05:03 is 9*3600 + 5*60 + 3 = 32703
    // seconds out of 86400. Dates before 1900 and null dates have no serial.
    const SerialCase cases[] = {
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 1.0},
        {QDateTime(QDate(1900, 2, 28), QTime(0, 0)), 59.0},
        {QDateTime(QDate(1900, 3, 1), QTime(0, 0)), 61.0},
        {QDateTime(QDate(2026, 12, 14), QTime(0, 0)), 46370.0},
        {QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3)), 46370.0 + 32703.0 / 86400.0},
        {QDateTime(QDate(9999, 12, 31), QTime(0, 0)), 2958465.0},
        {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), std::nullopt},
        {QDateTime(), std::nullopt},
    };
    for (const SerialCase& row : cases) {
        const std::optional<double> serial = platform::toSpreadsheetSerial(row.value);
        ASSERT_EQ(serial.has_value(), row.expected.has_value()) << row.value.toString().toStdString();
        if (serial) {
            EXPECT_NEAR(*serial, *row.expected, 1e-9) << row.value.toString().toStdString();
        }
    }
}

TEST(WorkbookModel, RefusesNamesSpreadsheetsRefuse)
{
    // Names may have at most 31 characters, so 32 is refused here and 31 accepted below. Blank
    // names, the characters / [ ] ? and enclosing apostrophes are refused as well.
    const QString refused[] = {QString(), QStringLiteral("  "), QStringLiteral("a/b"), QStringLiteral("a[1]"),
                               QStringLiteral("x?"), QStringLiteral("'nome'"), QString(32, u'x')};
    for (const QString& name : refused) {
        Workbook workbook;
        EXPECT_THROW(workbook.addSheet(name), norva::Error) << name.toStdString();
    }
    Workbook workbook;
    workbook.addSheet(QStringLiteral("Pedidos_xls"));
    workbook.addSheet(QString(31, u'y'));
    // Sheet names are compared without regard to case, and the refused name must not add a sheet.
    EXPECT_THROW(workbook.addSheet(QStringLiteral("PEDIDOS_XLS")), norva::Error);
    EXPECT_EQ(workbook.sheetCount(), 2);
}

TEST(WorkbookModel, KeepsTypedCellsAndCountsRowsAndColumns)
{
    Worksheet sheet(QStringLiteral("S"));
    sheet.setText(0, 0, QStringLiteral("Título"), true);
    sheet.setNumber(1, 3, 2.5, QStringLiteral("0.00"));
    // NaN cannot be stored as a number in a spreadsheet, so the cell turns into text instead of
    // failing.
    sheet.setNumber(2, 0, std::nan(""));
    sheet.setDate(2, 1, QDate());
    // An empty format selects the default date format, which keeps the cell recognisable as a
    // date.
    sheet.setDateTime(3, 0, QDateTime(QDate(2026, 12, 14), QTime(8, 0)), QString());

    // Counts are the highest used index plus one: the last row is 3 and the last column 3, giving
    // 4 and 4. Reading beyond them yields an empty cell, while writing at a negative index throws.
    EXPECT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.columnCount(), 4);
    EXPECT_TRUE(sheet.cell(0, 0).bold);
    EXPECT_EQ(sheet.cell(1, 3).kind, WorkbookCell::Kind::Number);
    EXPECT_EQ(sheet.cell(1, 3).numberFormat, QStringLiteral("0.00"));
    EXPECT_EQ(sheet.cell(2, 0).kind, WorkbookCell::Kind::Text) << "NaN has no spreadsheet value";
    EXPECT_EQ(sheet.cell(2, 1).kind, WorkbookCell::Kind::Empty);
    EXPECT_EQ(sheet.cell(3, 0).numberFormat, Worksheet::kDefaultDateFormat);
    EXPECT_EQ(sheet.cell(99, 99).kind, WorkbookCell::Kind::Empty);
    EXPECT_THROW(sheet.setText(-1, 0, QString()), std::out_of_range);
}

// ---- Reading .xls back with freexl ------------------------------------------------------------

class WorkbookFiles : public ::testing::Test {
protected:
    QString pathOf(const QString& name) const { return m_folder.filePath(name); }

    // A file that cannot be opened reads as empty, so callers that need the file to exist must
    // check something more than its content.
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // An order sheet as the route-planner export writes it: bold titles, widths, typed rows.
    static Workbook orderWorkbook()
    {
        Workbook workbook;
        // The sheet is owned by the workbook; the reference lets the cells be filled in place
        // before the workbook is returned.
        Worksheet& sheet = workbook.addSheet(QStringLiteral("Pedidos_xls"));
        const QString titles[] = {QStringLiteral("Documento"), QStringLiteral("Nome"),
                                  QStringLiteral("Dt Prevista de Operacao"), QStringLiteral("Peso")};
        const double widths[] = {12, 7, 26, 7};
        for (int column = 0; column < 4; ++column) {
            sheet.setText(0, column, titles[column], true);
            sheet.setColumnWidth(column, widths[column]);
        }
        sheet.setText(1, 0, QStringLiteral("PED-1"));
        sheet.setText(1, 1, fromUtf8("Padaria São João – Açaí €"));
        sheet.setDate(1, 2, QDate(2026, 12, 14));
        sheet.setNumber(1, 3, 1234.5, QStringLiteral("##,##0.00"));
        sheet.setText(2, 0, QStringLiteral("PED-2"));
        sheet.setText(2, 1, QStringLiteral("PED-1")); // repeated string shares its entry
        sheet.setDate(2, 2, QDate());                 // no delivery date: empty cell
        sheet.setNumber(2, 3, -0.25);
        return workbook;
    }

    // Removed with its contents when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir m_folder;
};

TEST_F(WorkbookFiles, XlsReadsBackWithTypesTextsAndDates)
{
    const QString path = pathOf(QStringLiteral("PED14122026_090503.xls"));
    platform::XlsWriter::save(orderWorkbook(), path);

    FreexlBook book(path);
    ASSERT_EQ(book.status(), FREEXL_OK);
    EXPECT_EQ(book.info(FREEXL_BIFF_VERSION), unsigned(FREEXL_BIFF_VER_8));
    EXPECT_EQ(book.info(FREEXL_BIFF_CODEPAGE), unsigned(FREEXL_BIFF_UTF16LE));
    EXPECT_EQ(book.info(FREEXL_BIFF_DATEMODE), unsigned(FREEXL_BIFF_DATEMODE_1900));
    ASSERT_EQ(book.info(FREEXL_BIFF_SHEET_COUNT), 1u);
    EXPECT_EQ(book.sheetName(0), QStringLiteral("Pedidos_xls"));
    // Selecting a sheet gives its row and column counts and makes it the one that later cell reads
    // use.
    EXPECT_EQ(book.select(0), std::make_pair(3u, 4u));

    EXPECT_EQ(book.cell(0, 2).text, QStringLiteral("Dt Prevista de Operacao"));
    EXPECT_TRUE(isText(book.cell(1, 1)));
    EXPECT_EQ(book.cell(1, 1).text, fromUtf8("Padaria São João – Açaí €"));
    EXPECT_EQ(book.cell(2, 1).text, QStringLiteral("PED-1"));

    // A BIFF date is stored as a plain number; only its number format tells a reader to treat it
    // as a date.
    const ReadCell date = book.cell(1, 2);
    EXPECT_EQ(date.type, FREEXL_CELL_DATE) << "the date format must mark the cell as a date";
    EXPECT_EQ(date.text, QStringLiteral("2026-12-14"));
    EXPECT_EQ(book.cell(2, 2).type, FREEXL_CELL_NULL);

    EXPECT_TRUE(isNumber(book.cell(1, 3)));
    EXPECT_DOUBLE_EQ(book.cell(1, 3).number, 1234.5);
    EXPECT_DOUBLE_EQ(book.cell(2, 3).number, -0.25);
}

TEST_F(WorkbookFiles, XlsKeepsColumnWidthsInCharacters)
{
    const QByteArray stream = workbookStreamOf(platform::XlsWriter::toBytes(orderWorkbook()));
    // 0x007D is the column-information record: first column, last column, then width, each in two
    // bytes. That is why the width is read at offset 4.
    const QList<QByteArray> columns = recordsOfType(stream, 0x007D);
    ASSERT_EQ(columns.size(), 4);
    // Characters of a 7-pixel digit plus 5 pixels of padding, in 1/256 of a character.
    EXPECT_EQ(qFromLittleEndian<quint16>(columns[0].constData()), 0);
    // Width 12 gives 12*7 + 5 = 89 pixels, and 89*256/7 is 3254 after dropping the fraction. Width
    // 26 gives 187 pixels and 6838.
    EXPECT_EQ(qFromLittleEndian<quint16>(columns[0].constData() + 4), 3254);
    EXPECT_EQ(qFromLittleEndian<quint16>(columns[2].constData() + 4), 6838);
}

TEST_F(WorkbookFiles, XlsHoldsSeveralSheetsInOrder)
{
    Workbook workbook;
    workbook.addSheet(fromUtf8("Relatório")).setText(0, 0, fromUtf8("primeira ç"));
    workbook.addSheet(QStringLiteral("Vazia"));
    // The middle sheet stays empty on purpose: it must keep its place in the order and read back
    // as zero rows by zero columns.
    Worksheet& last = workbook.addSheet(QStringLiteral("Clientes_xls"));
    last.setNumber(4, 2, 7);
    last.setDate(0, 0, QDate(1850, 5, 1)); // before the first serial day: kept as text
    const QString path = pathOf(QStringLiteral("varias.xls"));
    platform::XlsWriter::save(workbook, path);

    FreexlBook book(path);
    ASSERT_EQ(book.status(), FREEXL_OK);
    ASSERT_EQ(book.info(FREEXL_BIFF_SHEET_COUNT), 3u);
    EXPECT_EQ(book.sheetName(0), fromUtf8("Relatório"));
    EXPECT_EQ(book.sheetName(1), QStringLiteral("Vazia"));
    EXPECT_EQ(book.sheetName(2), QStringLiteral("Clientes_xls"));
    EXPECT_EQ(book.select(0), std::make_pair(1u, 1u));
    EXPECT_EQ(book.cell(0, 0).text, fromUtf8("primeira ç"));
    EXPECT_EQ(book.select(1), std::make_pair(0u, 0u));
    // The extent reaches from the origin to the furthest cell, so a number at (4, 2) makes it 5 by
    // 3 although most cells are empty.
    EXPECT_EQ(book.select(2), std::make_pair(5u, 3u));
    EXPECT_DOUBLE_EQ(book.cell(4, 2).number, 7.0);
    EXPECT_EQ(book.cell(0, 0).text, QStringLiteral("01/05/1850"));
}

TEST_F(WorkbookFiles, XlsTitlesAreBoldAndCellsKeepTheirFormats)
{
    const QByteArray stream = workbookStreamOf(platform::XlsWriter::toBytes(orderWorkbook()));
    // 0x00FD is a cell that refers to the shared string table and 0x0203 one that holds a
    // floating-point number. The date at (1, 2) is looked up as a number because that is how it is
    // stored.
    constexpr quint16 text = 0x00FD;
    constexpr quint16 number = 0x0203;
    // Font weights in BIFF are 700 for bold and 400 for regular.
    EXPECT_EQ(styleOf(stream, text, 0, 0).weight, 700);
    EXPECT_EQ(styleOf(stream, text, 0, 3).weight, 700);
    EXPECT_EQ(styleOf(stream, text, 1, 0).weight, 400);
    EXPECT_EQ(styleOf(stream, number, 1, 2).numberFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(styleOf(stream, number, 1, 3).numberFormat, QStringLiteral("##,##0.00"));
    EXPECT_EQ(styleOf(stream, number, 2, 3).numberFormat, QString());
}

// Many distinct strings spill the string table into continuation records, some strings split
// across two of them; every one must still read back whole.
TEST_F(WorkbookFiles, XlsReadsBackSeventyThousandCells)
{
    Workbook workbook;
    Worksheet& sheet = workbook.addSheet(QStringLiteral("Grade"));
    const int rows = 7000;
    const int columns = 10;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Five of the ten columns hold text, each cell with its own string, which makes 35000
            // distinct entries in the string table. The other five hold numbers.
            if (column % 2 == 0)
                sheet.setText(row, column, fromUtf8("Célula %1-%2").arg(row).arg(column));
            else
                sheet.setNumber(row, column, row * 100.0 + column + 0.5);
        }
    }
    const QString longText = fromUtf8("ação ").repeated(800); // 8000 bytes: two records at most
    sheet.setText(rows, 0, longText);
    // An empty text must produce no string cell, yet the row still counts through the long text in
    // column 0.
    sheet.setText(rows, 2, QString());
    const QString path = pathOf(QStringLiteral("grade.xls"));
    platform::XlsWriter::save(workbook, path);

    FreexlBook book(path);
    ASSERT_EQ(book.status(), FREEXL_OK);
    // The long text sits in row 7000, one past the grid, hence rows + 1.
    EXPECT_EQ(book.select(0), std::make_pair(unsigned(rows + 1), unsigned(columns)));
    for (int row : {0, 1, 4095, 4096, 6999}) {
        EXPECT_EQ(book.cell(row, 0).text, fromUtf8("Célula %1-0").arg(row));
        EXPECT_EQ(book.cell(row, 8).text, fromUtf8("Célula %1-8").arg(row));
        EXPECT_DOUBLE_EQ(book.cell(row, 9).number, row * 100.0 + 9.5);
    }
    // A sample of every 97th row reaches across the whole string table without reading each cell.
    for (int row = 0; row < rows; row += 97)
        EXPECT_EQ(book.cell(row, 4).text, fromUtf8("Célula %1-4").arg(row));
    EXPECT_EQ(book.cell(rows, 0).text, longText);
    EXPECT_EQ(book.cell(rows, 2).type, FREEXL_CELL_NULL) << "spreadsheets keep an empty text as an empty cell";
}

// freexl reads a string split over two records only, so texts up to the cell limit are checked
// against the record rules directly: a string header never splits, each continuation of its
// characters starts with the flag byte again, and every index entry points at a string.
TEST_F(WorkbookFiles, XlsStringTableSplitsLongTextsAcrossRecords)
{
    // The longest text alone takes 32767*2 = 65534 bytes, so it must run through several records
    // of at most 8224 bytes. The short ones after it make string starts fall at many different
    // offsets.
    QStringList texts = {QStringLiteral("curto"), QString(Workbook::kMaxCellTextLength, u'x'),
                         fromUtf8("ação ").repeated(2000), fromUtf8("São João \xF0\x9F\x98\x80")};
    for (int i = 0; i < 3000; ++i)
        texts.append(QStringLiteral("texto %1").arg(i));
    Workbook workbook;
    Worksheet& sheet = workbook.addSheet(QStringLiteral("Textos"));
    for (int i = 0; i < texts.size(); ++i)
        sheet.setText(i, 0, texts[i]);
    const QByteArray stream = workbookStreamOf(platform::XlsWriter::toBytes(workbook));

    // 0x00FC is the shared string table and 0x003C its continuation. Joining both lists in stream
    // order works only while no other record in this workbook needs a continuation.
    QList<QByteArray> parts = recordsOfType(stream, 0x00FC);
    ASSERT_EQ(parts.size(), 1);
    parts.append(recordsOfType(stream, 0x003C));
    ASSERT_GT(parts.size(), 8);
    for (const QByteArray& part : parts)
        ASSERT_LE(part.size(), 8224);
    // The table opens with two 32-bit counts, all references and then distinct strings. All texts
    // here differ, so the second count equals the list size.
    ASSERT_EQ(qFromLittleEndian<quint32>(parts[0].constData() + 4), quint32(texts.size()));

    qsizetype record = 0;
    // The first string starts after those 8 bytes of counts.
    qsizetype at = 8;
    for (const QString& expected : texts) {
        // A string that begins exactly at a record boundary starts with its own header. The extra
        // flag byte appears only when characters are continued.
        if (at == parts[record].size()) {
            ++record;
            at = 0;
        }
        // The header is a two-byte length in UTF-16 units followed by one flag byte. Flag 0x01
        // means two bytes per character.
        ASSERT_LE(at + 3, parts[record].size()) << "a string header was split";
        const auto length = qFromLittleEndian<quint16>(parts[record].constData() + at);
        ASSERT_EQ(parts[record].at(at + 2), 0x01);
        at += 3;
        QString text;
        while (true) {
            // Takes the characters still missing or the whole ones that fit in this record,
            // whichever is fewer.
            const qsizetype count = std::min<qsizetype>(length - text.size(), (parts[record].size() - at) / 2);
            text += QString(reinterpret_cast<const QChar*>(parts[record].constData() + at), count);
            at += count * 2;
            if (text.size() == length)
                break;
            // A single byte left over would leave the position one short of the end, so this also
            // proves that no character is cut in half.
            ASSERT_EQ(at, parts[record].size()) << "characters split before the record was full";
            ++record;
            ASSERT_LT(record, parts.size());
            ASSERT_EQ(parts[record].at(0), 0x01) << "continuation without its flag byte";
            // Skips the repeated flag byte; the characters go on right behind it.
            at = 1;
        }
        ASSERT_EQ(text, expected);
    }

    // 0x00FF is the index into the string table: a two-byte bucket size, then eight-byte entries
    // for the first string of each bucket.
    const QByteArray index = recordsOfType(stream, 0x00FF).value(0);
    const auto bucket = qFromLittleEndian<quint16>(index.constData());
    ASSERT_GE(bucket, 8);
    // The division rounds up so that a partly filled last bucket still gets its entry. With
    // buckets of 8, the 3004 texts would need 376.
    ASSERT_EQ((index.size() - 2) / 8, (texts.size() + bucket - 1) / bucket);
    for (qsizetype entry = 0; entry * bucket < texts.size(); ++entry) {
        // The position counts from the start of the workbook stream, not from the record. It must
        // land on a string header, whose first two bytes are the length compared below.
        const auto position = qFromLittleEndian<quint32>(index.constData() + 2 + entry * 8);
        EXPECT_EQ(qFromLittleEndian<quint16>(stream.constData() + position), texts[entry * bucket].size());
    }
}

// 65536 rows fill the format; the stream then needs more allocation-table sectors than the
// header lists, so the table's extension sectors are exercised too.
TEST_F(WorkbookFiles, XlsTakesTheFullRowRangeAndRefusesOneMore)
{
    Workbook workbook;
    Worksheet& sheet = workbook.addSheet(QStringLiteral("Linhas"));
    for (int row = 0; row < platform::XlsWriter::kMaxRows; ++row) {
        for (int column = 0; column < 8; ++column)
            sheet.setNumber(row, column, row + column / 10.0);
    }
    const QString path = pathOf(QStringLiteral("linhas.xls"));
    platform::XlsWriter::save(workbook, path);
    {
        FreexlBook book(path);
        ASSERT_EQ(book.status(), FREEXL_OK);
        // The compound file header lists 109 allocation-table sectors. Each maps 128 sectors of
        // 512 bytes, so a file above 7143424 bytes needs more than the header can list.
        EXPECT_GT(book.info(FREEXL_CFBF_FAT_COUNT), 109u);
        EXPECT_EQ(book.select(0), std::make_pair(65536u, 8u));
        EXPECT_DOUBLE_EQ(book.cell(65535, 7).number, 65535.7);
        EXPECT_DOUBLE_EQ(book.cell(30000, 3).number, 30000.3);
    }

    // Taken before the refused save, so the comparison at the end can show that the existing file
    // was not truncated or partly rewritten.
    const QByteArray before = contentOf(path);
    // Rows count from zero, so index 65536 is the first one outside the format. The reference
    // still points into the workbook, so the next save sees the new cell.
    sheet.setText(platform::XlsWriter::kMaxRows, 0, QStringLiteral("demais"));
    try {
        platform::XlsWriter::save(workbook, path);
        FAIL() << "a row past 65536 must be refused";
    } catch (const norva::Error& error) {
        EXPECT_TRUE(error.message().contains(path)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("65536"))) << error.message().toStdString();
    }
    EXPECT_EQ(contentOf(path), before) << "a failed save must leave the old file as it was";
}

struct RefusedCase {
    const char* name;
    // A plain function pointer suffices because the lambdas in the table capture nothing.
    void (*fill)(Worksheet&);
    const char* reason;
};

TEST_F(WorkbookFiles, BothFormatsRefuseWhatTheyCannotHold)
{
    // Each case is one step past a limit: 32768 characters against 32767, and column index 256,
    // which is the 257th column. The reason is the number that the error message must mention.
    const RefusedCase cases[] = {
        {"text_too_long", [](Worksheet& s) { s.setText(0, 0, QString(32768, u'a')); }, "32767"},
        {"xls_column_257", [](Worksheet& s) { s.setNumber(0, 256, 1); }, "256"},
    };
    for (const RefusedCase& row : cases) {
        Workbook workbook;
        row.fill(workbook.addSheet(QStringLiteral("S")));
        const QString path = pathOf(QStringLiteral("%1.xls").arg(row.name));
        try {
            platform::XlsWriter::save(workbook, path);
            ADD_FAILURE() << row.name << " was accepted";
        } catch (const norva::Error& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(row.reason))) << error.message().toStdString();
        }
        // A refused workbook must not leave an empty or partial file behind.
        EXPECT_FALSE(QFile::exists(path)) << row.name;
    }
    Workbook tooLong;
    tooLong.addSheet(QStringLiteral("S")).setText(0, 0, QString(32768, u'a'));
    EXPECT_THROW(platform::XlsxWriter::save(tooLong, pathOf(QStringLiteral("longo.xlsx"))), norva::Error);
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("longo.xlsx"))));
}

TEST_F(WorkbookFiles, MissingFolderIsReportedWithThePath)
{
    for (const QString& name : {QStringLiteral("nao-existe/a.xls"), QStringLiteral("nao-existe/a.xlsx")}) {
        const QString path = pathOf(name);
        try {
            // A name ending in ".xlsx" does not end in ".xls", so this test separates the two
            // formats correctly.
            if (name.endsWith(QStringLiteral(".xls")))
                platform::XlsWriter::save(orderWorkbook(), path);
            else
                platform::XlsxWriter::save(orderWorkbook(), path);
            // ADD_FAILURE records the failure without leaving the test, so the second format is
            // still tried.
            ADD_FAILURE() << "saved into a missing folder";
        } catch (const norva::Error& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Não foi possível criar o arquivo ") + path))
                << error.message().toStdString();
        }
    }
}

TEST_F(WorkbookFiles, WorkbookWithoutSheetsStillOpens)
{
    const QString path = pathOf(QStringLiteral("vazio.xls"));
    // The format needs at least one sheet, so the writer supplies one under the fallback name
    // instead of failing.
    platform::XlsWriter::save(Workbook(), path);
    FreexlBook book(path);
    ASSERT_EQ(book.status(), FREEXL_OK);
    EXPECT_EQ(book.info(FREEXL_BIFF_SHEET_COUNT), 1u);
    EXPECT_EQ(book.sheetName(0), Workbook::kFallbackSheetName);
}

// ---- .xlsx ------------------------------------------------------------------------------------

QByteArray unzipMember(const QString& archive, const QString& member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    // A tool that does not start, runs over 30 seconds or exits with an error gives an empty
    // result, which then fails the content checks of the caller. The -p option sends the member to
    // standard output, so nothing is unpacked to disk.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

TEST_F(WorkbookFiles, XlsxHoldsTextsNumbersAndRealDates)
{
    const QString path = pathOf(QStringLiteral("grid.XLSX"));
    platform::XlsxWriter::save(orderWorkbook(), path);
    const QByteArray bytes = contentOf(path);
    ASSERT_TRUE(bytes.startsWith("PK"));

    // Skipped only after the save and the zip signature were checked, so a machine without the
    // tool still covers those.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "no unzip to look inside the archive";
    const QByteArray strings = unzipMember(path, QStringLiteral("xl/sharedStrings.xml"));
    const QByteArray sheet = unzipMember(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray styles = unzipMember(path, QStringLiteral("xl/styles.xml"));
    const QByteArray book = unzipMember(path, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(book.contains("name=\"Pedidos_xls\""));
    EXPECT_TRUE(strings.contains("<t>Dt Prevista de Operacao</t>"));
    EXPECT_TRUE(strings.contains(fromUtf8("<t>Padaria São João – Açaí €</t>").toUtf8()));
    EXPECT_EQ(strings.count("<t>PED-1</t>"), 1) << "repeated texts share one entry";
    EXPECT_TRUE(sheet.contains("<v>46370</v>")) << "the date is a serial number";
    EXPECT_TRUE(sheet.contains("<v>1234.5</v>"));
    EXPECT_TRUE(sheet.contains("<v>-0.25</v>"));
    // Column numbers in the XML start at 1, so 3 is the date column. The width carries a fraction
    // for cell padding, so only its whole part is matched.
    EXPECT_TRUE(sheet.contains("<col min=\"3\" max=\"3\" width=\"26.")) << sheet.toStdString();
    // C3 is the cell at row 2, column 2 of the model, whose date is null.
    EXPECT_FALSE(sheet.contains("r=\"C3\"")) << "a missing date leaves its cell empty";
    EXPECT_TRUE(styles.contains("formatCode=\"dd/mm/yyyy\""));
    EXPECT_TRUE(styles.contains("formatCode=\"##,##0.00\""));
    EXPECT_TRUE(styles.contains("<b/>"));
}

} // namespace
