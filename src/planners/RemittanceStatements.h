#pragma once

#include <QString>

// Statements feeding the remittance files. Orders are those of key list 1 (NORVA.CLAUSULA_IN,
// CHAVE = 1) that belong to the company bound as CODIGO_EMPRESA; vehicles those of key list 2;
// initial-load products those whose family and group pair is in key list 3.
// Numbers come out as text shaped like Oracle's "FM9999999999999D00" with a '.' decimal point.
namespace RemittanceStatements {

// SQL text of a number with `decimals` decimals: no thousands separator, no leading zero before the
// point for values other than 0 below 1 (0.5 gives ".50", 0 gives "0.00"), null for null.
QString oracleNumberText(const QString& expression, int decimals);

// Pieces of the customer statements over C (customer), L (delivery place, absent when null) and
// EN (trimmed street and number): an address column of the place when there is one, else of the
// customer; the record's columns with the coordinates and CEP given; the joins of TCA and EN; the
// condition leaving out customers abroad ('EX') or without state; the order of the rows.
QString efetivo(const QString& column);
QString colunasCliente(const QString& latitude, const QString& longitude, const QString& cep);
QString juncoesCliente();
QString clienteNoPais();
QString ordemClientes();

// Customers of the orders (qryRemessaCliente): CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, MUNICIPIO,
// BAIRRO, ESTADO, CEP, CANAL, SITUACAO, LATITUDE, LONGITUDE, HORA_INICIAL, HORA_FINAL, CNPJ.
QString qryRemessaCliente();
// Active products of the orders' items, one row per item (qryRemessaProduto): CODIGO_PRODUTO,
// SEQUENCIAL_LINHA, DESCRICAO, QUANTIDADE_CAIXA, PESO_BRUTO, PESO_LIQUIDO, SITUACAO, VALOR, SEQ.
QString qryRemessaProduto();
// One row per order (qryRemessaPedido): CODIGO_CLIENTE, TIPO_ENTREGA, ANO, MES, DIA,
// SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_REPRESENTANTE, NOME_REPRESENTANTE, VALOR_TOTAL,
// TOTAL_QTDE, TOTAL_PESO; ordered by customer and NUMERO_PEDIDO.
QString qryRemessaPedido();
// Items of one order (qryRemessaItensPedido; binds CODIGO_EMPRESA and SEQUENCIAL_PEDIDO):
// SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, QUANTIDADE_CAIXA, PESO_BRUTO, VALOR_TOTAL, VOLUME; by product code.
QString qryRemessaItensPedido();
// The same rows for every order of key list 1 at once, ordered by order and product code.
QString qryRemessaItensPedidos();
// Active vehicles of key list 2 (qryRemessaVeiculo; no binds): NUMERO_PLACA, CODIGO, SITUACAO,
// CAPACIDADE_CARGA, CAPACIDADE_M3 (two implied decimals); ordered by plate.
QString qryRemessaVeiculo();
// Initial-load products (qryCargaInicialProduto; no binds): the product columns of qryRemessaProduto
// without the item value; distinct rows ordered by description. Key list 3 holds (family, group) pairs,
// the family in NUMERO and the group's code as text in CARACTER; key list 4 the same groups.
QString qryCargaInicialProduto();

} // namespace RemittanceStatements
