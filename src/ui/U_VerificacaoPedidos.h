#pragma once

#include "planners/PreDispatchCheck.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

// "Verificar": the findings of the pre-dispatch check, one row per finding (order, field, message),
// the field named as the grids name their columns.
class TF_VerificacaoPedidos : public QDialog {
    Q_OBJECT
public:
    using FieldCaption = std::function<QString(const QString& field)>;

    TF_VerificacaoPedidos(const QList<CheckFinding>& findings, int checkedOrders, const FieldCaption& caption = {},
                          QWidget* parent = nullptr);

    // The caption of a field as the order grids show it, else a readable name for it.
    static QString readableField(const QString& field);
    // The orders with findings, each once, in the order of the findings.
    QList<qint64> ordersWithFindings() const { return m_orders; }

    QLabel* lblResumo = nullptr;
    QTableWidget* tblVerificacao = nullptr;
    QPushButton* btnDesmarcarProblemas = nullptr;

signals:
    // "Desmarcar pedidos com problemas": the orders to untick in the list that was checked.
    void untickRequested(const QList<qint64>& orders);

private:
    QList<qint64> m_orders;
};
