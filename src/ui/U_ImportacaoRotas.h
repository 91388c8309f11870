#pragma once

#include "ui/C_Form5.h"

#include <QList>
#include <memory>

namespace platform {
class DatasetGrid;
class Dialogs;
}
class InconsistencyList;
struct ReturnInconsistency;
class QToolButton;

// What the import windows of return files share: the read-only grid of the run's inconsistencies and
// the button that exports it.
class TF_ImportacaoRotas : public TF_Single_Form5 {
    Q_OBJECT
public:
    // The window over the inconsistencies of an import that already ran, named and titled as its planner's.
    TF_ImportacaoRotas(const QList<ReturnInconsistency>& inconsistencies, const QString& objectName,
                       const QString& caption, platform::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TF_ImportacaoRotas() override;

    platform::DatasetGrid* grid() const { return m_grid; }
    InconsistencyList& inconsistencias() { return *m_list; }
    QToolButton* btnExportarExcel = nullptr;

    void btnExportarExcelClick();
    void FormShow() override;

protected:
    TF_ImportacaoRotas(platform::Dialogs& dialogs, QWidget* parent);
    // Builds the window over the list of the run; called once the run exists.
    void build(InconsistencyList& list, const QString& objectName, const QString& caption);

    platform::Dialogs& m_dialogs;

private:
    platform::DatasetGrid* m_grid = nullptr;
    InconsistencyList* m_list = nullptr;
    std::unique_ptr<InconsistencyList> m_ownList; // the list of a result shown after its run
};
