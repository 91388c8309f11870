#pragma once

#include "monitoring/MonitoringCall.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <string>

namespace db {
class Session;
}

namespace monitoring {

class MonitoringSession;

// Registration of orders and vehicles at Ravex before routing. Every record goes once: it is sent only
// while its id_integracao_ravex is empty, and the id Ravex returns is written back as soon as the call
// succeeds, so a run that stopped half-way is simply run again.
namespace ravex {

// The order with its (delivery) customer and the customer's type; empty ids are records Ravex lacks.
struct OrderToRegister {
    qint64 sequencialPedido = 0;
    QDateTime dataEntrega;
    QDateTime dataEmissao;
    double valor = 0;
    QString observacao;
    qint64 codigoCliente = 0;
    QString cgc, inscricaoEstadual, razaoSocial, telefone, eMail, contato;
    QString endereco, bairro, cep; // of the delivery place when the order has one
    qint64 sequencialTipoCliente = 0;
    QString descricaoTipoCliente;
    QString grupoReferenciaId;  // the customer type's Ravex id
    QString pontoReferenciaId;  // the customer's Ravex id
    QString pedIntegracaoRavex; // the order's Ravex id
    double pesoTotal = 0;       // every item's weight, kilograms, two decimals
};

struct ItemToRegister {
    qint64 sequencialItemPedido = 0;
    double quantidade = 0;
    double valorUnitario = 0;
    QString itemIntegracaoRavex;
    qint64 sequencialProduto = 0;
    QString codigoProduto, descricao, unidadeMedidaIndea;
    double pesoBruto = 0, pesoLiquido = 0;
    QString prodIntegracaoRavex;
};

// A vehicle with its fleet type and owner.
struct VehicleToRegister {
    qint64 codigoEquipamento = 0;
    QString frota, placa;
    QString eixos; // "2" for wheel types 02 and 05, else "3"
    double taraVeiculo = 0;
    QString equipamentoId;
    qint64 codigoTipo = 0; // 0: the vehicle has no fleet type
    double capacidadeKg = 0, capacidadeM3 = 0;
    double taraTipo = 0; // the largest tare of the type's vehicles
    QString tipoVeiculoId;
    qint64 codigoProprietario = 0;
    QString nomeProprietario, cnpjCpf;
    QString transportadorId;
};

struct OrderWithItems {
    OrderToRegister order;
    QList<ItemToRegister> items;
};

// Read the records as they stand now; none when the order is not the company's or the vehicle unknown.
// The order (Q_Pedido) and its items (Q_ItemPedido) are read in one round trip.
std::optional<OrderWithItems> Q_PedidoComItens(db::Session& session, qint64 company, qint64 sequencialPedido);
std::optional<VehicleToRegister> Q_Veiculo(db::Session& session, qint64 codigoEquipamento);

// An amount as Ravex reads it: a JSON string with '.' as decimal separator, whatever the workstation's
// format; without trailing zeros ("12.5", "12500") unless `decimals` fixes their number ("16.50").
std::string pontoDecimal(double value, int decimals = -1);

// The calls, as the service expects them: every value a JSON string unless a flag or an empty id.
MonitoringCall enviarGrupoReferencia(const OrderToRegister& order);
MonitoringCall enviarPontoReferencia(const OrderToRegister& order);
MonitoringCall enviarProdutos(const ItemToRegister& item);
MonitoringCall enviarPedido(const OrderToRegister& order, const QString& idEmpresaRavex);
MonitoringCall enviarItensPedido(const ItemToRegister& item, const QString& pedIntegracaoRavex);
MonitoringCall enviarTipoVeiculo(const VehicleToRegister& vehicle);
// Found: the owner keeps the id and `found` is set. Not found at Ravex is no failure of the call: the
// answer is kept in `notFound` for the caller to report.
MonitoringCall localizarTransportadora(const VehicleToRegister& vehicle, bool& found, CallReply& notFound);
MonitoringCall enviarVeiculo(const VehicleToRegister& vehicle);

// "Envia Pedidos" after validation and authentication: reference group, reference point, products,
// order, items, then the order-integration register. False when the order was not found.
bool OperacaoEnviaPedido(MonitoringSession& monitoring, qint64 company, qint64 sequencialPedido,
                         const QString& idEmpresaRavex);
// "Envia Carga" after validation and authentication: vehicle type, carrier lookup, vehicle. An owner
// without CNPJ/CPF is not looked up and the vehicle goes as it is. False when the vehicle cannot be
// sent (unknown, no fleet type, a carrier Ravex does not know and the owner has no Ravex id).
bool OperacaoEnviaCarga(MonitoringSession& monitoring, qint64 codigoEquipamento);

} // namespace ravex
} // namespace monitoring
