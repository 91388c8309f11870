/*
 * Builds the order list pages and the page of the return register, and carries out their
 * selection, export and print commands. buildOrderPage creates a grid over its dataset, then asks
 * selectionBar for the buttons, which finds that grid again through grid(page); the grid must
 * therefore be stored before the bar is made. The buttons call back with their page, so one set of
 * methods serves the lists. Export and print first test the console's dataset and then take
 * columns, rows and totals from the grid.
 */
#include "ui/U_IntegracaoPedidosRoteirizacao.h"

#include "db/Query.h"
#include "ui/CommandRunner.h"
#include "db/SharedRoutines.h"
#include "ui/GridExport.h"
#include "ui/DatasetGrid.h"
#include "core/Dialogs.h"
#include "ui/GridPrinter.h"
#include "ui/RouteReturns.h"
#include "ui/CommandBars.h"
#include "ui/CommandIcons.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using platform::GridColumn;
using Page = RoutingConsole::Page;
using command_bars::barButton;
using command_bars::bottomBar;

const QString kPeso = QStringLiteral("##,##0.00");
const QString kVolumes = QStringLiteral("##,##0");
// In the grid's formats "mm" is the month and "nn" the minutes, as returnColumns shows. The QDate
// formats further down follow Qt, where the month is "MM" and "mm" means minutes, so the two kinds
// cannot be exchanged.
const QString kData = QStringLiteral("dd/mm/yyyy");
const QString kValor = QStringLiteral("##,##0.00");

GridColumn checkColumn() { return GridColumn::check(QStringLiteral("SELECIONADO"), QStringLiteral("Sel.")); }
GridColumn column(const char* field, const char* caption, const QString& format = {})
{
    return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption), true, format);
}
GridColumn hidden(const char* field, const char* caption)
{
    return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption), false);
}

// Visible columns of each order grid; every other field of the dataset follows as a hidden column.
QList<GridColumn> orderColumns(Page page)
{
    // The order of insertion is the order on screen. "Inconsistentes" begins Pedido, Romaneio,
    // Motivo, Razão Social, without a check column; "Enviados" begins Sel., Pedido, Cliente and
    // leaves out Romaneio.
    QList<GridColumn> columns;
    if (page != Page::Inconsistentes)
        columns << checkColumn();
    columns << column("SEQUENCIAL_PEDIDO", "Pedido");
    if (page == Page::Enviados) {
        columns << column("RAZAO_SOCIAL", "Cliente");
    } else {
        columns << column("SEQUENCIAL_ROMANEIO", "Romaneio");
        if (page == Page::Inconsistentes)
            columns << column("SITUACAO_SINTEGRA", "Motivo");
        columns << column("RAZAO_SOCIAL", "Razão Social");
    }
    columns << column("NOME_FANTAZIA", "Nome Fantasia") << column("BAIRRO", "Bairro") << column("CIDADE", "Cidade")
            << column("REPRESENTANTE", "Vendedor") << column("DATA_EMISSAO", "Emissão", kData)
            << column("DATA_ENTREGA", "Entrega", kData) << column("TOTAL_PESO", "Peso", kPeso)
            << column("TOTAL_QTDE", "Volumes", kVolumes);
    // The last column differs too: the sent list ends with the file name, the others with the
    // sales region.
    if (page == Page::Enviados)
        columns << column("NOME_ARQUIVO", "Arquivo") << hidden("NUMERO", "Número"); // the list has no number
    else
        columns << column("NOME", "Região Venda");
    return columns;
}

// INCONSISTENCIAS is looked up by name in buildReturnPage, to stretch it, and in
// showInconsistencias, to recognise a click on it; renaming the field here breaks both.
QList<GridColumn> returnColumns()
{
    return {column("ID_RETORNO_ROTEIRIZADOR", "Código"),
            column("DATA_IMPORTACAO", "Data Importação", QStringLiteral("dd/mm/yyyy hh:nn:ss")),
            column("INCONSISTENCIAS", "Inconsistências"),
            hidden("SITUACAODESC", "Situação"),
            hidden("SITUACAO", "Situação"),
            hidden("CODIGO_EMPRESA", "Empresa"),
            hidden("ARQUIVO", "Arquivo"),
            hidden("NOME_ARQUIVO", "Nome Arquivo")};
}

