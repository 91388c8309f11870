/*
 * Declares a form that borrows a database session and owns a query and a report object; grid,
 * footer label and print button are reached through plain pointers.
 */
#pragma once

#include "ui/C_Form5.h"

#include <memory>

class InconsistencyReport;
class QLabel;
class QTableView;

namespace db {
class Query;
class Session;
}
namespace platform {
class DatasetModel;
}

// The accounting inconsistencies an online-accounting error left, listed and printable.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(db::Session& session, QWidget* parent = nullptr);
    // Defined out of line, because destroying the report and query needs their full types, which
    // are only forward-declared here.
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    db::Query* Q_Inconsistencia = nullptr;
    QTableView* Grid = nullptr;
    QLabel* FooterTotal = nullptr; // row count under the company column
    QToolButton* B_Imprime = nullptr;
    std::unique_ptr<InconsistencyReport> Relatorio;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate() override;
    void B_ImprimeClick();
    void RelatorioBeforePrint();

    QString footerText() const;

private:
    void updateFooter();

    // Held by reference, so the session must outlive the form.
    db::Session& m_session;
    std::unique_ptr<db::Query> m_query;
    platform::DatasetModel* m_model = nullptr;
};
