/*
 * Checks a written workbook from two sides. FreexlBook holds a freexl handle for its lifetime and
 * turns sheets and cells into plain values, with select() choosing the sheet that cell() reads.
 * The free functions take the raw bytes apart: the workbook stream is cut out of the compound
 * file, its records are walked by type, and a cell's record leads to its font and number format.
 * Failed freexl calls inside the accessors count as test failures but do not stop the test.
 */
#pragma once

// Reading .xls files back the way other programs do: cells through freexl, record details from the
// workbook stream this project's writer lays out.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <freexl.h>
#include <gtest/gtest.h>

#include <utility>

// The type decides which value is filled: number for integers and doubles, text for the other
// non-empty types. An empty cell keeps the defaults.
struct ReadCell {
    int type = FREEXL_CELL_NULL;
    QString text;
    double number = 0.0;
};

class FreexlBook {
public:
    // A failed open does not throw, so a test looks at status() before it uses the other methods.
    explicit FreexlBook(const QString& path) { m_status = freexl_open(QFile::encodeName(path).constData(), &m_handle); }
    ~FreexlBook()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    FreexlBook(const FreexlBook&) = delete;
    FreexlBook& operator=(const FreexlBook&) = delete;

    // freexl may answer OK without a handle when it rejects the file's content.
    int status() const { return m_status == FREEXL_OK && !m_handle ? FREEXL_NULL_HANDLE : m_status; }

    unsigned info(unsigned short what) const
    {
        unsigned value = 0;
        EXPECT_EQ(freexl_get_info(m_handle, what, &value), FREEXL_OK);
        return value;
    }

    QString sheetName(unsigned short index) const
    {
        const char* name = nullptr;
        EXPECT_EQ(freexl_get_worksheet_name(m_handle, index, &name), FREEXL_OK);
        return name ? QString::fromUtf8(name) : QString();
    }

    // Rows and columns of the sheet, which becomes the one cells are read from.
    std::pair<unsigned, unsigned> select(unsigned short index) const
    {
        EXPECT_EQ(freexl_select_active_worksheet(m_handle, index), FREEXL_OK);
        unsigned rows = 0;
        unsigned short columns = 0;
        EXPECT_EQ(freexl_worksheet_dimensions(m_handle, &rows, &columns), FREEXL_OK);
        return {rows, columns};
    }

    ReadCell cell(unsigned row, unsigned short column) const
    {
        FreeXL_CellValue value{};
        EXPECT_EQ(freexl_get_cell_value(m_handle, row, column, &value), FREEXL_OK) << row << "," << column;
        ReadCell result;
        result.type = value.type;
        // freexl keeps integers and doubles in separate union members, so the type has to be
        // checked before one is read. Dates and times arrive as text, like strings.
        if (value.type == FREEXL_CELL_INT)
            result.number = value.value.int_value;
        else if (value.type == FREEXL_CELL_DOUBLE)
            result.number = value.value.double_value;
        else if (value.type != FREEXL_CELL_NULL && value.value.text_value)
            result.text = QString::fromUtf8(value.value.text_value);
        return result;
    }

private:
    const void* m_handle = nullptr;
    int m_status = FREEXL_OK;
};

// Accepts both types, since freexl may report a whole number as an integer or as a double
// depending on how the file stores it.
inline bool isNumber(const ReadCell& cell)
{
    return cell.type == FREEXL_CELL_DOUBLE || cell.type == FREEXL_CELL_INT;
}

// Covers strings from the shared table and strings stored in the cell. Dates do not count,
// although their text is filled too.
inline bool isText(const ReadCell& cell)
{
    return cell.type == FREEXL_CELL_SST_TEXT || cell.type == FREEXL_CELL_TEXT;
}

// This writer stores the workbook stream from the first sector on; its size is in the second
// directory entry.
inline QByteArray workbookStreamOf(const QByteArray& file)
{
    // The header holds the directory's first sector number at 0x30. The header itself fills the
    // first 512 bytes, so sector n starts at (n + 1) * 512: sector 3 is at 2048. Directory entries
    // are 128 bytes long, which puts the second one 128 further on.
    const qsizetype directoryAt = (qFromLittleEndian<quint32>(file.constData() + 0x30) + 1) * 512;
    const qsizetype entryAt = directoryAt + 128;
    // The entry's name is UTF-16, so the eight letters take 16 bytes. Under another name the
    // result is empty.
    if (file.mid(entryAt, 16) != QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16))
        return {};
    // Takes the stream as one unbroken piece after the header, without following the sector chain,
    // so it suits only files laid out that way.
    return file.mid(512, qFromLittleEndian<quint32>(file.constData() + entryAt + 120));
}

// A record is a two-byte type, a two-byte size and then its data. The data is returned without
// those four bytes and in stream order, so a list position equals the index by which other records
// refer to it.
inline QList<QByteArray> recordsOfType(const QByteArray& stream, quint16 wanted)
{
    QList<QByteArray> found;
    qsizetype at = 0;
    while (at + 4 <= stream.size()) {
        const auto type = qFromLittleEndian<quint16>(stream.constData() + at);
        const auto size = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        if (type == 0 && size == 0)
            break; // padding after the last record
        if (type == wanted)
            found.append(stream.mid(at + 4, size));
        // Steps over the head and the data: a record of size 14 takes 18 bytes.
        at += 4 + size;
    }
    return found;
}

// Font and number format of a cell, found through its cell format record.
struct XlsCellStyle {
    quint16 weight = 0;
    QString numberFormat;
};

// The caller names the record type the cell was written as, such as a number or a string. Its data
// begins with row, column and cell format index, two bytes each. A cell that is not found gives
// the default style.
inline XlsCellStyle styleOf(const QByteArray& stream, quint16 cellRecord, quint16 row, quint16 column)
{
    XlsCellStyle style;
    for (const QByteArray& cell : recordsOfType(stream, cellRecord)) {
        if (qFromLittleEndian<quint16>(cell.constData()) != row
            || qFromLittleEndian<quint16>(cell.constData() + 2) != column)
            continue;
        const QByteArray xf = recordsOfType(stream, 0x00E0).value(qFromLittleEndian<quint16>(cell.constData() + 4));
        const auto fontIndex = qFromLittleEndian<quint16>(xf.constData());
        // The format skips font index 4, so higher indexes are one ahead of the list: index 5 is
        // the fifth font record, at position 4.
        const QByteArray font = recordsOfType(stream, 0x0031).value(fontIndex > 4 ? fontIndex - 1 : fontIndex);
        style.weight = qFromLittleEndian<quint16>(font.constData() + 6);
        const auto formatIndex = qFromLittleEndian<quint16>(xf.constData() + 2);
        // Only formats with a record of their own are found; for another index the text stays
        // empty. The data is the index, a length in characters and one flag byte, so the UTF-16
        // text starts at byte 5.
        for (const QByteArray& format : recordsOfType(stream, 0x041E)) {
            if (qFromLittleEndian<quint16>(format.constData()) == formatIndex)
                style.numberFormat = QString(reinterpret_cast<const QChar*>(format.constData() + 5),
                                             qFromLittleEndian<quint16>(format.constData() + 2));
        }
    }
    return style;
}

