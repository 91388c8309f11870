#pragma once

#include "db/Result.h"
#include "db/Value.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db {

// Cached rows of a result (or of an in-memory table) with case-insensitive column lookup.
// Edits stay in the cache: nothing is written back to the database.
class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    bool isOpen() const { return m_open; }
    virtual void close();

    int rowCount() const { return m_rowCount; }
    int columnCount() const { return int(m_columns.size()); }
    bool isEmpty() const { return m_rowCount == 0; }
    QStringList columnNames() const;
    Value::Kind columnKind(int column) const { return m_columns.at(column).kind; }
    int columnIndex(const QString& name) const;   // -1 when absent
    int requireColumn(const QString& name) const; // throws when absent

    Value value(int row, int column) const;
    Value value(int row, const QString& name) const { return value(row, requireColumn(name)); }
    void setValue(int row, int column, const Value& value);
    void setValue(int row, const QString& name, const Value& v) { setValue(row, requireColumn(name), v); }

    // The row the windows and commands treat as current, -1 when none.
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);
    Value current(const QString& name) const;
    int locate(const QString& column, const Value& key) const; // first matching row, -1

    // While disabled, views ignore changes and reset when enabled again.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabledDepth > 0; }

    // In-memory tables (no statement): define columns, then append rows.
    void defineColumns(const QStringList& names, const std::vector<Value::Kind>& kinds);
    int appendRow(const std::vector<Value>& values = {});
    void clearRows();

signals:
    void aboutToReset();
    void wasReset();
    void valueChanged(int row, int column);
    void rowsAppended(int first, int last);
    void currentRowChanged(int row);

protected:
    struct Column {
        QString name;
        Value::Kind kind;
    };
    // Takes a finished result and exposes its rows.
    void adoptResult(ResultPtr result);

private:
    Value fromResult(int row, int column) const;
    void beginReset();
    void endReset();
    int scanColumns(const QString& name) const;
    void indexColumns();

    ResultPtr m_result;
    mutable std::vector<QHash<QByteArray, QDateTime>> m_moments; // per column: result text -> value read
    std::vector<Column> m_columns;
    QHash<QString, int> m_columnIndex; // each name as stored -> its first case-insensitive match
    std::vector<std::vector<Value>> m_memoryRows;
    std::unordered_map<qint64, Value> m_edits; // key: row * columns + column
    int m_rowCount = 0;
    int m_currentRow = -1;
    int m_disabledDepth = 0;
    bool m_open = false;
};

} // namespace db
