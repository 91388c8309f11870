#include "ui/U_VerificacaoPedidos.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

TF_VerificacaoPedidos::TF_VerificacaoPedidos(const QList<CheckFinding>& findings, int checkedOrders, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_VerificacaoPedidos"));
    setWindowTitle(QStringLiteral("Verificação dos Pedidos"));
    resize(900, 500);
    QSet<qint64> orders;
    for (const CheckFinding& finding : findings)
        orders.insert(finding.pedido);
    lblResumo = new QLabel(QStringLiteral("%1 pedido(s) verificado(s); %2 com problema(s), %3 problema(s) encontrado(s). "
                                          "Nada foi enviado nem gravado.")
                               .arg(checkedOrders)
                               .arg(orders.size())
                               .arg(findings.size()),
                           this);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    lblResumo->setWordWrap(true);

    tblVerificacao = new QTableWidget(int(findings.size()), 3, this);
    tblVerificacao->setObjectName(QStringLiteral("tblVerificacao"));
    tblVerificacao->setHorizontalHeaderLabels({QStringLiteral("Pedido"), QStringLiteral("Campo"), QStringLiteral("Mensagem")});
    tblVerificacao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblVerificacao->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblVerificacao->verticalHeader()->hide();
    tblVerificacao->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < findings.size(); ++row) {
        tblVerificacao->setItem(row, 0, new QTableWidgetItem(QString::number(findings[row].pedido)));
        tblVerificacao->setItem(row, 1, new QTableWidgetItem(findings[row].campo));
        tblVerificacao->setItem(row, 2, new QTableWidgetItem(findings[row].mensagem));
    }
    tblVerificacao->resizeColumnToContents(0);
    tblVerificacao->resizeColumnToContents(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Fechar"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblResumo);
    layout->addWidget(tblVerificacao, 1);
    layout->addWidget(buttons);
}
