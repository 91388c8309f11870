/*
 * Presents the outcome of a trial import as a dialog: a summary sentence, a tree of manifests with
 * their orders, and a table of inconsistencies. The constructor copies what it shows out of the
 * ImportPreview into widgets and keeps no reference to it. summary() and importWouldWork() are
 * static and depend only on the preview, so the text and the state of the import button can be
 * worked out without a window. The dialog imports nothing itself: its two buttons merely end it as
 * accepted or rejected, and the caller acts on that result.
 */
#include "ui/U_PreVisualizacaoRetorno.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Formats in the Brazilian manner whatever the system locale: 1234567.5 with two decimals gives
// 1.234.567,50.
QString number(double value, int decimals) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', decimals); }

// The text of the error box that abandoned the run, without its kind.
QString abandonReason(const ImportPreview& preview)
{
    const QString prefix = QStringLiteral("erro: ");
    // Searches backwards so that the latest error wins: with "erro: a", "aviso" and "erro: b" the
    // result is "b". Without a message of that kind the result is empty.
    for (qsizetype i = preview.messages.size() - 1; i >= 0; --i)
        if (preview.messages[i].startsWith(prefix))
            return preview.messages[i].mid(prefix.size());
    return {};
}

// Manifest numbers drawn inside the rolled-back transaction are lost: the import draws others.
QString provisional(qint64 romaneio) { return QStringLiteral("%1 (provisório)").arg(romaneio); }

} // namespace

// An outcome of Imported is enough even with an empty manifest list; any other kind needs at least
// one manifest. Inconsistent with 2 manifests gives true, Inconsistent with none gives false.
bool TF_PreVisualizacaoRetorno::importWouldWork(const ImportPreview& preview)
{
    return preview.outcome.kind() == ImportOutcome::Kind::Imported || !preview.manifests.isEmpty();
}

// Joins up to four parts in a fixed order: the outcome, the error of an abandoned run, the notice
// about a previous return, and the closing statement that nothing was saved.
QString TF_PreVisualizacaoRetorno::summary(const ImportPreview& preview)
{
    QString text;
    switch (preview.outcome.kind()) {
    case ImportOutcome::Kind::Imported:
        text = QStringLiteral("A importação criaria %1 romaneio(s) sem inconsistências que a impeçam.").arg(preview.manifests.size());
        break;
    case ImportOutcome::Kind::Inconsistent:
        // Inconsistencies do not always refuse the whole import. With 2 manifests and 3
        // inconsistencies the text says that 2 would be created and orders left out; with no
        // manifest it says the import would be refused.
        text = preview.manifests.isEmpty()
            ? QStringLiteral("A importação seria recusada: existem %1 inconsistência(s).").arg(preview.inconsistencies.size())
            : QStringLiteral("A importação criaria %1 romaneio(s) e deixaria pedidos de fora: existem %2 inconsistência(s).")
                  .arg(preview.manifests.size())
                  .arg(preview.inconsistencies.size());
        break;
    case ImportOutcome::Kind::Abandoned:
        text = QStringLiteral("A importação seria abandonada por um erro.");
        // If no error message is found, the general sentence stands alone without a trailing
        // blank.
        if (const QString reason = abandonReason(preview); !reason.isEmpty())
            text += QStringLiteral(" ") + reason;
        break;
    case ImportOutcome::Kind::NotRun:
        text = QStringLiteral("Nada a importar.");
        break;
    }
    if (preview.previous)
        text += QStringLiteral(" ") + return_digest::notice(*preview.previous);
    return text + QStringLiteral(" Nada foi gravado.");
}

