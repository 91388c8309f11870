#pragma once

#include "planners/ImportPreview.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

// "Pré-visualizar": what the import of a return would do, computed by the real import in a transaction
// that was rolled back. The manifests with their vehicle, weight and value, their orders in delivery
// order under each with its customer and city, and every inconsistency. The manifest numbers are
// provisional. "Importar" (accept) lets the caller run the import itself, offered only when the import
// would leave manifests; "Fechar" leaves everything as it is.
class TF_PreVisualizacaoRetorno : public QDialog {
    Q_OBJECT
public:
    explicit TF_PreVisualizacaoRetorno(const ImportPreview& preview, QWidget* parent = nullptr);

    QLabel* lblResultado = nullptr;
    QTreeWidget* treeRomaneios = nullptr;
    QTableWidget* tblInconsistencias = nullptr;
    QPushButton* btnImportar = nullptr;
    QPushButton* btnFechar = nullptr;

    enum Column { ColumnRomaneio, ColumnPlaca, ColumnPedidos, ColumnPeso, ColumnValor, ColumnCliente, ColumnCidade };

    // The summary line shown above the lists; an abandoned run's names its error.
    static QString summary(const ImportPreview& preview);
    // Whether "Importar" is offered: the import would end imported or keep manifests.
    static bool importWouldWork(const ImportPreview& preview);
};
