/*
 * Shows the findings of an order check in a read-only table under a line of totals. The
 * constructor does all the work: it gathers the distinct order numbers, writes the summary, fills
 * one table row per finding and wires the buttons. The dialog changes no order itself; its untick
 * button only emits the gathered numbers, and whoever is connected to the signal acts on them.
 * Field names come from the caller's caption function first and from readableField when that gives
 * nothing.
 */
#include "ui/U_VerificacaoPedidos.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

// Looks the name up in a fixed table and otherwise builds a caption from its words.
QString TF_VerificacaoPedidos::readableField(const QString& field)
{
    // Built once, on the first call. Keys must be in capitals, because the lookup uses the
    // upper-cased name.
    static const QHash<QString, QString> names{
        {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa")},
        {QStringLiteral("PEDIDO_INTEGRACAO"), QStringLiteral("Enviado")},
        {QStringLiteral("SITUACAO_SINTEGRA"), QStringLiteral("Situação SEFAZ")},
        {QStringLiteral("SITUACAO"), QStringLiteral("Situação do Cliente")},
        {QStringLiteral("LATITUDE/LONGITUDE"), QStringLiteral("Coordenadas")},
        {QStringLiteral("ITENS"), QStringLiteral("Itens")},
        {QStringLiteral("QUANTIDADE_CAIXA"), QStringLiteral("Quantidade por Caixa")},
        {QStringLiteral("ENDERECO"), QStringLiteral("Endereço")},
        {QStringLiteral("NUMERO"), QStringLiteral("Número")},
        {QStringLiteral("CGC"), QStringLiteral("CNPJ/CPF")},
        {QStringLiteral("INSCRICAO_ESTADUAL"), QStringLiteral("Inscrição Estadual")},
        {QStringLiteral("E_MAIL"), QStringLiteral("E-mail")},
        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
        {QStringLiteral("CEP"), QStringLiteral("CEP")},
        {QStringLiteral("UF"), QStringLiteral("UF")},
    };
    // Makes the lookup ignore case: "cgc" and "CGC" both give "CNPJ/CPF".
    const QString upper = field.toUpper();
    if (const auto found = names.constFind(upper); found != names.constEnd())
        return *found;
    // For a name outside the table, "data_emissao" becomes "DATA" and "EMISSAO" and then "Data
    // Emissao"; accents are not restored. Doubled or outer underscores leave no blank words, and
    // an empty name gives an empty caption.
    QStringList words = upper.split(u'_', Qt::SkipEmptyParts);
    for (QString& word : words)
        word = word.left(1) + word.mid(1).toLower();
    return words.join(u' ');
}

TF_VerificacaoPedidos::TF_VerificacaoPedidos(const QList<CheckFinding>& findings, int checkedOrders,
                                             const FieldCaption& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_VerificacaoPedidos"));
    setWindowTitle(QStringLiteral("Verificação dos Pedidos"));
    resize(900, 500);
    // Marks the orders already met; its size is the number of distinct orders.
    QHash<qint64, bool> orders;
    // exchange returns the earlier mark, which is false the first time an order appears. Findings
    // for orders 5, 8, 5 therefore leave 5, 8 in m_orders.
    for (const CheckFinding& finding : findings)
        if (!std::exchange(orders[finding.pedido], true))
            m_orders.append(finding.pedido);
    // An order with three findings adds one to the second number and three to the third.
    lblResumo = new QLabel(QStringLiteral("%1 pedido(s) verificado(s); %2 com problema(s), %3 problema(s) encontrado(s). "
                                          "Nada foi enviado nem gravado.")
                               .arg(checkedOrders)
                               .arg(orders.size())
                               .arg(findings.size()),
                           this);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    lblResumo->setWordWrap(true);

    // The row count is set up front, since setItem needs the row to exist; the table then owns the
    // items.
    tblVerificacao = new QTableWidget(int(findings.size()), 3, this);
    tblVerificacao->setObjectName(QStringLiteral("tblVerificacao"));
    tblVerificacao->setHorizontalHeaderLabels({QStringLiteral("Pedido"), QStringLiteral("Campo"), QStringLiteral("Mensagem")});
    tblVerificacao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblVerificacao->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblVerificacao->verticalHeader()->hide();
    tblVerificacao->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < findings.size(); ++row) {
        tblVerificacao->setItem(row, 0, new QTableWidgetItem(QString::number(findings[row].pedido)));
        // The caption function is empty by default, and calling an empty std::function throws, so
        // it is tested first. An empty answer falls back to readableField.
        const QString field = caption ? caption(findings[row].campo) : QString();
        auto* item = new QTableWidgetItem(field.isEmpty() ? readableField(findings[row].campo) : field);
        // Keeps the raw field name within reach when the caption differs from it.
        item->setToolTip(findings[row].campo);
        tblVerificacao->setItem(row, 1, item);
        tblVerificacao->setItem(row, 2, new QTableWidgetItem(findings[row].mensagem));
    }
    // Measured once the rows are filled; the message column takes the remaining width as the
    // stretched last section.
    tblVerificacao->resizeColumnToContents(0);
    tblVerificacao->resizeColumnToContents(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Fechar"));
    // The Close button has the reject role, so it arrives through rejected. The untick button has
    // the action role and leaves the dialog open.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    btnDesmarcarProblemas = buttons->addButton(QStringLiteral("&Desmarcar pedidos com problemas"), QDialogButtonBox::ActionRole);
    btnDesmarcarProblemas->setObjectName(QStringLiteral("btnDesmarcarProblemas"));
    btnDesmarcarProblemas->setEnabled(!m_orders.isEmpty());
    connect(btnDesmarcarProblemas, &QPushButton::clicked, this, [this] {
        emit untickRequested(m_orders);
        // One request per dialog: a second click would emit the same orders again and add the
        // sentence below twice.
        btnDesmarcarProblemas->setEnabled(false);
        lblResumo->setText(lblResumo->text() + QStringLiteral(" %1 pedido(s) desmarcado(s).").arg(m_orders.size()));
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblResumo);
    layout->addWidget(tblVerificacao, 1);
    layout->addWidget(buttons);
}
