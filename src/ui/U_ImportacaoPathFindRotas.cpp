#include "ui/U_ImportacaoPathFindRotas.h"

#include "ui/CommandRunner.h"
#include "db/SharedRoutines.h"
#include "ui/GridExport.h"
#include "ui/DatasetGrid.h"
#include "route_import/PathFindReturnImport.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TF_ImportacaoPathFindRotas::TF_ImportacaoPathFindRotas(db::Session& session, platform::Dialogs& dialogs, QWidget* parent)
    : TF_Single_Form5(parent),
      m_ownImport(std::make_unique<PathFindReturnImport>(session, dialogs)),
      m_import(m_ownImport.get()),
      m_dialogs(dialogs)
{
    build();
}

TF_ImportacaoPathFindRotas::TF_ImportacaoPathFindRotas(PathFindReturnImport& import, platform::Dialogs& dialogs,
                                                       QWidget* parent)
    : TF_Single_Form5(parent), m_import(&import), m_dialogs(dialogs)
{
    idTipoDespesaPedagio = db::Value(import.idTipoDespesaPedagio);
    build();
}

TF_ImportacaoPathFindRotas::~TF_ImportacaoPathFindRotas() = default;

void TF_ImportacaoPathFindRotas::build()
{
    setObjectName(QStringLiteral("F_ImportacaoPathFindRotas"));
    setWindowTitle(QStringLiteral("Importação Pathfind Inconsistências"));
    resize(760, 420);

    const QList<platform::GridColumn> columns = {
        {QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido")},
        {QStringLiteral("PLACA"), QStringLiteral("Placa")},
        {QStringLiteral("DESCRICAO_INCONSISTENCIA"), QStringLiteral("Mensagem")},
    };
    m_grid = new platform::DatasetGrid(m_import->inconsistencias().dataset(), columns, contentArea());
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

double TF_ImportacaoPathFindRotas::processaRetorno(const QString& caminho, double codigo_empresa)
{
    m_import->idTipoDespesaPedagio = idTipoDespesaPedagio.toDouble();
    return m_import->processaRetorno(caminho, codigo_empresa);
}

double TF_ImportacaoPathFindRotas::processaRetorno14_6(const QString& caminho, double codigo_empresa)
{
    m_import->idTipoDespesaPedagio = idTipoDespesaPedagio.toDouble();
    return m_import->processaRetorno14_6(caminho, codigo_empresa);
}

void TF_ImportacaoPathFindRotas::btnExportarExcelClick()
{
    ExportaGridExcel(m_grid->view(), m_dialogs);
}

void TF_ImportacaoPathFindRotas::FormShow()
{
    TF_Single_Form5::FormShow();
    // The lines were added one by one during the run; size the columns to what they hold now.
    m_grid->fitColumnsToContents();
}
