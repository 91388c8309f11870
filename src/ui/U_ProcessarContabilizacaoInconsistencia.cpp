/*
 * Shows the accounting inconsistencies in a read-only grid with a row count beneath it, and prints
 * them as a report. One query feeds both: the grid reads it through a DatasetModel, and the report
 * is built directly on it. The footer follows the model's resets. Company and period texts are
 * fetched once in FormCreate(), and a hook copies them into the report before printing. The
 * constructor has to create the query first, then the model and grid, then the footer and the
 * report, because each step uses the ones before it.
 */
#include "ui/U_ProcessarContabilizacaoInconsistencia.h"

#include "db/Query.h"
#include "ui/CommandRunner.h"
#include "ui/InconsistencyReport.h"
#include "db/SharedRoutines.h"
#include "ui/DatasetModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Paints a printer from back to front: the feeding sheet, the body over its foot from y 9, then
// the printed page over the body from y 14 with two lines of text.
QIcon printerIcon()
{
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.2));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(7, 2, 10, 8));
    painter.setBrush(QColor(120, 130, 150));
    painter.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(7, 14, 10, 8));
    painter.setPen(QPen(QColor(40, 40, 40), 0.8));
    painter.drawLine(QPointF(9, 17), QPointF(15, 17));
    painter.drawLine(QPointF(9, 19.5), QPointF(15, 19.5));
    return QIcon(picture);
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(db::Session& session,
                                                                                 QWidget* parent)
    : TF_Single_Form5(parent), m_session(session)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(880, 480);

    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    B_Imprime->setIcon(printerIcon());
    connect(B_Imprime, &QToolButton::clicked, this, [this] { norva::runCommand([this] { B_ImprimeClick(); }); });

    // Owned by a member, not as a child: it goes before the grid and footer that read it, also when
    // the constructor fails half-way.
    m_query = std::make_unique<db::Query>(
        m_session,
        QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) descricao\n"
                       "from norva_fis.inconsistencia_contabilizacao i\n"
                       "order by data, especie"));
    // A plain pointer to the query that m_query owns; it must not be deleted through this name.
    Q_Inconsistencia = m_query.get();
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));

    // The order of these columns defines the indexes used for the widths below and for the footer,
    // which follows column 0.
    QList<platform::GridColumn> columns;
    const auto column = [&columns](const char* field, const QString& caption) {
        columns << platform::GridColumn(QString::fromUtf8(field), caption);
    };
    column("CODIGO_EMPRESA", QStringLiteral("Empresa"));
    column("DATA", QStringLiteral("Data"));
    column("CHAVE", QStringLiteral("Chave"));
    column("ESPECIE", QStringLiteral("Espécie"));
    column("DOCUMENTO", QStringLiteral("Documento"));
    // Filled by the query's alias for the first 250 characters of descricao_erro, so longer
    // messages appear cut in the grid.
    column("DESCRICAO", QStringLiteral("Descrição"));
    m_model = new platform::DatasetModel(*Q_Inconsistencia, columns, this);
    Grid = new QTableView(contentArea());
    Grid->setObjectName(QStringLiteral("cxGrid1"));
    Grid->setModel(m_model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->setWordWrap(false);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // Widths are set for columns 0 to 4 only; the description, column 5, is the last section and
    // stretches over the remaining space.
    Grid->setColumnWidth(0, 70);
    Grid->setColumnWidth(1, 140);
    Grid->setColumnWidth(2, 130);
    Grid->setColumnWidth(3, 70);
    Grid->setColumnWidth(4, 90);

    FooterTotal = new QLabel(contentArea());
    FooterTotal->setObjectName(QStringLiteral("FooterTotal"));
    FooterTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Has to come after the column widths: it takes the 70 just given to column 0. The left margin
    // below equals the grid's frame, so the label lines up with the cells.
    FooterTotal->setFixedWidth(Grid->columnWidth(0));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(Grid->frameWidth(), 2, 0, 2);
    footer->addWidget(FooterTotal);
    footer->addStretch(1);
    // The count stays under the company column when the user widens it.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0)
            FooterTotal->setFixedWidth(size);
    });
    // FooterTotal is the context object, so the connection ends with the label. The direct call
    // that follows fills in the count for the model's present state, for which no reset signal
    // will come.
    connect(m_model, &QAbstractItemModel::modelReset, FooterTotal, [this] { updateFooter(); });
    updateFooter();

    QVBoxLayout* layout = contentLayout();
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(Grid, 1);
    layout->addLayout(footer);

    // The report holds on to the query's rows for printing, so it is created from the same query
    // as the grid and needs it to exist already.
    Relatorio = std::make_unique<InconsistencyReport>(*Q_Inconsistencia);
    Relatorio->beforePrint = [this] { RelatorioBeforePrint(); };

    FormCreate();
}

// Defined here, where the includes make the query and report types complete, as std::unique_ptr
// requires in order to delete them.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

// Runs as the constructor's last step and prepares the report's texts. The period is the server's
// current date on both sides of " a ", so it covers a single day and does not depend on the
// workstation's clock.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = NomeEmpresa(m_session, EmpresaAtual(m_session));
    const QString today = DataHoraServidor(m_session).date().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = today + QStringLiteral(" a ") + today;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    // The query is opened before the report runs, so that there are rows to read.
    Q_Inconsistencia->open();
    Relatorio->print();
}

// Copies the texts at print time, so a change to either field after construction still reaches the
// report.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    Relatorio->companyLabel = sEmpresaContabil;
    Relatorio->periodLabel = sPeriodoContabil;
}

QString TF_ProcessarContabilizacaoInconsistencia::footerText() const { return FooterTotal->text(); }

// Takes the count from the model, so the footer agrees with the rows the grid displays.
// footerText() returns whatever this method last wrote.
void TF_ProcessarContabilizacaoInconsistencia::updateFooter()
{
    FooterTotal->setText(platform::DatasetModel::displayText(db::Value(qint64(m_model->rowCount())),
                                                             QStringLiteral("Total:,0")));
}
