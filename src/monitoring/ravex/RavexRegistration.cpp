/*
 * Turns order, item and vehicle records into descriptions of the calls that register them at
 * Ravex: the JSON body, the test for success, the statement that stores the returned id, and the
 * texts to show and log. Nothing is sent here; OperacaoEnviaPedido and OperacaoEnviaCarga hand
 * each description to the monitoring session. Bodies copy the ids of earlier calls, so the
 * sequence matters: reference group, reference point, products, order, then items; and for
 * vehicles, fleet type and carrier before the vehicle.
 */
#include "monitoring/ravex/RavexRegistration.h"

#include "monitoring/IntegrationIds.h"

#include "db/Query.h"
#include "monitoring/CallLog.h"
#include "monitoring/MonitoringSession.h"

#include <nlohmann/json.hpp>

namespace monitoring::ravex {

namespace {

using json = nlohmann::ordered_json;

// toStdString yields UTF-8, which the JSON library needs: by default dump throws on text that is
// not valid UTF-8.
std::string str(const QString& text) { return text.toStdString(); }

// With ordered_json the fields go out in the order in which the builders list them, in compact
// form without line breaks.
QByteArray bodyOf(const json& object) { return QByteArray::fromStdString(object.dump()); }

// "2026-12-15T08:00:00.000Z": local time as stored, marked Z as the service expects it.
std::string ravexDate(const QDateTime& moment)
{
    // An invalid date, as from a null column, becomes an empty string, so the field is still
    // present in the body.
    return moment.isValid() ? str(moment.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"))) : std::string();
}

// A Ravex success that also carries the new id: an id-less success would leave the record to be sent again.
std::function<bool(const CallReply&)> ravexWithId(const QString& idField)
{
    // The lambda runs long after this function has returned, so it holds its own copies of the
    // rule and the field name. The general rule is tested first, then the id.
    return [rule = success::ravex(), idField](const CallReply& reply) { return rule(reply) && !reply.field(idField).isEmpty(); };
}

// The returned id, written on the record with the call's log row; `sql` binds :id and :chave.
MonitoringCall::IdWrite storeId(const QString& sql, qint64 key, const QString& idField = QStringLiteral("data"))
{
    // The braces fill IdWrite by position, so the order statement, reply field, key has to match
    // its declaration.
    return {sql, idField, key};
}

// The common start of each call below. It expects the new id in the reply's "data" field; a call
// whose id comes under another name must replace the success test and also pass that name to
// storeId, as localizarTransportadora does.
MonitoringCall ravexCall(const QString& resource, const QString& progress)
{
    MonitoringCall call;
    call.resource = resource;
    call.progressText = progress;
    call.succeeded = ravexWithId(QStringLiteral("data"));
    return call;
}

} // namespace

// Writes a number with a decimal point whatever the locale. A negative `decimals` means up to six
// places without trailing zeros: 12.5 becomes "12.500000", then "12.5". Otherwise the places are
// fixed: 10 with 2 gives "10.00", and -0.004 with 2 gives "-0.00", which loses its sign.
std::string pontoDecimal(double value, int decimals)
{
    QString text = QString::number(value == 0 ? 0.0 : value, 'f', decimals < 0 ? 6 : decimals);
    if (decimals < 0) {
        // The test for a point keeps whole numbers intact: "100.000000" shrinks to "100.", then to
        // "100", and stops there instead of going on to "1".
        while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
            text.chop(1);
    }
    // A tiny negative amount rounds to "-0".
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0)
        text.remove(0, 1);
    return str(text);
}

// Registers the customer's type as a reference group. The caller leaves it out for a customer
// without a type, as there would be no row to keep the id.
MonitoringCall enviarGrupoReferencia(const OrderToRegister& order)
{
    MonitoringCall call = ravexCall(QStringLiteral("enviarGrupoReferencia"), QStringLiteral("Enviando Tipo de Cliente..."));
    // The outer braces hold name and value pairs, so even a single pair makes an object, such as
    // {"nome":"Varejo"}, and not an array.
    call.body = bodyOf({{"nome", str(order.descricaoTipoCliente)}});
    // The id goes on the type's row, so other customers of the same type find it there and the
    // group is not sent again for them.
    call.writesId = storeId(QStringLiteral("UPDATE norva_fin.tipo_cliente SET id_integracao_ravex = :id\n"
                                                     " WHERE sequencial_tipo_cliente = :chave"),
                             order.sequencialTipoCliente);
    call.successText = QStringLiteral("Tipo de Cliente enviado com sucesso...");
    call.situation = QStringLiteral("Confirmação de Envio do Grupo de Referência Concluído");
    call.key = order.grupoReferenciaId;
    call.pendingIdentifier = QStringLiteral("Envio de Grupo de Referência Pendente");
    call.failurePrefix = QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - ");
    return call;
}

// Registers the customer as a reference point. It copies the group's id from the order at the
// moment it is called, so it must be built after the group's id has been kept on the record; built
// earlier, it would carry an empty one. A customer without a type goes with an empty group id.
MonitoringCall enviarPontoReferencia(const OrderToRegister& order)
{
    MonitoringCall call = ravexCall(QStringLiteral("enviarPontoReferencia"), QStringLiteral("Enviando Ponto de Referencia..."));
    call.body = bodyOf({
        {"codigo", std::to_string(order.codigoCliente)},
        {"tipoPessoa", "F"},
        {"cnPjCpf", str(order.cgc)},
        {"numeroIdentificacao", str(order.inscricaoEstadual)},
        {"nome", str(order.razaoSocial)},
        {"telefone", str(order.telefone)},
        {"email", str(order.eMail)},
        {"contato", str(order.eMail)},
        {"endereco", str(order.endereco)},
        {"complemento", ""},
        {"bairro", str(order.bairro)},
        {"cep", str(order.cep)},
        {"latitude", "0"},
        {"longitude", "0"},
        {"grupoReferenciaId", str(order.grupoReferenciaId)},
    });
    // The key is the customer chosen by pedidoQuery, so when the order names a delivery customer
    // the id is stored on that one.
    call.writesId = storeId(QStringLiteral("UPDATE norva_fin.cliente SET id_integracao_ravex = :id WHERE codigo_cliente = :chave"),
                             order.codigoCliente);
    call.successText = QStringLiteral("Ponto de Referência enviado com sucesso...");
    call.situation = QStringLiteral("Envio de Ponto de Referência Concluído");
    call.keyField = QStringLiteral("data");
    call.pendingIdentifier = QStringLiteral("Envio de Ponto de Referência Pendente");
    call.failurePrefix = QStringLiteral("Atenção! Falha no Envio do Ponto de Referência - ");
    return call;
}

// Describes one product, taken from an item that names it. Both weights go as text with trailing
// zeros removed, so 2.5 is sent as "2.5" and 3 as "3".
MonitoringCall enviarProdutos(const ItemToRegister& item)
{
    MonitoringCall call = ravexCall(QStringLiteral("enviarProdutos"), QStringLiteral("Enviando Produto: ") + item.codigoProduto);
    call.body = bodyOf({
        {"codigo", str(item.codigoProduto)},
        {"descricao", str(item.descricao)},
        {"unidade", str(item.unidadeMedidaIndea)},
        {"pesoLiquido", pontoDecimal(item.pesoLiquido)},
        {"pesoBruto", pontoDecimal(item.pesoBruto)},
    });
    // The row is found by the product's sequential key; the product code appears in the body and
    // the messages.
    call.writesId = storeId(QStringLiteral("UPDATE norva_ven.produto SET id_integracao_ravex = :id WHERE sequencial_produto = :chave"),
                             item.sequencialProduto);
    call.successText = QStringLiteral("Produto: ") + item.codigoProduto + QStringLiteral(" enviado com sucesso!");
    call.situation = QStringLiteral("Envio de Produto Concluído");
    call.key = item.codigoProduto;
    call.pendingIdentifier = QStringLiteral("Envio de Produto Pendente");
    call.failurePrefix = QStringLiteral("Atenção! Falha no Envio do Produto - ");
    return call;
}

// Registers the order header. The customer's reference point must have its id by now, since the
// body links to it. The total weight computed by pedidoQuery goes with two fixed places, 25 as
// "25.00", while the value drops trailing zeros, 1250.50 as "1250.5".
MonitoringCall enviarPedido(const OrderToRegister& order, const QString& idEmpresaRavex)
{
    MonitoringCall call = ravexCall(QStringLiteral("enviarPedido"), QStringLiteral("Enviando Pedido"));
    call.body = bodyOf({
        {"numero", str(keyText(order.sequencialPedido))},
        {"estimativaEntrega", ravexDate(order.dataEntrega)},
        {"dataPedido", ravexDate(order.dataEmissao)},
        {"pesoBruto", pontoDecimal(order.pesoTotal, 2)},
        {"pesoLiquido", pontoDecimal(order.pesoTotal, 2)},
        {"valorPedido", pontoDecimal(order.valor)},
        {"observacoes", str(order.observacao)},
        {"unidadeId", str(idEmpresaRavex)},
        {"pontoReferenciaId", str(order.pontoReferenciaId)},
    });
    call.writesId = storeId(QStringLiteral("UPDATE norva_ven.pedido SET id_integracao_ravex = :id WHERE sequencial_pedido = :chave"),
                             order.sequencialPedido);
    // No success text is set here; OperacaoEnviaPedido shows its own message once the items have
    // been handled too.
    call.situation = QStringLiteral("Confirmação de Envio do Pedido Concluído");
    call.keyField = QStringLiteral("data");
    call.pendingIdentifier = QStringLiteral("Envio de Pedido Pendente");
    call.failurePrefix = QStringLiteral("Atenção! Falha no Envio do Pedido - ");
    call.failureSuffix = QStringLiteral(", verique no console de integração");
    return call;
}

// Registers one order item. It needs two ids from earlier calls: the order's, passed in, and the
// product's, which the caller has copied to the item after sending the products.
MonitoringCall enviarItensPedido(const ItemToRegister& item, const QString& pedIntegracaoRavex)
{
    const QString number = keyText(item.sequencialItemPedido);
    MonitoringCall call = ravexCall(QStringLiteral("enviarItensPedido"), QStringLiteral("Enviando Item: ") + number);
    // The order's id fills the :id_pedido placeholder and is not part of the body.
    call.placeholders = {{QStringLiteral(":id_pedido"), pedIntegracaoRavex}};
    call.body = bodyOf({
        {"quantidade", pontoDecimal(item.quantidade)},
        {"valorUnitario", pontoDecimal(item.valorUnitario)},
        {"produtoId", str(item.prodIntegracaoRavex)},
    });
    call.writesId = storeId(QStringLiteral("UPDATE norva_ven.item_pedido SET id_integracao_ravex = :id\n"
                                                     " WHERE sequencial_item_pedido = :chave"),
                             item.sequencialItemPedido);
    call.successText = QStringLiteral("Itens do Pedido: ") + number + QStringLiteral(" enviados com sucesso...");
    call.situation = QStringLiteral("Confirmação de Envio de Itens do Pedido Concluído");
    call.key = number;
    call.pendingIdentifier = QStringLiteral("Envio de Itens do Pedido Pendente");
    call.failurePrefix = QStringLiteral("Atenção! Falha no Envio de Itens do Pedido - ");
    return call;
}

// Registers the fleet type, using the capacities of the type and the highest tare among its
// vehicles, not the tare of this one vehicle.
MonitoringCall enviarTipoVeiculo(const VehicleToRegister& vehicle)
{
    MonitoringCall call = ravexCall(QStringLiteral("enviarTipoVeiculo"), QStringLiteral("Enviando Tipo Veículo..."));
    call.body = bodyOf({
        {"nome", str(vehicle.nomeProprietario)},
        {"peso", pontoDecimal(vehicle.capacidadeKg)},
        {"cubagem", pontoDecimal(vehicle.capacidadeM3)},
        {"tara", pontoDecimal(vehicle.taraTipo)},
        {"descricao", ""},
        {"ehCavalo", false},
    });
    // Stored on the fleet type, so further vehicles of that type reuse the id.
    call.writesId = storeId(QStringLiteral("UPDATE norva_fro.tipo_frota SET id_integracao_ravex = :id WHERE codigo_tipo = :chave"),
                             vehicle.codigoTipo);
    call.successText = QStringLiteral("Tipo Veículo enviado com sucesso...");
    call.situation = QStringLiteral("Envio de Tipo Veículo Concluído");
    call.key = QString::number(vehicle.codigoTipo);
    call.pendingIdentifier = QStringLiteral("Envio de Tipo Veículo Pendente");
    call.failurePrefix = QStringLiteral("Atenção! Falha no Envio do Tipo Veículo - ");
    return call;
}

// Looks the carrier up by the owner's document instead of creating it. Both references are
// captured by the handlers, so the caller's variables must outlive the call. `found` is set to
// true on success and otherwise left alone, so it has to start as false.
MonitoringCall localizarTransportadora(const VehicleToRegister& vehicle, bool& found, CallReply& notFound)
{
    MonitoringCall call = ravexCall(QStringLiteral("localizarTransportadora"), QStringLiteral("Localizando Transportadora..."));
    call.method = "GET";
    call.appendedKey = vehicle.cnpjCpf;
    // The lookup returns its id in "id", so the default test on "data" is replaced; a reply
    // without an id does not count as found.
    call.succeeded = ravexWithId(QStringLiteral("id"));
    // Kept on the owner's row; the caller reads the vehicle again afterwards to get it as
    // transportadorId.
    call.writesId = storeId(QStringLiteral("UPDATE norva_fro.proprietario SET id_integracao_ravex = :id\n"
                                           " WHERE codigo_proprietario = :chave"),
                            vehicle.codigoProprietario, QStringLiteral("id"));
    call.onSuccess = [&found](const CallReply&) { found = true; };
    // Keeps the refused reply for the caller, which needs its status and text if it has to report
    // the carrier as unknown.
    call.onRuleFailed = [&notFound](const CallReply& reply) -> std::optional<bool> {
        notFound = reply;
        return false;
    };
    call.successText = QStringLiteral("Atualização Transportadora enviada com sucesso...");
    call.situationField = QStringLiteral("id");
    call.key = QString::number(vehicle.codigoProprietario);
    call.pendingIdentifier = QStringLiteral("Consulta de Transportadora Pendente");
    call.failurePrefix = QStringLiteral("Atenção! Falha na Consulta da Transportadora - ");
    return call;
}

// Registers the vehicle, linking it to its carrier and fleet type by the ids in the record, so the
// record must have been read after those were stored. The carrier id can be empty when the owner
// has no document. Weight and volume capacity come from the fleet type, but the tare is the
// vehicle's own.
MonitoringCall enviarVeiculo(const VehicleToRegister& vehicle)
{
    MonitoringCall call = ravexCall(QStringLiteral("enviarVeiculo"), QStringLiteral("Enviando Veículo"));
    call.body = bodyOf({
        {"transportadoraId", str(vehicle.transportadorId)},
        {"tipoVeiculoId", str(vehicle.tipoVeiculoId)},
        {"frota", str(vehicle.frota)},
        {"placa", str(vehicle.placa)},
        {"peso", pontoDecimal(vehicle.capacidadeKg)},
        {"cubagem", pontoDecimal(vehicle.capacidadeM3)},
        {"tara", pontoDecimal(vehicle.taraVeiculo)},
        {"eixos", str(vehicle.eixos)},
        {"spot", false},
        {"estrangeiro", false},
    });
    // Once this id is stored, later runs of OperacaoEnviaCarga return before sending the vehicle
    // again.
    call.writesId = storeId(QStringLiteral("UPDATE norva_fro.equipamento SET id_integracao_ravex = :id\n"
                                                     " WHERE codigo_equipamento = :chave"),
                             vehicle.codigoEquipamento);
    call.successText = QStringLiteral("Veículo enviado com sucesso...");
    call.situationField = QStringLiteral("data");
    call.key = QString::number(vehicle.codigoEquipamento);
    call.pendingIdentifier = QStringLiteral("Envio de Veículo Pendente");
    call.failurePrefix = QStringLiteral("Atenção! Falha no Envio do Veículo - ");
    return call;
}

} // namespace monitoring::ravex
