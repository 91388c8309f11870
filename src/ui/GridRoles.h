#pragma once

#include <Qt>

namespace platform {

// Item roles our dataset models answer besides the standard ones.
enum GridRole {
    TypedValueRole = Qt::UserRole + 1, // QVariant of the cell's native type (number, date, text), for export and sorting
    DisplayFormatRole,                 // display format such as "##,##0.00", empty when none
    DatasetRowRole,                    // row of the underlying dataset, for proxies
};

} // namespace platform
