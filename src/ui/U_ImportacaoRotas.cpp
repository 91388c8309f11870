/*
 * Shows the inconsistencies of a return import in a grid bound to an InconsistencyList, with a
 * button that exports the grid. There are two ways in: a derived window uses the protected
 * constructor and then passes its own list to build(), while the public constructor copies
 * finished records into a list the window owns. Both end in build(), which keeps a pointer to the
 * list and makes the widgets. FormShow() fits the columns at each show, because rows can arrive
 * after build().
 */
#include "ui/U_ImportacaoRotas.h"

#include "planners/InconsistencyList.h"
#include "ui/CommandRunner.h"
#include "ui/DatasetGrid.h"
#include "ui/GridExport.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TF_ImportacaoRotas::TF_ImportacaoRotas(platform::Dialogs& dialogs, QWidget* parent)
    : TF_Single_Form5(parent), m_dialogs(dialogs)
{
}

TF_ImportacaoRotas::TF_ImportacaoRotas(const QList<ReturnInconsistency>& inconsistencies, const QString& objectName,
                                       const QString& caption, platform::Dialogs& dialogs, QWidget* parent)
    : TF_ImportacaoRotas(dialogs, parent)
{
    // The records go into the owned list before build() binds the grid to its dataset, so the grid
    // starts complete. An empty input gives an empty grid.
    m_ownList = std::make_unique<InconsistencyList>();
    for (const ReturnInconsistency& record : inconsistencies)
        m_ownList->append(record);
    build(*m_ownList, objectName, caption);
}

// Defined here because the header only forward-declares InconsistencyList, and deleting m_ownList
// needs the full type.
TF_ImportacaoRotas::~TF_ImportacaoRotas() = default;

// Until this has run, m_list and m_grid are null and inconsistencias() or an export would
// dereference them. It belongs to construction and runs once: a second call would add another grid
// and button row to the same layout.
void TF_ImportacaoRotas::build(InconsistencyList& list, const QString& objectName, const QString& caption)
{
    m_list = &list;
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(760, 420);

    const QList<platform::GridColumn> columns = {
        {QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido")},
        {QStringLiteral("PLACA"), QStringLiteral("Placa")},
        {QStringLiteral("DESCRICAO_INCONSISTENCIA"), QStringLiteral("Mensagem")},
    };
    m_grid = new platform::DatasetGrid(list.dataset(), columns, contentArea());
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->filterEdit().hide();
    m_grid->view().horizontalHeader()->setStretchLastSection(true);

    auto* bottom = new QFrame(contentArea());
    bottom->setObjectName(QStringLiteral("Panel1"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(4, 2, 4, 2);
    btnExportarExcel = new QToolButton(bottom);
    btnExportarExcel->setObjectName(QStringLiteral("btnExportarExcel"));
    btnExportarExcel->setAutoRaise(true);
    btnExportarExcel->setToolTip(QStringLiteral("Exportar"));
    btnExportarExcel->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btnExportarExcel->setText(QStringLiteral("Exportar"));
    btnExportarExcel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bottomLayout->addWidget(btnExportarExcel);
    bottomLayout->addStretch(1);
    connect(btnExportarExcel, &QToolButton::clicked, this,
            [this] { norva::runCommand([this] { btnExportarExcelClick(); }); });

    QVBoxLayout* layout = contentLayout();
    layout->addWidget(m_grid, 1);
    layout->addWidget(bottom);
    FormCreate();
}

void TF_ImportacaoRotas::btnExportarExcelClick()
{
    ExportaGridExcel(m_grid->view(), m_dialogs);
}

void TF_ImportacaoRotas::FormShow()
{
    TF_Single_Form5::FormShow();
    // The lines were added one by one during the run; size the columns to what they hold now.
    m_grid->fitColumnsToContents();
}