// Text red for the statuses given, black otherwise; rows highlighted in the view keep their colours.
platform::DatasetModel::Colouring redWhen(db::Dataset& dataset, const QStringList& statuses)
{
    // The function keeps a reference to the dataset, so the dataset must live as long as the grid
    // that colours with it, while the statuses are copied. The SITUACAO column is looked up at
    // each call, which copes with a dataset whose columns change or are absent. An absent column
    // or a row out of range gives no colour instead of a bad read.
    return [&dataset, statuses](int row, int) -> std::optional<QColor> {
        const int field = dataset.columnIndex(QStringLiteral("SITUACAO"));
        if (field < 0 || row < 0 || row >= dataset.rowCount())
            return std::nullopt;
        return statuses.contains(dataset.value(row, field).toString()) ? QColor(Qt::red) : QColor(Qt::black);
    };
}

// The result becomes part of object names, the export file name and the print title, so a change
// here shows in all three. Any page not listed counts as "Roteirizados".
QString pageName(Page page)
{
    switch (page) {
    case Page::Pendentes: return QStringLiteral("Pendentes");
    case Page::Inconsistentes: return QStringLiteral("Inconsistentes");
    case Page::Enviados: return QStringLiteral("Enviados");
    default: return QStringLiteral("Roteirizados");
    }
}

} // namespace

// Fills the page and returns it. The grid parameter is a reference to the caller's pointer, and it
// is set in the first statement because selectionBar, called near the end, reaches the grid
// through grid(page).
QWidget* TF_IntegracaoPedidosRoteirizacao::buildOrderPage(QWidget* page, platform::DatasetGrid*& grid,
                                                          db::Dataset& dataset, Page kind)
{
    grid = new platform::DatasetGrid(dataset, orderColumns(kind), page);
    grid->setObjectName(QStringLiteral("grd") + pageName(kind));
    grid->model().setIncludeRemainingFields(true);
    // Long names are cut rather than pushing weight and volumes out of sight.
    grid->view().horizontalHeader()->setMaximumSectionSize(280);
    // The statuses have to agree with the legend that selectionBar writes: "C" alone on the
    // pending list for cancelled orders, "C" and "R" on the sent list for cancelled or rejected
    // ones. The inconsistent list has neither colouring nor legend.
    if (kind == Page::Pendentes)
        grid->setColouring(redWhen(dataset, {QStringLiteral("C")}));
    else if (kind == Page::Enviados)
        grid->setColouring(redWhen(dataset, {QStringLiteral("C"), QStringLiteral("R")}));
    grid->setTotals({{QStringLiteral("SEQUENCIAL_PEDIDO"), platform::GridTotal::Kind::Count, QString(), QString()},
                     {QStringLiteral("TOTAL_PESO"), platform::GridTotal::Kind::Sum, kPeso, QString()},
                     {QStringLiteral("TOTAL_QTDE"), platform::GridTotal::Kind::Sum, kVolumes, QString()}});
    // Totals of ticked rows need a check column, which orderColumns leaves out for
    // "Inconsistentes". VALOR_TOTAL is totalled here although orderColumns does not name it; it is
    // among the remaining fields included above.
    if (kind != Page::Inconsistentes)
        grid->setTickedTotals({{QStringLiteral("SEQUENCIAL_PEDIDO"), platform::GridTotal::Kind::Count, QString(),
                                QStringLiteral("Pedidos")},
                               {QStringLiteral("TOTAL_PESO"), platform::GridTotal::Kind::Sum, kPeso, QStringLiteral("Peso")},
                               {QStringLiteral("TOTAL_QTDE"), platform::GridTotal::Kind::Sum, kVolumes,
                                QStringLiteral("Volumes")},
                               {QStringLiteral("VALOR_TOTAL"), platform::GridTotal::Kind::Sum, kValor, QStringLiteral("Valor")}});

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(grid, 1);
    QWidget* bar = selectionBar(kind);
    layout->addWidget(bar);
    // The cast holds because selectionBar returns the QFrame made by bottomBar on both of its
    // paths, though its declared type is QWidget.
    command_bars::offerBarInMenu(grid->view(), static_cast<QFrame*>(bar));
    return page;
}

