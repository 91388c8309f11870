#include "formats/Workbook.h"
#include "formats/XlsWriter.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using platform::Workbook;
using platform::Worksheet;

// Every kind of cell, format and record the writer knows, on two sheets.
Workbook everyKindOfCell()
{
    Workbook workbook;
    Worksheet& first = workbook.addSheet(QStringLiteral("Pedidos_xls"));
    first.setColumnWidth(0, 12);
    first.setColumnWidth(3, 26.5);
    first.setColumnWidth(300, 5); // past the format's last column
    first.setText(0, 0, QStringLiteral("Documento"), true);
    first.setText(0, 1, QString::fromUtf8("São João – Açaí € \xF0\x9F\x98\x80"));
    first.setText(1, 0, QStringLiteral("Documento")); // shares its string
    first.setText(1, 1, QString());                  // empty text: no cell
    first.setNumber(1, 2, 1234.5, QStringLiteral("##,##0.00"));
    first.setNumber(1, 3, -0.25);
    first.setNumber(1, 4, std::nan(""));
    first.setDate(2, 0, QDate(2026, 12, 14));
    first.setDateTime(2, 1, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3)), QStringLiteral("dd/mm/yyyy hh:mm"));
    first.setDate(2, 2, QDate(1850, 1, 1)); // before the date system: kept as text
    first.setDate(2, 3, QDate());
    first.setBold(3, 5);                     // a formatted blank
    Worksheet& second = workbook.addSheet(QStringLiteral("Clientes_xls"));
    for (int row = 0; row < 300; ++row) {
        second.setText(row, 0, QStringLiteral("cliente %1").arg(row));
        second.setNumber(row, 1, row * 1.5);
        second.setDate(row, 2, QDate(2026, 1, 1).addDays(row));
    }
    return workbook;
}

// Texts over many string records, and a stream large enough for allocation-table extension sectors.
Workbook longTexts()
{
    Workbook workbook;
    Worksheet& sheet = workbook.addSheet(QStringLiteral("Textos"));
    for (int row = 0; row < 130; ++row)
        sheet.setText(row, 0, QString(Workbook::kMaxCellTextLength - row, QChar(u'a' + row % 26)));
    for (int row = 0; row < 3000; ++row)
        sheet.setText(row, 1, QStringLiteral("texto %1").arg(row));
    return workbook;
}

struct BytesCase {
    const char* name;
    std::function<Workbook()> workbook;
    qsizetype size;
    const char* sha256;
};

// The writer's bytes for these workbooks are fixed: files already sent must stay comparable.
TEST(XlsBytes, AreTheSameForTheSameWorkbook)
{
    const BytesCase cases[] = {
        {"no sheet", [] { return Workbook(); }, 5632, "6dc9fe73b325f544bf171ade0d8a33e1213f480312b33f30dafbd8af40bb737d"},
        {"every kind of cell", everyKindOfCell, 25600, "2ffe8bcf7a87aac863b61a4a5700c40fda1ab64b8b46d2835475720f619d1cbd"},
        {"long texts", longTexts, 8690688, "f7bce669b3de8fe255ae55a4754e4e3fa24c44939a2236a980ae682741e8ed07"},
    };
    for (const BytesCase& test : cases) {
        const QByteArray bytes = platform::XlsWriter::toBytes(test.workbook());
        EXPECT_EQ(bytes.size(), test.size) << test.name;
        EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(), test.sha256)
            << test.name;
    }
}

} // namespace
