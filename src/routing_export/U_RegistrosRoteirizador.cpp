/*
 * Builds the order and customer records of the routing and tracking integrations, each from one
 * row of an open dataset. Every fromRow reads its columns by name through the small helpers above
 * it, which turn values into text, numbers or dates in Brazilian notation. Some records carry
 * quantities as formatted text and others as plain numbers, so the formatting belongs to the
 * record and not to the query. Each record except the plain customer one leaves here with the
 * integration situation 'E'.
 */
#include "routing_export/U_RegistrosRoteirizador.h"

#include "db/Dataset.h"
#include "routing_export/RemittanceFiles.h"

#include <algorithm>
#include <cmath>

namespace {

QString texto(const db::Dataset& rows, int row, const char* column)
{
    return textoCampo(rows.value(row, QString::fromLatin1(column)));
}

// A column that only some lists have ("Enviados" stops at the representative's name): empty elsewhere.
QString textoSePresente(const db::Dataset& rows, int row, const char* column)
{
    // The index is looked up first because a negative one marks a column the list lacks; the value
    // is read only when the column is there.
    const int index = rows.columnIndex(QString::fromLatin1(column));
    return index < 0 ? QString() : textoCampo(rows.value(row, index));
}

double numero(const db::Dataset& rows, int row, const char* column)
{
    return rows.value(row, QString::fromLatin1(column)).toDouble();
}

// The grid's number column: present on "Pendentes" only (0 when the address has none).
QString numeroEndereco(const db::Dataset& rows, int row, bool enviados)
{
    // The sent list gives an empty number without looking for the column.
    if (enviados)
        return {};
    const int column = rows.columnIndex(QStringLiteral("NUMERO"));
    return column < 0 ? QString() : textoCampo(rows.value(row, column));
}

// Digits of a non-negative value with `decimals` decimals, the integer part zero-filled to `digits`.
QString formatarFixo(double value, int digits, int decimals)
{
    // The sign is taken off here and put back at the end, so that zero-filling works on digits
    // alone. With 9 digits and 6 decimals, 12.5 becomes "12.500000", is split into "12" and
    // "500000", and ends as "000000012,500000".
    QString text = QString::number(std::abs(value), 'f', decimals);
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // Filling only lengthens: an integer part with more digits than asked for is kept whole, and
    // the text grows wider.
    whole = whole.rightJustified(digits, u'0');
    // The sign is kept only if a digit other than zero survives the rounding. With 2 decimals,
    // -1.5 gives "-1,50" but -0.001 gives "0,00" and not "-0,00". The sign comes before the filled
    // digits, so it adds one character to the width.
    const bool negative = value < 0 && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c > u'0' && c <= u'9'; });
    return (negative ? QStringLiteral("-") : QString()) + whole + (decimals > 0 ? QStringLiteral(",") + fraction : QString());
}

