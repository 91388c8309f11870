#pragma once

#include "db/Dataset.h"
#include "db/Value.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

// How one grid column shows one dataset field.
struct GridColumn {
    GridColumn() = default;
    GridColumn(const QString& field, const QString& caption, bool visible = true, const QString& format = {},
               Qt::Alignment alignment = {}, bool checkBox = false)
        : field(field), caption(caption), visible(visible), format(format), alignment(alignment), checkBox(checkBox) {}
    static GridColumn check(const QString& field, const QString& caption = {})
    {
        return GridColumn(field, caption, true, {}, {}, true);
    }
    static GridColumn hidden(const QString& field) { return GridColumn(field, field, false); }

    QString field;
    QString caption;
    bool visible = true;
    QString format;                 // "##,##0.00", "##,##0", "dd/mm/yyyy", ...; empty shows the plain value
    Qt::Alignment alignment = {};   // empty: numbers right, check boxes centred, the rest left
    bool checkBox = false;          // edits the integer field as 0/1 in the cached rows
};

// Table model over a dataset it does not own. Columns are the ones given; hidden columns stay in
// the model so that commands can read them, the views hide them.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Text colour of a cell by dataset row and model column; nullopt keeps the view's colour.
    using Colouring = std::function<std::optional<QColor>(int datasetRow, int column)>;

    DatasetModel(db::Dataset& dataset, const QList<GridColumn>& columns, QObject* parent = nullptr);

    db::Dataset* dataset() const { return m_dataset; }
    const QList<GridColumn>& columns() const { return m_columns; }
    const GridColumn& column(int column) const { return m_columns.at(column); }
    int columnOf(const QString& field) const;       // -1 when no column shows the field
    int checkColumn() const;                         // first check-box column, -1 when none
    void setColumnFormat(int column, const QString& format);
    void setColumnVisible(int column, bool visible);
    // Fields of the dataset that no definition names join as hidden columns, at every reset.
    void setIncludeRemainingFields(bool include);
    void setColouring(Colouring colouring);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Text of a value under a display format, Brazilian style (1.234,50; 31/12/2024).
    static QString displayText(const db::Value& value, const QString& format);
    // Native value for sorting and export: double, qint64, QDateTime, QString, or invalid for null.
    static QVariant typedValue(const db::Value& value);

private:
    void datasetAboutToReset();
    void datasetWasReset();
    void datasetValueChanged(int row, int column);
    void datasetRowsAppended(int first, int last);
    void datasetDestroyed();
    void resolveColumns();
    db::Value cell(int row, int column) const;
    QVariant alignment(int column) const;

    QPointer<db::Dataset> m_dataset;
    QList<GridColumn> m_givenColumns;
    QList<GridColumn> m_columns;      // the given ones, then any remaining fields
    std::vector<int> m_fieldIndex;    // dataset column of each model column, -1 when absent
    Colouring m_colouring;
    int m_rowCount = 0;
    bool m_includeRemaining = false;
    bool m_resetting = false;
};

} // namespace platform
