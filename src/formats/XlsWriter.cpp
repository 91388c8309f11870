/*
 * Turns a Workbook into the bytes of an .xls file: a BIFF8 record stream inside a compound file.
 * Sheet streams are built first, and while their cells are written the shared Styles and
 * SharedStrings collect the formats and texts in use. The globals are built from those two tables,
 * then patched with the offset of each sheet. The container step adds the directory and sector
 * tables and fills the header whose room was left at the front. Limits are checked before any of
 * this, since many fields are narrowed to 16 bits.
 */
#include "formats/XlsWriter.h"

#include "core/Error.h"

#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// ---- BIFF8 records ----------------------------------------------------------------------------

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kColInfo = 0x007D;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kBlank = 0x0201;
constexpr quint16 kWindow2 = 0x023E;

// Largest body a record may have, not counting its 4-byte header; only the string table is split
// to keep to it.
constexpr int kMaxRecordData = 8224;
constexpr quint16 kUtf16CodePage = 1200;
// Lower numbers are left to the formats built into spreadsheets.
constexpr int kFirstCustomFormat = 164;
// Records 0 to 14 are style formats, 15 is the plain cell format, and formats made for cells
// follow from 16.
constexpr int kDefaultCellXf = 15;
constexpr int kFirstCustomXf = 16;
constexpr quint16 kRegularFont = 0;
constexpr quint16 kBoldFont = 5; // font index 4 does not exist in BIFF

// UTF-16LE characters appended in one go: strings are most of a workbook's bytes.
void appendUtf16(QByteArray& bytes, QStringView text)
{
    // In memory the characters already have the file's byte order here, so they can be copied as
    // they are.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    } else {
        const qsizetype at = bytes.size();
        bytes.resize(at + text.size() * 2);
        // The pointer is taken after resize(), which may move the buffer.
        qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data() + at);
    }
}

// Little-endian body of one record.
class Body {
public:
    Body& u8(quint8 value) { m_bytes.append(char(value)); return *this; }
    // The value is swapped where the host needs it, so append() can copy its raw memory.
    Body& u16(quint16 value) { return append(qToLittleEndian(value)); }
    Body& u32(quint32 value) { return append(qToLittleEndian(value)); }
    Body& utf16(QStringView text)
    {
        appendUtf16(m_bytes, text);
        return *this;
    }
    // Strings are always stored uncompressed (flag 0x01), so no code page is involved.
    Body& shortString(const QString& text) { return u8(quint8(text.size())).u8(0x01).utf16(text); }
    // The length counts UTF-16 units, not bytes; it takes 16 bits here and 8 in shortString().
    Body& longString(const QString& text) { return u16(quint16(text.size())).u8(0x01).utf16(text); }

    const QByteArray& bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }

private:
    // Copies the value's memory unchanged: callers must pass it in little-endian order already.
    template <typename T>
    Body& append(T value)
    {
        m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }

    QByteArray m_bytes;
};

// Appends one record: type, body size, body. The size field has 16 bits and leaves out the
// header's own 4 bytes. Nothing is split here, so a long body must be cut by the caller.
void putRecord(QByteArray& stream, quint16 type, const QByteArray& body)
{
    char header[4];
    qToLittleEndian(type, header);
    qToLittleEndian(quint16(body.size()), header + 2);
    stream.append(header, sizeof header).append(body);
}

void putRecord(QByteArray& stream, quint16 type, const Body& body)
{
    putRecord(stream, type, body.bytes());
}

Body bof(quint16 substreamType)
{
    // The chained calls return a reference to the temporary, so the move hands over its bytes
    // instead of copying them.
    return std::move(Body().u16(0x0600).u16(substreamType).u16(0x0DBB).u16(0x07CC).u32(0).u32(6));
}

// Builds one 20-byte cell format. Style formats pass 0xFFF5 as typeAndParent and cell formats pass
// 0x0001.
Body xf(quint16 font, quint16 format, quint16 typeAndParent, quint8 usedAttributes)
{
    Body body;
    body.u16(font).u16(format).u16(typeAndParent);
    body.u8(0x20).u8(0).u8(0).u8(usedAttributes); // bottom-aligned, no rotation or indent
    body.u32(0).u32(0);                            // no borders, no fill
    body.u16(0x20C0);                              // automatic pattern colours
    return body;
}

// ---- Styles: number formats and cell formats --------------------------------------------------

