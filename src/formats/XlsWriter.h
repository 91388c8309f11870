#pragma once

#include "formats/Workbook.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Saves a workbook in the legacy Excel 97-2003 format (.xls, BIFF8 inside a compound file).
// Texts are stored as UTF-16, dates as serial numbers with their date format.
class XlsWriter {
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;

    // The file's bytes; throws norva::Error (without a path) when the format cannot hold it.
    static QByteArray toBytes(const Workbook& workbook);

    // Replaces the file only when it was written completely; norva::Error names the path.
    static void save(const Workbook& workbook, const QString& path);
};

} // namespace platform
