/*
 * Builds a window with manifests on top and, below them, the orders and route picture of the
 * manifest under the cursor. Both grids sit on datasets owned by the details object, and a row
 * change in the manifests drives the orders, the picture and the monitoring button through
 * masterRowChanged. FormShow reads the return from the register list and opens the details on it,
 * so the register list and the layout have to be set before the window is shown. The button hands
 * the current manifest to a separate monitoring window.
 */
#include "ui/U_RoteirizadosDetalhes.h"

#include "db/Dataset.h"
#include "ui/DatasetGrid.h"
#include "planners/Planner.h"
#include "planners/RoutedDetails.h"
#include "ui/CommandRunner.h"
#include "ui/U_IntegracaoMonitoramentoViagens.h"
#include "ui/RoutePictureView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// The details object is created before the body runs, because both grids are built directly on its
// datasets. The session is kept by reference and must outlive the window.
TF_RoteirizadosDetalhes::TF_RoteirizadosDetalhes(db::Session& session, QWidget* parent)
    : TF_Single_Form5(parent), m_session(session), m_details(std::make_unique<RoutedDetails>(session))
{
    setObjectName(QStringLiteral("F_RoteirizadosDetalhes"));
    setWindowTitle(QStringLiteral("Pedidos Detalhes"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1000, 600);
    setWindowState(Qt::WindowMaximized);

    auto* top = new QFrame(contentArea());
    top->setObjectName(QStringLiteral("Panel1"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(8, 4, 8, 4);
    auto* caption = new QLabel(QStringLiteral("Retorno: "), top);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    lblRetorno = new QLabel(top);
    lblRetorno->setObjectName(QStringLiteral("lblRetorno"));
    lblRetorno->setFont(bold);
    topLayout->addWidget(caption);
    topLayout->addWidget(lblRetorno);
    topLayout->addStretch(1);
    btnMonitoramento = new QPushButton(QStringLiteral("Monitoramento de Viagem"), top);
    btnMonitoramento->setObjectName(QStringLiteral("btnMonitoramento"));
    btnMonitoramento->setToolTip(QStringLiteral("Envia, libera ou cancela a viagem do romaneio selecionado no sistema de monitoramento"));
    // Disabled until masterRowChanged reports a current manifest row.
    btnMonitoramento->setEnabled(false);
    topLayout->addWidget(btnMonitoramento);
    connect(btnMonitoramento, &QPushButton::clicked, this, [this] { norva::runCommand([this] { btnMonitoramentoClick(); }); });

    // FormShow looks up ID_INTEGRACAO_RAVEX by this name in both grids, so a renamed field must be
    // changed there too.
    const QList<platform::GridColumn> manifestColumns = {
        {QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("Romaneio")},
        {QStringLiteral("ID_INTEGRACAO_RAVEX"), QStringLiteral("ID Ravex")},
        {QStringLiteral("DATA_SAIDA"), QStringLiteral("Data Saída"), true, QStringLiteral("dd/mm/yyyy")},
        {QStringLiteral("HORA_SAIDA"), QStringLiteral("Hora Saída")},
        {QStringLiteral("NUMERO_PLACA"), QStringLiteral("Placa")},
        {QStringLiteral("MODELO"), QStringLiteral("Modelo")},
        {QStringLiteral("PROPRIETARIO"), QStringLiteral("Proprietário")},
    };
    // RAZAO_SOCIAL is looked up by name further down to find the column that stretches.
    const QList<platform::GridColumn> orderColumns = {
        {QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido")},
        {QStringLiteral("ID_INTEGRACAO_RAVEX"), QStringLiteral("ID Ravex")},
        {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), true, QStringLiteral("dd/mm/yyyy")},
        {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Cliente")},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), true, QStringLiteral("##,##0.00")},
        {QStringLiteral("ORDEM_CARREGAMENTO"), QStringLiteral("Ordem")},
        {QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("Romaneio"), false},
    };
    // Children are placed in the order they are created, and the stretch factors below address
    // them by that index: manifests 0, lower half 1.
    auto* splitter = new QSplitter(Qt::Vertical, contentArea());
    m_masterGrid = new platform::DatasetGrid(m_details->manifests(), manifestColumns, splitter);
    m_masterGrid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_masterGrid->filterEdit().hide();
    // The orders of the manifest, and beside them its route picture.
    auto* lower = new QSplitter(Qt::Horizontal, splitter);
    m_detailGrid = new platform::DatasetGrid(m_details->manifestOrders(), orderColumns, lower);
    m_routePicture = new RoutePictureView(session, lower);
    // Equal weights for the orders and the picture.
    lower->setStretchFactor(0, 1);
    lower->setStretchFactor(1, 1);
    m_detailGrid->setObjectName(QStringLiteral("cxGrid1DBTableView2"));
    m_detailGrid->filterEdit().hide();
    m_masterGrid->view().horizontalHeader()->setStretchLastSection(true);
    // The customer's name takes the room, not the loading order at the far end.
    m_detailGrid->view().horizontalHeader()->setSectionResizeMode(
        m_detailGrid->model().columnOf(QStringLiteral("RAZAO_SOCIAL")), QHeaderView::Stretch);
    // The lower half weighs twice as much as the manifests when height is shared out.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    // Connected only after the button, both grids and the picture exist, because the slot uses
    // them.
    connect(&m_details->manifests(), &db::Dataset::currentRowChanged, this,
            &TF_RoteirizadosDetalhes::masterRowChanged);

    QVBoxLayout* layout = contentLayout();
    layout->addWidget(top);
    layout->addWidget(splitter, 1);
    // Called from the constructor, so a FormCreate overridden in a further subclass would not be
    // reached from here.
    FormCreate();
}

// Defined here, where RoutedDetails is a complete type that its unique_ptr can delete.
TF_RoteirizadosDetalhes::~TF_RoteirizadosDetalhes() = default;

// Loads the return that is current in the register list each time it runs: first the rows, then
// the picture, then column visibility and widths.
void TF_RoteirizadosDetalhes::FormShow()
{
    TF_Single_Form5::FormShow();
    // Stays null when there is no register list, when it is closed or when it has no current row;
    // the label is then blank and the details are opened with a null key.
    db::Value id;
    // The list is held in a QPointer, which turns null if the dataset is destroyed, so this test
    // covers that case as well.
    if (m_masterSource && m_masterSource->isOpen() && m_masterSource->currentRow() >= 0)
        id = m_masterSource->current(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"));
    lblRetorno->setText(id.isNull() ? QString() : QString::number(id.toInt()));
    m_details->open(id);
    const db::Dataset& manifests = m_details->manifests();
    // Sets the picture for whichever row is current after opening, without relying on a row-change
    // signal having been raised; 0 stands for no manifest.
    m_routePicture->showManifest(manifests.currentRow() >= 0 ? manifests.current(QStringLiteral("SEQUENCIAL_ROMANEIO")).toInt() : 0);
    // The planner of the chosen layout decides, so a new layout needs the capability set in its
    // planner and no change here.
    const bool ravex = plannerFor(m_layout).capabilities().showRavexIdColumn;
    m_masterGrid->setColumnVisible(QStringLiteral("ID_INTEGRACAO_RAVEX"), ravex);
    m_detailGrid->setColumnVisible(QStringLiteral("ID_INTEGRACAO_RAVEX"), ravex);
    // Widths are fitted after loading and after columns are shown or hidden, so they match what is
    // on screen.
    m_masterGrid->fitColumnsToContents();
    m_detailGrid->fitColumnsToContents();
}

void TF_RoteirizadosDetalhes::btnMonitoramentoClick()
{
    const db::Dataset& manifests = m_details->manifests();
    // Both rows are needed: the company comes from the register list and the manifest number from
    // the manifests.
    if (!m_masterSource || m_masterSource->currentRow() < 0 || manifests.currentRow() < 0)
        return;
    // Lives on the stack, so whatever shows it must be finished with it before this method
    // returns.
    TF_IntegracaoMonitoramentoViagens monitoring(m_session, this);
    monitoring.setManifest(m_masterSource->current(QStringLiteral("CODIGO_EMPRESA")).toInt(),
                           manifests.current(QStringLiteral("SEQUENCIAL_ROMANEIO")).toDouble(),
                           QStringLiteral("RoteirizadosDetalhes"));
    // A hook set through setShowMonitoring replaces exec(), which lets a caller handle the
    // prepared window without a modal loop.
    if (m_showMonitoring)
        m_showMonitoring(monitoring);
    else
        monitoring.exec();
}

// Follows the manifest cursor. A negative row means no manifest: the button goes off, the orders
// are requested for a null key and the picture for 0.
void TF_RoteirizadosDetalhes::masterRowChanged(int row)
{
    btnMonitoramento->setEnabled(row >= 0);
    // Reads the key at the row passed in, not at the dataset's current row.
    m_details->showOrdersOf(row < 0 ? db::Value() : m_details->manifests().value(row, QStringLiteral("SEQUENCIAL_ROMANEIO")));
    // Fitted again here because each manifest brings other orders with other text lengths.
    m_detailGrid->fitColumnsToContents();
    m_routePicture->showManifest(row < 0 ? 0 : m_details->manifests().value(row, QStringLiteral("SEQUENCIAL_ROMANEIO")).toInt());
}