class Styles {
public:
    // Gives the number of the format record for a cell, adding a record the first time a pair of
    // number format and bold appears. If the first such cell is bold without a format it gets 16,
    // and a plain one with a new number format then gets 17.
    int xfFor(const WorkbookCell& cell)
    {
        const int format = formatIndex(cell.numberFormat);
        if (format == 0 && !cell.bold)
            return kDefaultCellXf;
        // The low bit holds bold and the rest the format, so pairs cannot collide: format 164
        // gives key 328 plain and 329 bold.
        const quint32 key = quint32(format) << 1 | (cell.bold ? 1u : 0u);
        if (const auto found = m_xfIndex.constFind(key); found != m_xfIndex.cend())
            return *found;
        const int index = kFirstCustomXf + int(m_cellXfs.size());
        m_cellXfs.append({format, cell.bold});
        m_xfIndex.insert(key, index);
        return index;
    }

    // Must run after all cells have passed through xfFor(), or later formats would be missing.
    // Records carry no number of their own: fonts and cell formats are known by their position, so
    // this order has to match the indexes already given to cells.
    void write(QByteArray& stream) const
    {
        Body font;
        font.u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0).u8(0)
            .shortString(QStringLiteral("Arial"));
        Body boldFont;
        boldFont.u16(200).u16(0).u16(0x7FFF).u16(700).u16(0).u8(0).u8(0).u8(0).u8(0)
            .shortString(QStringLiteral("Arial"));
        // Four regular fonts take numbers 0 to 3; the bold one comes fifth and, with 4 skipped, is
        // number 5.
        for (int i = 0; i < 4; ++i)
            putRecord(stream, kFont, font);
        putRecord(stream, kFont, boldFont);

        for (qsizetype i = 0; i < m_formats.size(); ++i)
            putRecord(stream, kFormat, Body().u16(quint16(kFirstCustomFormat + i)).longString(m_formats[i]));

        // Fifteen style formats come first so that the plain cell format lands on index 15.
        putRecord(stream, kXf, xf(kRegularFont, 0, 0xFFF5, 0x00));
        for (int i = 1; i < kDefaultCellXf; ++i)
            putRecord(stream, kXf, xf(kRegularFont, 0, 0xFFF5, 0xF4));
        putRecord(stream, kXf, xf(kRegularFont, 0, 0x0001, 0x00));
        // Same order as m_cellXfs was filled, so entry i becomes record 16 + i.
        for (const CellXf& cell : m_cellXfs)
            putRecord(stream, kXf, xf(cell.bold ? kBoldFont : kRegularFont, quint16(cell.format), 0x0001, 0xFC));

        putRecord(stream, kStyle, Body().u16(0x8000).u8(0).u8(0xFF)); // built-in "Normal" on XF 0
    }

private:
    struct CellXf {
        int format;
        bool bold;
    };

    // Equal format strings share one number, handed out from 164 in order of first use; an empty
    // string is 0, General.
    int formatIndex(const QString& numberFormat)
    {
        if (numberFormat.isEmpty())
            return 0;
        if (const auto found = m_formatIndex.constFind(numberFormat); found != m_formatIndex.cend())
            return *found;
        const int index = kFirstCustomFormat + int(m_formats.size());
        m_formats.append(numberFormat);
        m_formatIndex.insert(numberFormat, index);
        return index;
    }

    // The lists keep the order of writing, and the hashes find an entry without searching them.
    QList<QString> m_formats;
    QHash<QString, int> m_formatIndex;
    QList<CellXf> m_cellXfs;
    QHash<quint32, int> m_xfIndex;
};

// ---- Shared string table ----------------------------------------------------------------------

class SharedStrings {
public:
    // Repeated texts share an entry, but each use is counted, as the table's header states both
    // totals. "A", "B", "A" return 0, 1, 0 and leave 3 references to 2 strings.
    quint32 indexOf(const QString& text)
    {
        ++m_references;
        if (const auto found = m_index.constFind(text); found != m_index.cend())
            return *found;
        const auto index = quint32(m_strings.size());
        m_strings.append(text);
        m_index.insert(text, index);
        return index;
    }

    bool isEmpty() const { return m_strings.isEmpty(); }