// The host's date field text: day/month/year, with the time only when there is one.
QString textoData(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    // Midnight counts as having no time, so a moment at exactly 00:00:00 is written as a date
    // alone.
    if (moment.time() == QTime(0, 0))
        return moment.toString(QStringLiteral("dd/MM/yyyy"));
    return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

QString formatarQuantidadeRoteirizador(double value) { return formatarFixo(value, 9, 6); }

// One integer digit is the minimum, so 0.5 with 2 decimals reads "0,50" and larger values get no
// leading zeros.
QString formatarDecimalBrasil(double value, int decimals) { return formatarFixo(value, 1, decimals); }

TPedidoRoteirizador TPedidoRoteirizador::fromRow(const db::Dataset& rows, int row)
{
    TPedidoRoteirizador pedido;
    pedido.FIdCliente = texto(rows, row, "CODIGO_CLIENTE");
    pedido.FNumeroPedido = texto(rows, row, "SEQUENCIAL_PEDIDO");
    pedido.FPedidoInativo = texto(rows, row, "PEDIDO_INATIVO");
    // Weight and volume become text with nine integer digits and six decimals; the volume is taken
    // from the total quantity column.
    pedido.FPeso = formatarQuantidadeRoteirizador(numero(rows, row, "TOTAL_PESO"));
    pedido.FVolume = formatarQuantidadeRoteirizador(numero(rows, row, "TOTAL_QTDE"));
    pedido.FSituacaoPedido = texto(rows, row, "SITUACAO");
    pedido.FSituacaoIntegracao = QStringLiteral("E");
    return pedido;
}

TClienteRoteirizador TClienteRoteirizador::fromRow(const db::Dataset& rows, int row)
{
    TClienteRoteirizador cliente;
    cliente.FId = texto(rows, row, "CODIGO_CLIENTE");
    cliente.FNome = texto(rows, row, "RAZAO_SOCIAL");
    cliente.FEndereco = texto(rows, row, "ENDERECO");
    cliente.FCidade = texto(rows, row, "CIDADE");
    cliente.FEstado = texto(rows, row, "ESTADO");
    cliente.FCep = texto(rows, row, "CEP");
    cliente.FTelefone = texto(rows, row, "TELEFONE");
    cliente.FFax = texto(rows, row, "FAX");
    return cliente;
}

TPedidoRoadnet TPedidoRoadnet::fromRow(const db::Dataset& rows, int row)
{
    TPedidoRoadnet pedido;
    pedido.FNumeroPedido = alinharDireita(texto(rows, row, "SEQUENCIAL_PEDIDO"), 15);
    pedido.FCodigoCliente = alinharDireita(texto(rows, row, "CODIGO_CLIENTE"), 15);
    // The representative's code is read through textoSePresente because not every list has that
    // column, while the name is expected in every list.
    pedido.FCodigoRepresentante = alinharEsquerda(textoSePresente(rows, row, "CODIGO_REPRESENTANTE"), 1);
    pedido.FNomeRepresentante = alinharEsquerda(texto(rows, row, "REPRESENTANTE"), 1);
    pedido.FPeso = formatarDecimalBrasil(numero(rows, row, "TOTAL_PESO"), 3);
    pedido.FQuantidade = formatarDecimalBrasil(numero(rows, row, "TOTAL_QTDE"), 2);
    pedido.FValor = formatarDecimalBrasil(numero(rows, row, "VALOR_TOTAL"), 2);
    // An invalid delivery date becomes an empty text here.
    pedido.FDataEntrega = textoData(rows.value(row, QStringLiteral("DATA_ENTREGA")).toDateTime());
    pedido.FSituacaoPedido = texto(rows, row, "SITUACAO");
    pedido.FSituacaoIntegracao = QStringLiteral("E");
    return pedido;
}

TPedidoRastreador TPedidoRastreador::fromRow(const db::Dataset& rows, int row, bool enviados)
{
    TPedidoRastreador pedido;
    pedido.FDocumento = texto(rows, row, "SEQUENCIAL_PEDIDO");
    pedido.FCNPJCliente = texto(rows, row, "CODIGO_CLIENTE");
    pedido.FNome = texto(rows, row, "NOME_FANTAZIA").left(50);
    // This record keeps the date and the amounts as typed values, with no text formatting, unlike
    // the router's order records.
    pedido.FDTPrevistaOperacao = rows.value(row, QStringLiteral("DATA_ENTREGA")).toDateTime();
    pedido.FPeso = numero(rows, row, "TOTAL_PESO");
    pedido.FVolume = numero(rows, row, "TOTAL_QTDE");
    pedido.FValor = numero(rows, row, "VALOR_TOTAL");
    pedido.FTempoServico = numero(rows, row, "TEMPO_SERVICO");
    // Name and address are cut to 50 characters, district and city to 30; longer texts lose their
    // end without notice.
    pedido.FEndereco = texto(rows, row, "ENDERECO").left(50);
    pedido.FNumero = numeroEndereco(rows, row, enviados);
    if (enviados)
        pedido.FNumero.truncate(15);
    pedido.FBairro = texto(rows, row, "BAIRRO").left(30);
    pedido.FCidade = texto(rows, row, "CIDADE").left(30);
    pedido.FEstadoUF = texto(rows, row, "UF");
    pedido.FCEP = texto(rows, row, "CEP");
    pedido.FSituacaoPedido = texto(rows, row, "SITUACAO");
    pedido.FSituacaoIntegracao = QStringLiteral("E");
    return pedido;
}

TClienteRastreador TClienteRastreador::fromRow(const db::Dataset& rows, int row, bool enviados, const QString& idEntrada)
{
    TClienteRastreador cliente;
    // The entry id comes from the caller and not from the row, so all records built with the same
    // id can be told to belong together.
    cliente.FIDEntrada = idEntrada;
    cliente.FCNPJ = texto(rows, row, "CODIGO_CLIENTE");
    cliente.FNome = texto(rows, row, "RAZAO_SOCIAL").left(50);
    cliente.FEndereco = texto(rows, row, "ENDERECO").left(50);
    cliente.FNumero = numeroEndereco(rows, row, enviados);
    if (enviados)
        cliente.FNumero.truncate(15);
    cliente.FBairro = texto(rows, row, "BAIRRO").left(30);
    cliente.FCidade = texto(rows, row, "CIDADE").left(30);
    cliente.FEstadoUF = texto(rows, row, "UF");
    cliente.FCEP = texto(rows, row, "CEP");
    cliente.FCodRegiao = texto(rows, row, "SEQUENCIAL_REGIAO_VENDA");
    cliente.FDescRegiao = texto(rows, row, "NOME").left(30);
    cliente.FSituacaoIntegracao = QStringLiteral("E");
    return cliente;
}
