#pragma once

#include "db/Value.h"

#include <QDate>
#include <QList>
#include <QString>

namespace db {
class Session;
class Query;
class Dataset;
}
namespace platform {
class Dialogs;
class Progress;
}

// What the commands of the routing-integration console need from it: its session, dialogs, progress
// panel, datasets, the selected company and period, and each grid's current view. The window
// implements it over its widgets; the command line and the tests use the same console without them.
class RoutingContext {
public:
    enum class Page { Pendentes, Inconsistentes, Enviados, Roteirizados, CargaInicial };

    virtual ~RoutingContext() = default;

    virtual db::Session& session() = 0;
    virtual platform::Dialogs& dialogs() = 0;
    virtual platform::Progress& progress() = 0;

    virtual db::Query& Q_Pedidos() = 0;              // "Pendentes"
    virtual db::Query& Q_PedidosInconsistente() = 0; // "Inconsistentes"
    virtual db::Query& Q_PedidosEnviados() = 0;      // "Enviados"
    virtual db::Query& Q_Parametros() = 0;           // parameters row of the selected company (may be empty)
    virtual db::Query& Q_Empresa() = 0;              // company list; its current row follows the combo
    virtual db::Query& qryRetorno() = 0;             // return register list ("Roteirizados")

    virtual double selectedCompany() = 0;            // the combo's key
    virtual double currentCompanyRowCode() = 0;      // CODIGO_EMPRESA of the company list's current row, 0 when none
    virtual QDate periodStart() = 0;
    virtual QDate periodEnd() = 0;
    virtual QString periodStartText() = 0;           // as shown on screen, dd/mm/yyyy
    virtual QString periodEndText() = 0;
    virtual Page activePage() = 0;
    virtual QString caption() = 0;                   // window caption (titles of some questions)
    virtual QString gerarCaption() = 0;              // caption of B_Gerar ("&Gerar" or "Enviar")

    // Dataset rows of a grid's current view (its filter and sort order), in view order.
    virtual QList<int> viewRows(Page page) = 0;

    // The refresh command (B_Localizar).
    virtual void B_LocalizarClick() = 0;
    // Puts the focus on the company combo when it can take it (windows only).
    virtual void focusCompany() {}

    // Routing layout of the parameters row read now; 0 when the company has no parameters row.
    int layout();
    // A column of the parameters row read now; null when the company has no parameters row.
    db::Value parametro(const QString& column);
    // Reopens the return register list for the selected company and period.
    void reopenReturnList();
};
