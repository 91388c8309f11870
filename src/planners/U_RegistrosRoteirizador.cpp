/*
 * Copies one row of a query result into the record of one planner, converting each column to the
 * form that planner's file needs. The text planners get numbers and dates as finished text, with a
 * decimal comma and zero filling where the width matters; the Rastreador records keep them as
 * numbers and date-times. The flag enviados tells which list the row came from, since the lists do
 * not have the same columns. The rows are only read, and the fromRow methods do not depend on each
 * other.
 */
#include "planners/U_RegistrosRoteirizador.h"

#include "db/Dataset.h"
#include "planners/RemittanceFiles.h"

#include <algorithm>
#include <cmath>

namespace {

// Columns are named by literals: a name built per row and column would cost an allocation each.
QString texto(const db::Dataset& rows, int row, const QString& column)
{
    return textoCampo(rows.value(row, column));
}

// A column that only some lists have ("Enviados" stops at the representative's name): empty elsewhere.
QString textoSePresente(const db::Dataset& rows, int row, const QString& column)
{
    // A negative index means that the column is missing. When it is there, the index found is used
    // for the read, which saves a second search by name.
    const int index = rows.columnIndex(column);
    return index < 0 ? QString() : textoCampo(rows.value(row, index));
}

double numero(const db::Dataset& rows, int row, const QString& column)
{
    return rows.value(row, column).toDouble();
}

// The grid's number column: present on "Pendentes" only (0 when the address has none).
QString numeroEndereco(const db::Dataset& rows, int row, bool enviados)
{
    // Decided by the flag before the columns are looked at, so a sent row gives an empty number
    // whatever columns it has.
    if (enviados)
        return {};
    const int column = rows.columnIndex(QStringLiteral("NUMERO"));
    return column < 0 ? QString() : textoCampo(rows.value(row, column));
}

// Digits of a non-negative value with `decimals` decimals, the integer part zero-filled to `digits`.
// Put together in one text: every order of a dispatch has a few of these.
QString formatarFixo(double value, int digits, int decimals)
{
    // The sign is taken off so that zeros can be filled in between it and the digits: -5 with 9
    // digits and 6 decimals gives -000000005,000000. QString::number writes a point in every
    // locale, which the search below relies on.
    const QString text = QString::number(std::abs(value), 'f', decimals);
    const qsizetype point = text.indexOf(u'.');
    // Without decimals there is no point, and the whole text is the integer part.
    const qsizetype whole = point < 0 ? text.size() : point;
    // The sign is kept only if a digit other than zero survives the rounding: -0.001 with two
    // decimals gives 0,00 and not -0,00.
    const bool negative = value < 0 && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c > u'0' && c <= u'9'; });
    QString result;
    result.reserve(1 + std::max<qsizetype>(whole, digits) + 1 + text.size());
    if (negative)
        result += u'-';
    // For 12.5 with 9 digits, the integer part 12 gets seven zeros in front. A longer integer part
    // is not cut: 1234567890 takes ten digits and widens the field.
    if (whole < digits)
        result.resize(result.size() + digits - whole, u'0');
    result.append(text.constData(), whole);
    if (decimals > 0) {
        result += u',';
        if (point >= 0)
            result.append(text.constData() + point + 1, text.size() - point - 1);
    }
    return result;
}