// Makes the button bar under an order list. The inconsistent list gets a single print button and
// leaves early; the other lists get the legend, three selection buttons, export and print, and the
// pending list also gets the check.
QWidget* TF_IntegracaoPedidosRoteirizacao::selectionBar(Page page)
{
    // The grid's parent is the page it was created on, so the bar becomes a sibling of the grid. A
    // grid not yet created would be a null pointer here.
    QWidget* parent = grid(page)->parentWidget();
    const QString suffix = pageName(page);
    QFrame* bar = bottomBar(parent, QStringLiteral("pnlBotoes") + suffix);
    if (page == Page::Inconsistentes) {
        QToolButton* print = barButton(bar, QStringLiteral("btnImprimir") + suffix, QStringLiteral("Imprimir"),
                                       command_icons::imprimir());
        print->setText(QStringLiteral("Imprimir"));
        connect(print, &QToolButton::clicked, this, [this] { norva::runCommand([this] { ImprimirInconsistentes(); }); });
        return bar;
    }
    // Takes a pointer to any method with a Page parameter. The click handler copies page and
    // command because it runs long after this function has returned, while the captures by
    // reference are used only during the call.
    const auto add = [&](const QString& name, const QString& hint, const QIcon& icon, auto command) {
        QToolButton* button = barButton(bar, name + suffix, hint, icon);
        connect(button, &QToolButton::clicked, this, [this, page, command] {
            norva::runCommand([this, page, command] { (this->*command)(page); });
        });
    };
    // What the red rows of the list mean, at the left end of its bar.
    auto* legend = new QLabel(page == Page::Pendentes ? QStringLiteral("Em vermelho: pedido cancelado.")
                                                      : QStringLiteral("Em vermelho: pedido cancelado ou reprovado."),
                              bar);
    legend->setObjectName(QStringLiteral("lblLegenda") + suffix);
    // palette() gives a read-only reference, so a copy is changed and set back on the label.
    QPalette red = legend->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    legend->setPalette(red);
    // Position 0 puts the legend to the left of whatever the row already holds. The cast requires
    // the bar's layout to be a QHBoxLayout.
    static_cast<QHBoxLayout*>(bar->layout())->insertWidget(0, legend);
    add(QStringLiteral("btnSelecionarTodos"), QStringLiteral("Selecionar Todos"), command_icons::selecionarTodos(),
        &TF_IntegracaoPedidosRoteirizacao::SelecionarTodos);
    add(QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"), command_icons::desmarcarTodos(),
        &TF_IntegracaoPedidosRoteirizacao::DesmarcarTodos);
    add(QStringLiteral("btnInverterSelecao"), QStringLiteral("Inverter Seleção"), command_icons::inverterSelecao(),
        &TF_IntegracaoPedidosRoteirizacao::InverterSelecao);
    add(QStringLiteral("btnExcel"), QStringLiteral("Gerar arquivo de Conferência no Excel"), command_icons::excel(),
        &TF_IntegracaoPedidosRoteirizacao::ExportarExcel);
    add(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), command_icons::imprimir(),
        &TF_IntegracaoPedidosRoteirizacao::Imprimir);
    if (page == Page::Pendentes) {
        QToolButton* check = barButton(bar, QStringLiteral("btnVerificar") + suffix,
                                       QStringLiteral("Verificar o que o layout recusará ou enviará errado"),
                                       command_icons::verificar());
        check->setText(QStringLiteral("Verificar"));
        check->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Wide enough for its caption beside the picture.
        check->setMinimumSize(0, 28);
        // QWIDGETSIZE_MAX is Qt's value for no upper limit, so only the height is fixed, at 28
        // pixels, and the width is free to follow the caption.
        check->setMaximumSize(QWIDGETSIZE_MAX, 28);
        // The check runs as an operation, so it does not start while another one is running.
        connect(check, &QToolButton::clicked, this,
                [this] { norva::runCommand([this] { runOperation([this] { VerificarPendentes(); }); }); });
    }
    return bar;
}

