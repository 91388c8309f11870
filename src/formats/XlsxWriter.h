#pragma once

#include "formats/Workbook.h"

#include <QString>

namespace platform {

// Saves a workbook as an Office Open XML spreadsheet (.xlsx). The file is replaced only when
// the whole workbook was written; failures throw norva::Error naming the path.
class XlsxWriter {
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    static void save(const Workbook& workbook, const QString& path);
};

} // namespace platform