    // SST with its CONTINUE records, then EXTSST, appended to a stream that starts at offset 0.
    void write(QByteArray& stream) const
    {
        // One index entry per bucket of strings, with buckets growing so there are at most 128
        // entries and EXTSST fits one record. 2000 strings give buckets of 16 and 125 entries.
        const qsizetype bucketSize = std::max<qsizetype>(8, (m_strings.size() + 127) / 128);
        Body extSst;
        extSst.u16(quint16(bucketSize));

        QByteArray body;
        quint16 type = kSst;
        // Only the first record is an SST; whatever follows is written as CONTINUE.
        const auto flush = [&] {
            putRecord(stream, type, body);
            body.clear();
            type = kContinue;
        };
        body.append(Body().u32(m_references).u32(quint32(m_strings.size())).bytes());

        for (qsizetype i = 0; i < m_strings.size(); ++i) {
            const QString& text = m_strings[i];
            // A string's header never splits; its characters may, behind a repeated flag byte.
            if (body.size() + 3 + (text.isEmpty() ? 0 : 2) > kMaxRecordData)
                flush();
            // Comes after the possible flush above, so the position is that of the record the
            // string really starts in. The body is not in the stream yet, so its 4-byte header is
            // added by hand: the first string is at 12 in its record, after the header and two
            // totals.
            if (i % bucketSize == 0) {
                const qsizetype inRecord = 4 + body.size();
                extSst.u32(quint32(stream.size() + inRecord)).u16(quint16(inRecord)).u16(0);
            }
            char header[3];
            qToLittleEndian(quint16(text.size()), header);
            header[2] = 0x01;
            body.append(header, sizeof header);
            qsizetype done = 0;
            while (true) {
                // Whole characters only, so none is cut across two records. A text of 10000
                // characters at the start of the table puts 4106 in the first record, 4111 in the
                // second and 1783 in the third.
                const qsizetype room = (kMaxRecordData - body.size()) / 2;
                const qsizetype count = std::min(room, text.size() - done);
                appendUtf16(body, QStringView(text).mid(done, count));
                done += count;
                // Tested after the append, so an empty text ends on the first pass without
                // starting a new record.
                if (done == text.size())
                    break;
                flush();
                body.append(char(0x01));
            }
        }
        // The last record is still waiting in body.
        flush();
        putRecord(stream, kExtSst, extSst);
    }

private:
    QList<QString> m_strings;
    QHash<QString, quint32> m_index;
    quint32 m_references = 0;
};

// ---- Worksheet substream ----------------------------------------------------------------------

// Column width in 1/256 of a character, as Excel stores "ColumnWidth" for a 7-pixel digit.
quint16 storedColumnWidth(double characters)
{
    // Rounds to whole pixels, then adds 5 pixels of padding: 10 characters make 70 pixels and are
    // stored as 2742. Negative widths count as 0, and the cap keeps the result within 16 bits.
    const double pixels = std::floor(std::max(0.0, characters) * 7.0 + 0.5);
    const double stored = std::floor((pixels + 5.0) / 7.0 * 256.0);
    return quint16(std::min(stored, 65535.0));
}

// A cell record whole, header included, in one append: cells are most of a sheet's records.
class CellRecord {
public:
    // Fills in bytes 4 to 9, which are the same for each kind of cell record; type and size wait
    // for finish(), which knows the value's length.
    CellRecord(int row, int column, quint16 xf)
    {
        qToLittleEndian(quint16(row), m_bytes + 4);
        qToLittleEndian(quint16(column), m_bytes + 6);
        qToLittleEndian(xf, m_bytes + 8);
    }

    void put(QByteArray& stream, quint16 type) { finish(stream, type, 0); }
    // The argument's type selects the layout: a quint32 string index takes 4 bytes, a double takes
    // 8.
    void put(QByteArray& stream, quint16 type, quint32 value)
    {
        qToLittleEndian(value, m_bytes + kCellHeader);
        finish(stream, type, sizeof value);
    }
    void put(QByteArray& stream, quint16 type, double value)
    {
        quint64 bits = 0;
        // Copies the bit pattern, so the byte order can be set without converting the number.
        std::memcpy(&bits, &value, sizeof bits);
        qToLittleEndian(bits, m_bytes + kCellHeader);
        finish(stream, type, sizeof bits);
    }

private:
    static constexpr int kCellHeader = 10; // record type and size, row, column, format

    void finish(QByteArray& stream, quint16 type, int valueSize)
    {
        qToLittleEndian(type, m_bytes);
        // The size leaves out the type and size fields: 6 for a blank, 10 for a string, 14 for a
        // number.
        qToLittleEndian(quint16(kCellHeader - 4 + valueSize), m_bytes + 2);
        stream.append(m_bytes, kCellHeader + valueSize);
    }

    // Room for the longest value, a double; finish() appends only the part in use.
    char m_bytes[kCellHeader + 8];
};

