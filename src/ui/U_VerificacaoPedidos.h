#pragma once

#include "routing_export/PreDispatchCheck.h"

#include <QDialog>

class QLabel;
class QTableWidget;

// "Verificar": the findings of the pre-dispatch check, one row per finding (order, field, message).
class TF_VerificacaoPedidos : public QDialog {
    Q_OBJECT
public:
    TF_VerificacaoPedidos(const QList<CheckFinding>& findings, int checkedOrders, QWidget* parent = nullptr);

    QLabel* lblResumo = nullptr;
    QTableWidget* tblVerificacao = nullptr;
};