TF_PreVisualizacaoRetorno::TF_PreVisualizacaoRetorno(const ImportPreview& preview, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PreVisualizacaoRetorno"));
    setWindowTitle(QStringLiteral("Pré-visualizar Retorno"));
    resize(900, 600);

    lblResultado = new QLabel(summary(preview), this);
    lblResultado->setObjectName(QStringLiteral("lblResultado"));
    lblResultado->setWordWrap(true);
    QFont bold = lblResultado->font();
    bold.setBold(true);
    lblResultado->setFont(bold);

    // Widgets created with the splitter as parent join it in order of creation, so the tree is
    // index 0 and the table index 1. The stretch factors further down rely on this and give the
    // tree two thirds of any extra height.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    treeRomaneios = new QTreeWidget(splitter);
    treeRomaneios->setObjectName(QStringLiteral("treeRomaneios"));
    // The labels must keep the order of the Column enum, which the alignment loops use as column
    // indexes.
    treeRomaneios->setHeaderLabels({QStringLiteral("Romaneio / Ordem"), QStringLiteral("Placa / Pedido"),
                                    QStringLiteral("Pedidos"), QStringLiteral("Peso"), QStringLiteral("Valor"),
                                    QStringLiteral("Cliente"), QStringLiteral("Cidade")});
    for (const PreviewManifest& manifest : preview.manifests) {
        // A manifest row fills the first five columns. Its order rows leave count, weight and
        // value blank and use the last two for customer and city.
        auto* item = new QTreeWidgetItem(treeRomaneios, {provisional(manifest.romaneio), manifest.placa,
                                                         QString::number(manifest.pedidos.size()),
                                                         number(manifest.peso, 3), number(manifest.valor, 2)});
        item->setToolTip(0, QStringLiteral("Número provisório: a importação dá outro número ao romaneio."));
        for (int column = ColumnPedidos; column <= ColumnValor; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        for (int position = 0; position < manifest.pedidos.size(); ++position) {
            // value() returns a default stop when there are fewer stops than orders, so such an
            // order still appears, without customer or city.
            const ManifestStop stop = manifest.paradas.value(position);
            // Positions count from 0 but delivery order is shown from 1. The parent item owns the
            // new row, so the pointer need not be kept.
            new QTreeWidgetItem(item, {QString::number(position + 1), QString::number(manifest.pedidos[position]),
                                       QString(), QString(), QString(), stop.cliente, stop.cidade});
        }
        // Expanding works only because the item already belongs to the tree, having been created
        // with it as parent.
        item->setExpanded(true);
    }
    // Numbers sit at the right of their columns, under headers aligned as they are.
    for (int column = ColumnPedidos; column <= ColumnValor; ++column)
        treeRomaneios->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    treeRomaneios->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    treeRomaneios->header()->setStretchLastSection(true);

    // The row count is set up front because setItem() does not add rows. The table takes ownership
    // of the items.
    tblInconsistencias = new QTableWidget(int(preview.inconsistencies.size()), 3, splitter);
    tblInconsistencias->setObjectName(QStringLiteral("tblInconsistencias"));
    tblInconsistencias->setHorizontalHeaderLabels({QStringLiteral("Pedido"), QStringLiteral("Placa"), QStringLiteral("Inconsistência")});
    tblInconsistencias->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblInconsistencias->verticalHeader()->hide();
    tblInconsistencias->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < preview.inconsistencies.size(); ++row) {
        const ReturnInconsistency& record = preview.inconsistencies[row];
        tblInconsistencias->setItem(row, 0, new QTableWidgetItem(QString::number(qint64(record.pedido))));
        tblInconsistencias->setItem(row, 1, new QTableWidgetItem(record.placa));
        tblInconsistencias->setItem(row, 2, new QTableWidgetItem(record.descricao));
    }
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);

    btnImportar = new QPushButton(QStringLiteral("&Importar"), this);
    btnImportar->setObjectName(QStringLiteral("btnImportar"));
    btnImportar->setEnabled(importWouldWork(preview));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    // Enter therefore closes without importing, unless another button has the focus.
    btnFechar->setDefault(true);
    connect(btnImportar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnImportar);
    buttons->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblResultado);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
}
