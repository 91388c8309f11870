#pragma once

#include "core/Layouts.h"
#include "db/Query.h"

// The NORVA_VEN.PARAMETROS row of one company, read when the company is chosen and held open while it
// stays chosen. A company without a row reads null in every column and has no layout.
class CompanyParameters {
public:
    explicit CompanyParameters(db::Session& session);

    static QString statement();

    // Reads the row of the company again.
    void load(qint64 company);
    qint64 company() const { return m_company; }

    // A column of the row; null when the company has no row.
    db::Value value(const QString& column) const;
    RoutingLayout layout() const;
    MonitoringLayout monitoringLayout() const;
    // The export folder as configured, blank when it is not.
    QString exportFolder() const;

    db::Query& row() { return m_row; }

private:
    db::Query m_row;
    qint64 m_company = 0;
};