// Writes at most one record for a cell and registers its format and text on the way. A cell
// without value, number format or bold writes nothing.
void putCell(QByteArray& stream, int row, int column, const WorkbookCell& cell, Styles& styles,
             SharedStrings& strings)
{
    const auto xf = quint16(styles.xfFor(cell));
    CellRecord record(row, column, xf);
    switch (cell.kind) {
    case WorkbookCell::Kind::Empty:
        // An empty cell that is bold or has a number format still needs a record to keep it.
        if (xf != kDefaultCellXf)
            record.put(stream, kBlank);
        return;
    case WorkbookCell::Kind::Text:
        // Spreadsheets hold no empty text: such a cell is blank, keeping only its format.
        if (cell.text.isEmpty()) {
            if (xf != kDefaultCellXf)
                record.put(stream, kBlank);
            return;
        }
        record.put(stream, kLabelSst, strings.indexOf(cell.text));
        return;
    case WorkbookCell::Kind::Number:
        record.put(stream, kNumber, cell.number);
        return;
    case WorkbookCell::Kind::Date:
        // A date outside 1900 to 9999 has no serial number and goes out as shared text, under the
        // same cell format.
        if (const std::optional<double> serial = toSpreadsheetSerial(cell.dateTime))
            record.put(stream, kNumber, *serial);
        else
            record.put(stream, kLabelSst, strings.indexOf(dateFallbackText(cell.dateTime)));
        return;
    }
}

// Builds one sheet from BOF to EOF. It holds no absolute offsets, so it can be built before its
// place in the file is known.
QByteArray sheetStream(const Worksheet& sheet, bool active, Styles& styles, SharedStrings& strings)
{
    QByteArray stream;
    putRecord(stream, kBof, bof(0x0010));
    // The map is ordered by column, so the records come out in ascending order.
    for (const auto& [column, width] : sheet.columnWidths()) {
        if (column >= XlsWriter::kMaxColumns)
            continue; // no cell can be there either
        putRecord(stream, kColInfo, Body().u16(quint16(column)).u16(quint16(column))
                                        .u16(storedColumnWidth(width)).u16(kDefaultCellXf).u16(0).u16(0));
    }
    // The end of each range is one past the last index, which for 0-based rows and columns is
    // simply the count.
    putRecord(stream, kDimensions, Body().u32(0).u32(quint32(sheet.rowCount()))
                                       .u16(0).u16(quint16(sheet.columnCount())).u16(0));
    // Cells go out row by row and left to right; rows without cells add nothing.
    for (int row = 0; row < sheet.rowCount(); ++row) {
        const std::vector<WorkbookCell>& cells = sheet.row(row);
        for (size_t column = 0; column < cells.size(); ++column)
            putCell(stream, row, int(column), cells[column], styles, strings);
    }
    // Grid lines, headers, zeros and outline symbols shown; the first sheet selected and active.
    const quint16 options = active ? 0x06B6 : 0x00B6;
    putRecord(stream, kWindow2, Body().u16(options).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0));
    putRecord(stream, kEof, QByteArray());
    return stream;
}

// ---- Workbook globals and the whole stream ----------------------------------------------------

// The workbook stream, appended to file: the sheets are written first, since the globals hold the
// strings they use and the offsets of their starts.
void appendWorkbookStream(QByteArray& file, const Workbook& workbook)
{
    // Shared by all sheets: a text or format used in two of them is stored once.
    Styles styles;
    SharedStrings strings;
    QList<QString> names;
    QList<QByteArray> sheets;
    Worksheet fallback(Workbook::kFallbackSheetName);
    // Runs at least once, so a workbook without sheets gets the empty fallback sheet.
    for (int i = 0; i < std::max(1, workbook.sheetCount()); ++i) {
        const Worksheet& sheet = workbook.sheetCount() > 0 ? workbook.sheet(i) : fallback;
        names.append(sheet.name());
        sheets.append(sheetStream(sheet, i == 0, styles, strings));
    }

    // A separate array, not file itself: the string table records offsets from the start of the
    // workbook stream, while file already begins with the header's room.
    QByteArray globals;
    putRecord(globals, kBof, bof(0x0005));
    putRecord(globals, kCodePage, Body().u16(kUtf16CodePage));
    putRecord(globals, kWindow1, Body().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038)
                                     .u16(0).u16(0).u16(1).u16(0x0258));
    putRecord(globals, kDateMode, Body().u16(0)); // 1900 date system
    styles.write(globals);

    QList<qsizetype> sheetPositionFields;
    for (const QString& name : names) {
        // Skips the record's 4-byte header to reach the offset field, written as 0 for now.
        sheetPositionFields.append(globals.size() + 4);
        putRecord(globals, kBoundSheet, Body().u32(0).u8(0).u8(0).shortString(name));
    }
    if (!strings.isEmpty())
        strings.write(globals);
    putRecord(globals, kEof, QByteArray());

    // Each sheet's entry holds the stream offset of its BOF, known only now.
    qsizetype offset = globals.size();
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // Sheets follow the globals back to back. With 2000 bytes of globals and a first sheet of
        // 300, the offsets are 2000 and 2300. The field keeps its width, so patching moves
        // nothing.
        qToLittleEndian(quint32(offset), globals.data() + sheetPositionFields[i]);
        offset += sheets[i].size();
    }
    // Reserves the final stream size at once, as offset now points past the last sheet.
    file.reserve(file.size() + offset);
    file.append(globals);
    globals = QByteArray();
    for (QByteArray& sheet : sheets) {
        file.append(sheet);
        sheet = QByteArray(); // one copy of each sheet at a time
    }
}