// Builds the page of the return register: the grid, a click handler that opens the inconsistency
// text, a double click that opens the details, and the bar with its three commands. The details
// can thus be reached by double click or by button, through the same method.
QWidget* TF_IntegracaoPedidosRoteirizacao::buildReturnPage(QWidget* page)
{
    grdRetorno = new platform::DatasetGrid(qryRetorno(), returnColumns(), page);
    grdRetorno->setObjectName(QStringLiteral("grdRetorno"));
    grdRetorno->filterEdit().hide(); // the order lists filter; the register list is short and dated
    grdRetorno->model().setIncludeRemainingFields(true);
    QHeaderView* header = grdRetorno->view().horizontalHeader();
    // INCONSISTENCIAS takes the width the other columns leave. The column is found by field name,
    // so the line still holds if the columns are put in another order.
    header->setSectionResizeMode(grdRetorno->model().columnOf(QStringLiteral("INCONSISTENCIAS")), QHeaderView::Stretch);
    connect(&grdRetorno->view(), &QTableView::clicked, this, &TF_IntegracaoPedidosRoteirizacao::showInconsistencias);
    connect(&grdRetorno->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            norva::runCommand([this] { m_routeReturns->VisualizarDetalhes(); });
    });

    QFrame* bar = bottomBar(page, QStringLiteral("pnlBotoesRoteirizados"));
    QToolButton* details = barButton(bar, QStringLiteral("btnVisualizarDetalhes"), QStringLiteral("Visualizar Detalhes"),
                                     command_icons::detalhes());
    QToolButton* undo = barButton(bar, QStringLiteral("btnExcluirRota"), QStringLiteral("Excluir Rota"),
                                  command_icons::excluir());
    btnVisualizarArquivoRetorno = barButton(bar, QStringLiteral("btnVisualizarArquivoRetorno"),
                                            QStringLiteral("Visualizar Arquivo de Retorno"), command_icons::arquivo());
    connect(details, &QToolButton::clicked, this,
            [this] { norva::runCommand([this] { m_routeReturns->VisualizarDetalhes(); }); });
    // ExcluirRota runs inside runOperation, unlike VisualizarDetalhes and
    // VisualizarArquivoRetorno, so it starts nothing during another operation and holds the
    // window's commands off while it works.
    connect(undo, &QToolButton::clicked, this, [this] {
        norva::runCommand([this] { runOperation([this] { m_routeReturns->ExcluirRota(); }); });
    });
    connect(btnVisualizarArquivoRetorno, &QToolButton::clicked, this,
            [this] { norva::runCommand([this] { m_routeReturns->VisualizarArquivoRetorno(); }); });

    command_bars::offerBarInMenu(grdRetorno->view(), bar);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(grdRetorno, 1);
    layout->addWidget(bar);
    return page;
}

// Reacts only to a click on the INCONSISTENCIAS column; a click elsewhere merely selects. The full
// text appears beneath the cell, where the column's width no longer limits it.
void TF_IntegracaoPedidosRoteirizacao::showInconsistencias(const QModelIndex& index)
{
    if (!index.isValid() || index.column() != grdRetorno->model().columnOf(QStringLiteral("INCONSISTENCIAS")))
        return;
    // The memo opens in a read-only pop-up wide enough for the import's messages.
    auto* popup = new QPlainTextEdit(this);
    popup->setObjectName(QStringLiteral("popupInconsistencias"));
    // The Popup flag turns this child widget into a window of its own that closes on a click
    // outside it. WA_DeleteOnClose then frees it; without that, each click would leave another
    // hidden editor behind until the main window is destroyed.
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setReadOnly(true);
    popup->setLineWrapMode(QPlainTextEdit::NoWrap);
    popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    popup->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    popup->setPlainText(index.data(Qt::DisplayRole).toString());
    popup->resize(800, 220);
    const QTableView& view = grdRetorno->view();
    // visualRect counts from the viewport, not from the view with its headers, so the viewport
    // does the mapping to the screen. With the viewport's corner at (400, 300) and the cell's
    // bottom left at (120, 60), the pop-up opens at (520, 360).
    popup->move(view.viewport()->mapToGlobal(view.visualRect(index).bottomLeft()));
    popup->show();
}