// The host's date field text: day/month/year, with the time only when there is one.
QString textoData(const QDateTime& moment)
{
    // A missing date gives an empty text instead of a made-up one.
    if (!moment.isValid())
        return {};
    if (moment.time() == QTime(0, 0))
        return moment.toString(QStringLiteral("dd/MM/yyyy"));
    return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

// The fixed form keeps the columns of the text file aligned, as long as the value is not negative
// and has at most nine integer digits.
QString formatarQuantidadeRoteirizador(double value) { return formatarFixo(value, 9, 6); }

// At least one integer digit and no thousands separator: with two decimals, 0.5 gives 0,50 and
// 1234.5 gives 1234,50.
QString formatarDecimalBrasil(double value, int decimals) { return formatarFixo(value, 1, decimals); }

TPedidoRoteirizador TPedidoRoteirizador::fromRow(const db::Dataset& rows, int row)
{
    TPedidoRoteirizador pedido;
    // The texts stay unpadded here; layoutPedido holds their widths. Weight and volume are the
    // exception and are already formatted, because the layout gives them none.
    pedido.FIdCliente = texto(rows, row, QStringLiteral("CODIGO_CLIENTE"));
    pedido.FNumeroPedido = texto(rows, row, QStringLiteral("SEQUENCIAL_PEDIDO"));
    pedido.FPedidoInativo = texto(rows, row, QStringLiteral("PEDIDO_INATIVO"));
    pedido.FPeso = formatarQuantidadeRoteirizador(numero(rows, row, QStringLiteral("TOTAL_PESO")));
    pedido.FVolume = formatarQuantidadeRoteirizador(numero(rows, row, QStringLiteral("TOTAL_QTDE")));
    pedido.FSituacaoPedido = texto(rows, row, QStringLiteral("SITUACAO"));
    // A fixed mark, not read from the row, unlike the order's own situation above it.
    pedido.FSituacaoIntegracao = QStringLiteral("E");
    return pedido;
}

TClienteRoteirizador TClienteRoteirizador::fromRow(const db::Dataset& rows, int row)
{
    TClienteRoteirizador cliente;
    // Nothing is cut or padded here either: the widths belong to layoutCliente.
    cliente.FId = texto(rows, row, QStringLiteral("CODIGO_CLIENTE"));
    cliente.FNome = texto(rows, row, QStringLiteral("RAZAO_SOCIAL"));
    cliente.FEndereco = texto(rows, row, QStringLiteral("ENDERECO"));
    cliente.FCidade = texto(rows, row, QStringLiteral("CIDADE"));
    cliente.FEstado = texto(rows, row, QStringLiteral("ESTADO"));
    cliente.FCep = texto(rows, row, QStringLiteral("CEP"));
    cliente.FTelefone = texto(rows, row, QStringLiteral("TELEFONE"));
    cliente.FFax = texto(rows, row, QStringLiteral("FAX"));
    return cliente;
}

TPedidoRoadnet TPedidoRoadnet::fromRow(const db::Dataset& rows, int row)
{
    TPedidoRoadnet pedido;
    // This record does its own padding, so the keys are brought to 15 characters here.
    pedido.FNumeroPedido = alinharDireita(texto(rows, row, QStringLiteral("SEQUENCIAL_PEDIDO")), 15);
    pedido.FCodigoCliente = alinharDireita(texto(rows, row, QStringLiteral("CODIGO_CLIENTE")), 15);
    // The representative's code may be missing from the row and is then treated as empty; the name
    // on the next line is read as a column that has to exist.
    pedido.FCodigoRepresentante = alinharEsquerda(textoSePresente(rows, row, QStringLiteral("CODIGO_REPRESENTANTE")), 1);
    pedido.FNomeRepresentante = alinharEsquerda(texto(rows, row, QStringLiteral("REPRESENTANTE")), 1);
    // Weight has three decimals, quantity and value two, and none of them is zero-filled: a weight
    // of 12.5 becomes 12,500.
    pedido.FPeso = formatarDecimalBrasil(numero(rows, row, QStringLiteral("TOTAL_PESO")), 3);
    pedido.FQuantidade = formatarDecimalBrasil(numero(rows, row, QStringLiteral("TOTAL_QTDE")), 2);
    pedido.FValor = formatarDecimalBrasil(numero(rows, row, QStringLiteral("VALOR_TOTAL")), 2);
    pedido.FDataEntrega = textoData(rows.value(row, QStringLiteral("DATA_ENTREGA")).toDateTime());
    pedido.FSituacaoPedido = texto(rows, row, QStringLiteral("SITUACAO"));
    pedido.FSituacaoIntegracao = QStringLiteral("E");
    return pedido;
}

TPedidoRastreador TPedidoRastreador::fromRow(const db::Dataset& rows, int row, bool enviados)
{
    TPedidoRastreador pedido;
    pedido.FDocumento = texto(rows, row, QStringLiteral("SEQUENCIAL_PEDIDO"));
    pedido.FCNPJCliente = texto(rows, row, QStringLiteral("CODIGO_CLIENTE"));
    // left shortens but does not pad: a name of 60 characters loses its last 10, a shorter one
    // stays as it is. The address, district and city below follow the same rule with their own
    // limits.
    pedido.FNome = texto(rows, row, QStringLiteral("NOME_FANTAZIA")).left(50);
    // Kept as a date-time, and the amounts below as numbers, so how they look is left to whoever
    // writes the record.
    pedido.FDTPrevistaOperacao = rows.value(row, QStringLiteral("DATA_ENTREGA")).toDateTime();
    pedido.FPeso = numero(rows, row, QStringLiteral("TOTAL_PESO"));
    pedido.FVolume = numero(rows, row, QStringLiteral("TOTAL_QTDE"));
    pedido.FValor = numero(rows, row, QStringLiteral("VALOR_TOTAL"));
    pedido.FTempoServico = numero(rows, row, QStringLiteral("TEMPO_SERVICO"));
    pedido.FEndereco = texto(rows, row, QStringLiteral("ENDERECO")).left(50);
    pedido.FNumero = numeroEndereco(rows, row, enviados);
    if (enviados)
        pedido.FNumero.truncate(15);
    pedido.FBairro = texto(rows, row, QStringLiteral("BAIRRO")).left(30);
    pedido.FCidade = texto(rows, row, QStringLiteral("CIDADE")).left(30);
    pedido.FEstadoUF = texto(rows, row, QStringLiteral("UF"));
    pedido.FCEP = texto(rows, row, QStringLiteral("CEP"));
    pedido.FSituacaoPedido = texto(rows, row, QStringLiteral("SITUACAO"));
    pedido.FSituacaoIntegracao = QStringLiteral("E");
    return pedido;
}

TClienteRastreador TClienteRastreador::fromRow(const db::Dataset& rows, int row, bool enviados, const QString& idEntrada)
{
    TClienteRastreador cliente;
    // Comes from the caller and not from the row, so one identifier can be given to many
    // customers.
    cliente.FIDEntrada = idEntrada;
    // Filled from CODIGO_CLIENTE, as FCNPJCliente is in TPedidoRastreador, so an order and its
    // customer carry the same value. Both have to change together.
    cliente.FCNPJ = texto(rows, row, QStringLiteral("CODIGO_CLIENTE"));
    cliente.FNome = texto(rows, row, QStringLiteral("RAZAO_SOCIAL")).left(50);
    cliente.FEndereco = texto(rows, row, QStringLiteral("ENDERECO")).left(50);
    cliente.FNumero = numeroEndereco(rows, row, enviados);
    if (enviados)
        cliente.FNumero.truncate(15);
    cliente.FBairro = texto(rows, row, QStringLiteral("BAIRRO")).left(30);
    cliente.FCidade = texto(rows, row, QStringLiteral("CIDADE")).left(30);
    cliente.FEstadoUF = texto(rows, row, QStringLiteral("UF"));
    cliente.FCEP = texto(rows, row, QStringLiteral("CEP"));
    cliente.FCodRegiao = texto(rows, row, QStringLiteral("SEQUENCIAL_REGIAO_VENDA"));
    // NOME is the sales region's description here; the customer's name comes from RAZAO_SOCIAL,
    // whereas the order record uses NOME_FANTAZIA.
    cliente.FDescRegiao = texto(rows, row, QStringLiteral("NOME")).left(30);
    cliente.FSituacaoIntegracao = QStringLiteral("E");
    return cliente;
}
