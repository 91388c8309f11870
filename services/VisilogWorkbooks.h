#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The order and customer workbooks the module leaves in a company's export folder for Visilog
// (PED*.xls with sheet "Pedidos_xls", CLI*.xls with sheet "Clientes_xls"), read with freexl.
namespace visilog_service {

struct PlannedOrder {
    qint64 number = 0;  // "Documento"
    QString customer;   // "CNPJ Cliente": the customer code
    QString city;       // the order's own, else the customer workbook's
    double weight = 0;  // "Peso"
    QDate day;          // "Dt Prevista de Operacao", else the day in the workbook's name
};

struct FolderOrders {
    QList<PlannedOrder> orders;  // one per order number, ordered by number
    QStringList problems;        // workbooks and rows left out, one line each
};

// Orders of the folder whose day lies in [first, last]. When an order is in several workbooks the
// one with the latest stamp in its name wins.
FolderOrders readOrderFolder(const QString& folder, const QDate& first, const QDate& last);

// The day and time in a workbook's name: PEDddMMyyyy_HHmmss.xls or PEDddMMyyyy.xls (midnight);
// invalid for any other name.
QDateTime workbookStamp(const QString& fileName);

} // namespace visilog_service
