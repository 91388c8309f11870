/*
 * Runs the Sefaz check over a caller's order list inside a modal window and lists its result lines
 * as they arrive. gerenciaConsultaClienteSefaz keeps the list only for the modal run; showing the
 * window queues the check, which reports through ProgressDisplay to the label and bar. The result
 * lines live in a dataset owned by SefazOrderCheck, which the grid displays and colours through
 * the COR column. bloqueado() passes on the verdict of that same check.
 */
#include "ui/U_ConsultaClienteSefazMultiSelecao.h"

#include "customer_checks/SefazOrderCheck.h"
#include "customer_checks/U_SEFAZ.h"
#include "db/Query.h"
#include "ui/CommandRunner.h"
#include "ui/DatasetGrid.h"
#include "core/Progress.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One runner is shared by all windows of this class; while it is empty, the window runs through
// exec().
TF_ConsultaClienteSefazMultiSelecao::ModalRunner& modalRunner()
{
    static TF_ConsultaClienteSefazMultiSelecao::ModalRunner runner;
    return runner;
}

} // namespace

// The window's progress text and bar as the check's progress sink.
class TF_ConsultaClienteSefazMultiSelecao::ProgressDisplay : public platform::Progress {
public:
    ProgressDisplay(QLabel& label, QProgressBar& bar) : m_label(label), m_bar(bar) {}
    void setMaximum(int maximum) override { m_bar.setMaximum(maximum); }
    void setPosition(int position) override { m_bar.setValue(position); }
    void setLabel(const QString& text) override { m_label.setText(text); }
    void refresh() override
    {
        // Lets the label, bar and new lines repaint between steps of the check. User input stays
        // queued, so a click cannot start something else in the middle of it. Without an
        // application object there are no events to process.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QLabel& m_label;
    QProgressBar& m_bar;
};

TF_ConsultaClienteSefazMultiSelecao::TF_ConsultaClienteSefazMultiSelecao(db::Session& session, qint64 company,
                                                                         QWidget* parent)
    : TF_Single_Form5(parent), m_session(session)
{
    setObjectName(QStringLiteral("F_ConsultaClienteSefazMultiSelecao"));
    setWindowTitle(QStringLiteral("Consulta Cliente Sefaz"));
    setSizeable(false);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(680, 420);

    lblConsultandoPedido = new QLabel(QStringLiteral("Consultando Pedido..."), contentArea());
    lblConsultandoPedido->setObjectName(QStringLiteral("lblConsultandoPedido"));
    barraProgressoConsulta = new QProgressBar(contentArea());
    barraProgressoConsulta->setObjectName(QStringLiteral("barraProgressoConsulta"));
    barraProgressoConsulta->setRange(0, 100);
    barraProgressoConsulta->setValue(0);

    // The order matters: the check takes the progress display and the TF_SEFAZ by reference, so
    // both must exist first. The members are declared in the same order, so the check is also
    // destroyed before them.
    m_progress = std::make_unique<ProgressDisplay>(*lblConsultandoPedido, *barraProgressoConsulta);
    m_sefaz = std::make_unique<TF_SEFAZ>(m_session, company);
    m_check = std::make_unique<SefazOrderCheck>(m_session, *m_sefaz, *m_progress);
    // Only an alias: the dataset belongs to m_check and must not be deleted through this pointer.
    memPedidos = &m_check->memPedidos();

    cxGridConsulta = new platform::DatasetGrid(*memPedidos, {
        {QStringLiteral("PEDIDO"), QStringLiteral("Pedido"), true, QStringLiteral("0")},
        {QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
        {QStringLiteral("SITUACAO"), QStringLiteral("Situação Sefaz")},
        {QStringLiteral("BLOQUEADO"), QStringLiteral("Bloqueado")},
        platform::GridColumn::hidden(QStringLiteral("COR")),
    }, contentArea());
    cxGridConsulta->setObjectName(QStringLiteral("cxGridConsulta"));
    cxGridConsulta->filterEdit().hide();
    // Lines stay in dataset order, without sorting by header clicks.
    cxGridConsulta->view().setSortingEnabled(false);
    cxGridConsulta->view().horizontalHeader()->setStretchLastSection(true);
    cxGridConsulta->setColouring([this](int datasetRow, int) { return cxGridConsultaViewCustomDrawCell(datasetRow); });
    // Lines arrive one by one while the check runs; the columns follow their texts.
    connect(memPedidos, &db::Dataset::rowsAppended, cxGridConsulta, [this] { cxGridConsulta->fitColumnsToContents(); });

    QVBoxLayout* layout = contentLayout();
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(lblConsultandoPedido);
    layout->addWidget(barraProgressoConsulta);
    layout->addWidget(cxGridConsulta, 1);

    // Runs last, when the controls exist. A virtual call from a constructor or destructor stops at
    // this class, so an override in a derived class would not run here.
    FormCreate();
}

TF_ConsultaClienteSefazMultiSelecao::~TF_ConsultaClienteSefazMultiSelecao()
{
    FormDestroy();
}

void TF_ConsultaClienteSefazMultiSelecao::setModalRunner(ModalRunner runner) { modalRunner() = std::move(runner); }

void TF_ConsultaClienteSefazMultiSelecao::FormCreate() { TF_Single_Form5::FormCreate(); }

void TF_ConsultaClienteSefazMultiSelecao::FormDestroy() { TF_Single_Form5::FormDestroy(); }

bool TF_ConsultaClienteSefazMultiSelecao::bloqueado() const { return m_check->bloqueado(); }

void TF_ConsultaClienteSefazMultiSelecao::gerenciaConsultaClienteSefaz(db::Dataset& pedidos)
{
    if (!SefazOrderCheck::needsCheck(pedidos))
        return;
    // The list is borrowed: it must stay alive until the modal run returns, and the pointer is
    // dropped afterwards so that a later call cannot reach it.
    m_pedidos = &pedidos;
    if (modalRunner())
        modalRunner()(*this);
    else
        exec();
    m_pedidos = nullptr;
}

void TF_ConsultaClienteSefazMultiSelecao::FormShow()
{
    TF_Single_Form5::FormShow();
    // A window can be shown more than once, but m_started is not reset, so one instance queues a
    // single check and keeps its lines on later shows.
    if (m_started)
        return;
    m_started = true;
    memPedidos->clearRows();
    barraProgressoConsulta->setValue(0);
    lblConsultandoPedido->clear();
    // After the window is on screen, so its progress can be seen.
    QTimer::singleShot(0, this, [this] { startCheck(); });
}

void TF_ConsultaClienteSefazMultiSelecao::startCheck()
{
    norva::runCommand([this] { consultarDadosSefaz(); });
    // Says that the run has ended, not that the orders passed; bloqueado() answers that.
    m_finished = true;
}

void TF_ConsultaClienteSefazMultiSelecao::consultarDadosSefaz()
{
    // Does nothing outside gerenciaConsultaClienteSefaz, when no list is set.
    if (m_pedidos)
        m_check->consultarDadosSefaz(*m_pedidos);
}

std::optional<QColor> TF_ConsultaClienteSefazMultiSelecao::corDaLinha(const QString& cor)
{
    // Names match exactly, including case: "Green" gives the dark green 0,128,0, while another
    // non-empty text such as "green" falls through to black.
    if (cor.isEmpty())
        return std::nullopt;
    if (cor == QLatin1String("Green"))
        return QColor(0, 128, 0);
    if (cor == QLatin1String("Red"))
        return QColor(255, 0, 0);
    return QColor(Qt::black);
}

std::optional<QColor> TF_ConsultaClienteSefazMultiSelecao::cxGridConsultaViewCustomDrawCell(int datasetRow) const
{
    // A row outside the dataset keeps the grid's own colour instead of reading a value that does
    // not exist.
    if (datasetRow < 0 || datasetRow >= memPedidos->rowCount())
        return std::nullopt;
    return corDaLinha(memPedidos->value(datasetRow, QStringLiteral("COR")).toString());
}