// This command and the two after it act on the grid's check column, so they are meant for lists
// that have one; selectionBar does not offer them for "Inconsistentes".
void TF_IntegracaoPedidosRoteirizacao::SelecionarTodos(Page page) { grid(page)->selectAll(); }

void TF_IntegracaoPedidosRoteirizacao::DesmarcarTodos(Page page) { grid(page)->unselectAll(); }

void TF_IntegracaoPedidosRoteirizacao::InverterSelecao(Page page) { grid(page)->invertSelection(); }

// Exports the grid with its footer totals and without the check boxes. A missing, closed or empty
// list ends the command without a message, where Imprimir gives a warning.
void TF_IntegracaoPedidosRoteirizacao::ExportarExcel(Page page)
{
    const db::Query* orders = m_console->orderDataset(page);
    // The order of the tests matters: the pointer is tested before it is used, and the list is
    // asked whether it is empty only once it is known to be open.
    if (!orders || !orders->isOpen() || orders->isEmpty())
        return;
    GridExportOptions options;
    options.proposedName = exportFileName(page);
    options.workbook.withoutCheckBoxes = true;
    options.workbook.footer = grid(page)->footerCells();
    ExportaGridExcel(grid(page)->view(), dialogs(), options);
}

QString TF_IntegracaoPedidosRoteirizacao::exportFileName(Page page) const
{
    // The tab, the company as the list names it and the day, in characters every file system takes.
    QString company = cmbEmpresa->currentText().simplified();
    // The four backslashes reach the expression as an escaped one, so a backslash is replaced like
    // the other characters. With simplified() before it, "A/B  C: D" becomes "A/B C: D" and then
    // "A_B C_ D". The expression is static and so is built only once.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    company.replace(unsafe, QStringLiteral("_"));
    // Passing the three texts in one arg call fills the places together, so a company name that
    // itself holds "%3" is left as it is. The day is written with hyphens because a slash would be
    // read as a folder separator.
    return QStringLiteral("%1 - %2 - %3.xlsx").arg(pageName(page), company, QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
}

void TF_IntegracaoPedidosRoteirizacao::ImprimirInconsistentes() { Imprimir(Page::Inconsistentes); }

// Shows the preview of a list, or a warning when the list is missing, closed or empty. printerOf
// does not make this test itself, so it has to come first.
void TF_IntegracaoPedidosRoteirizacao::Imprimir(Page page)
{
    const db::Query* orders = m_console->orderDataset(page);
    if (!orders || !orders->isOpen() || orders->isEmpty()) {
        dialogs().warning(page == Page::Inconsistentes
                              ? QStringLiteral("ATENÇÃO! Não existem dados inconsistentes visíveis para a impressão")
                              : QStringLiteral("ATENÇÃO! Não existem dados visíveis para a impressão"));
        return;
    }
    printerOf(page).preview(this, false);
}

// Title, heading and totals are read when this is called, so a printer should be made afresh after
// a change of company, period or filter. The heading has three lines: company, period and time of
// issue.
platform::GridPrinter TF_IntegracaoPedidosRoteirizacao::printerOf(Page page)
{
    platform::GridPrinter printer(grid(page)->view(), caption() + QStringLiteral(" - ") + pageName(page));
    const QString day = QStringLiteral("dd/MM/yyyy");
    // The time of issue comes from DataHoraServidor through the console's session, whereas
    // exportFileName uses the date of this computer; the two can differ when the clocks do.
    printer.setHeading({QStringLiteral("Empresa: ") + cmbEmpresa->currentText().simplified(),
                        QStringLiteral("Período: %1 a %2").arg(edtDataInicial->date().toString(day),
                                                               edtDataFinal->date().toString(day)),
                        QStringLiteral("Emitido em: ")
                            + DataHoraServidor(m_console->session()).toString(QStringLiteral("dd/MM/yyyy hh:mm"))});
    printer.setTotals(grid(page)->footerTexts());
    return printer;
}