// ---- Compound file container ------------------------------------------------------------------

constexpr qsizetype kSectorSize = 512;
// A sector number takes 4 bytes, so one table sector describes 128 sectors.
constexpr qsizetype kIdsPerSector = kSectorSize / 4;
// Table sectors the header can list itself; any beyond these are listed in extension sectors.
constexpr qsizetype kHeaderFatSlots = 109;
constexpr qsizetype kSmallStreamLimit = 4096; // smaller streams would live in the mini stream
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

// Rounds up: 513 bytes need two sectors of 512.
qsizetype sectorsFor(qsizetype bytes, qsizetype unit)
{
    return (bytes + unit - 1) / unit;
}

// Builds one directory entry of 128 bytes, four to a sector. The name is padded with zeros to 32
// characters, and an empty name makes an unused entry.
Body directoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    Body entry;
    entry.utf16(name);
    for (qsizetype i = name.size(); i < 32; ++i)
        entry.u16(0);
    // Length in bytes with the closing zero: 18 for "Workbook".
    entry.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    entry.u8(type).u8(name.isEmpty() ? 0 : 1); // black node
    // No left or right sibling; only the root passes a child.
    entry.u32(kNoStream).u32(kNoStream).u32(child);
    entry.u32(0).u32(0).u32(0).u32(0).u32(0); // class id, state bits
    entry.u32(0).u32(0).u32(0).u32(0);        // creation and modification times
    entry.u32(start).u32(size).u32(0);
    return entry;
}

// Makes file, which holds a header sector's room and then the workbook stream, a compound file.
void finishCompoundFile(QByteArray& file)
{
    // Zero bytes after the last EOF bring a short stream up to the limit, so no mini stream has to
    // be written. The size stored in the directory includes them.
    if (file.size() - kSectorSize < kSmallStreamLimit)
        file.append(QByteArray(kSmallStreamLimit - (file.size() - kSectorSize), '\0'));
    const auto streamSize = quint32(file.size() - kSectorSize);
    const qsizetype streamSectors = sectorsFor(streamSize, kSectorSize);

    // The allocation table covers itself and its extension sectors: grow until it fits.
    qsizetype fatSectors = 1;
    qsizetype difatSectors = 0;
    while (true) {
        // The 1 is the directory sector. 126 stream sectors make 128 in all and fit one table
        // sector; 127 make 129 and need two, and the next pass, with 130, confirms it.
        const qsizetype total = streamSectors + 1 + fatSectors + difatSectors;
        const qsizetype neededFat = sectorsFor(total, kIdsPerSector);
        // An extension sector lists 127 table sectors, since its last slot links to the next one.
        const qsizetype neededDifat =
            neededFat > kHeaderFatSlots ? sectorsFor(neededFat - kHeaderFatSlots, kIdsPerSector - 1) : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    // Sectors are numbered from the end of the header, so the stream starts at sector 0.
    // Directory, allocation table and extension sectors follow; the appends at the end must keep
    // this order.
    const auto directorySector = quint32(streamSectors);
    const auto firstFat = quint32(directorySector + 1);
    const auto firstDifat = quint32(firstFat + fatSectors);

    // The fields add up to exactly 512 bytes, the 109 table slots included, as the copy at the end
    // relies on.
    Body header;
    header.u32(0xE011CFD0).u32(0xE11AB1A1);           // signature
    header.u32(0).u32(0).u32(0).u32(0);               // class id
    header.u16(0x003E).u16(0x0003).u16(0xFFFE);       // version 3, little-endian
    header.u16(9).u16(6).u16(0).u32(0);               // 512-byte sectors, 64-byte mini sectors
    header.u32(0).u32(quint32(fatSectors)).u32(directorySector).u32(0);
    header.u32(quint32(kSmallStreamLimit)).u32(kEndOfChain).u32(0);
    header.u32(difatSectors > 0 ? firstDifat : kEndOfChain).u32(quint32(difatSectors));
    for (qsizetype i = 0; i < kHeaderFatSlots; ++i)
        header.u32(i < fatSectors ? quint32(firstFat + i) : kFreeSector);

    // Entry 0 is the root and its child 1 is the workbook stream, which starts at sector 0. Two
    // unused entries fill up the sector.
    QByteArray entries = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0).bytes();
    entries.append(directoryEntry(QStringLiteral("Workbook"), 2, kNoStream, 0, streamSize).bytes());
    entries.append(directoryEntry(QString(), 0, kNoStream, 0, 0).bytes());
    entries.append(directoryEntry(QString(), 0, kNoStream, 0, 0).bytes());

    // One entry per sector, in file order, naming the next sector of its chain. A stream of 8
    // sectors gives 1 to 7 and then the end mark.
    Body fat;
    for (qsizetype i = 0; i < streamSectors; ++i)
        fat.u32(i + 1 < streamSectors ? quint32(i + 1) : kEndOfChain);
    fat.u32(kEndOfChain); // directory
    for (qsizetype i = 0; i < fatSectors; ++i)
        fat.u32(kFatSector);
    for (qsizetype i = 0; i < difatSectors; ++i)
        fat.u32(kDifatSector);
    // Entries past the last sector of the file are marked free, up to a whole table sector.
    while (fat.size() < fatSectors * kSectorSize)
        fat.u32(kFreeSector);

    Body difat;
    for (qsizetype sector = 0; sector < difatSectors; ++sector) {
        for (qsizetype slot = 0; slot < kIdsPerSector - 1; ++slot) {
            // Continues where the header's slots stop: the first extension sector starts at table
            // sector 109, the second at 236.
            const qsizetype fatNumber = kHeaderFatSlots + sector * (kIdsPerSector - 1) + slot;
            difat.u32(fatNumber < fatSectors ? quint32(firstFat + fatNumber) : kFreeSector);
        }
        difat.u32(sector + 1 < difatSectors ? quint32(firstDifat + sector + 1) : kEndOfChain);
    }

    file.reserve(kSectorSize * (1 + streamSectors + 1 + fatSectors + difatSectors));
    // Fills the stream's last sector with zeros, since the directory must start on a sector
    // boundary; adds nothing when it already ends on one.
    file.append(QByteArray((1 + streamSectors) * kSectorSize - file.size(), '\0'));
    file.append(entries).append(fat.bytes()).append(difat.bytes());
    // Overwrites the room toBytes() left at the front, so no data has to be moved.
    std::memcpy(file.data(), header.bytes().constData(), size_t(kSectorSize));
}

} // namespace

QByteArray XlsWriter::toBytes(const Workbook& workbook)
{
    // Has to come first: rows and columns are later cast to 16 bits, which would silently wrap for
    // a larger sheet.
    const QString tooLarge = workbook.limitProblem(kMaxRows, kMaxColumns);
    if (!tooLarge.isEmpty())
        throw norva::Error(tooLarge);
    QByteArray file(kSectorSize, '\0'); // the header, written once the stream's size is known
    appendWorkbookStream(file, workbook);
    finishCompoundFile(file);
    return file;
}

void XlsWriter::save(const Workbook& workbook, const QString& path)
{
    QByteArray bytes;
    // The bytes are complete before the file is opened, so a workbook over the limits leaves the
    // path untouched. The error is thrown again to add the path to its message.
    try {
        bytes = toBytes(workbook);
    } catch (const norva::Error& error) {
        throw norva::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, error.message()));
    }

    // QSaveFile writes to a temporary file and gives it the final name in commit(); if anything
    // fails before that, an existing file keeps its contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw norva::Error(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                               .arg(path, file.errorString()));
    // A short write skips commit(), and the unfinished file is dropped when the object is
    // destroyed.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw norva::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                               .arg(path, file.errorString()));
}

} // namespace platform
