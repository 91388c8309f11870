/*
 * Builds the PostgreSQL text of the remittance queries and runs none of it. Each qry function
 * fills a template with small SQL pieces, some from here and some from OrderStatements, and leaves
 * names such as :CODIGO_EMPRESA to be bound by whoever runs it. The pieces are tied to fixed
 * aliases (P order, IT item, PR product, C customer, L delivery place), so a template that uses
 * one must declare those aliases. The rows of NORVA.CLAUSULA_IN must be in place before a list
 * statement runs, since an empty key list selects nothing. Templates with several pieces pass them
 * in one arg call, which does not rescan inserted text for markers.
 */
#include "planners/RemittanceStatements.h"

#include "core/Error.h"
#include "planners/OrderStatements.h"

namespace RemittanceStatements {

namespace {

// Goes into a WHERE whose order table is aliased P. NUMERO is cast so that it compares as a bigint
// with the order key.
const QString kPedidosDaLista = QStringLiteral(
    "P.SEQUENCIAL_PEDIDO IN (SELECT CI.NUMERO::bigint FROM NORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 1)");

// Ç, Ã and Õ as the planners' files want them.
QString semCedilhaTil(const QString& expression)
{
    // TRANSLATE maps by position, so both lists must keep the same length and order: 'SÃO JOSÉ'
    // becomes 'SAO JOSÉ'. Lower-case letters and other accents pass unchanged, and null stays
    // null.
    return QStringLiteral("TRANSLATE(%1, 'ÇÃÕ', 'CAO')").arg(expression);
}

// An item's value before its rounding to cents: the shared measure without its outer ROUND.
QString valorItemSemArredondar()
{
    // Order totals add these unrounded values and round once at the end: two items of 1.004 total
    // 2.01, where adding rounded items would give 2.00.
    const QString rounded = OrderStatements::itemValue();
    const QString prefix = QStringLiteral("ROUND(");
    const QString suffix = QStringLiteral(", 2)");
    // The cut below relies on this exact spelling, so a shared measure written otherwise stops
    // here instead of yielding broken SQL.
    if (!rounded.startsWith(prefix) || !rounded.endsWith(suffix))
        throw norva::Error(QStringLiteral("Medida de valor do item em formato inesperado."));
    // "ROUND(A * B, 2)" has 15 characters; dropping 6 in front and 4 behind leaves "A * B".
    return rounded.mid(prefix.size(), rounded.size() - prefix.size() - suffix.size());
}

// Units of an item for the box quantity: an expedited item counts its expedited quantity only when it
// is not shipped in bulk ('B'); otherwise the rule of an item not expedited applies. The shared
// measure is evaluated over a copy of the item row (same alias) with EXPEDIDO adjusted so.
QString unidadesCaixa()
{
    // The innermost SELECT has no FROM, so it gives one row built from the outer IT, and the new
    // IT then hides the outer one. A column that the shared measure reads as IT.something must
    // therefore be listed here. EXPEDIDO = 1 with mode 'B' becomes 0, and so does a null mode,
    // because the comparison is then not true.
    return QStringLiteral(
               "(SELECT %1\n"
               "   FROM (SELECT CASE WHEN IT.EXPEDIDO = 1 AND IT.MODO_EMBARQUE <> 'B' THEN 1 ELSE 0 END EXPEDIDO,\n"
               "                IT.QUANTIDADE, IT.QUANTIDADE_EXPEDIDO, IT.QUANTIDADE_PESO, IT.TIPO_UNIDADE_MEDIDA,\n"
               "                IT.PESO_MEDIO_ESTOQUE, IT.MODO_EMBARQUE, IT.VALOR_UNITARIO, IT.ROTULO) IT)")
        .arg(OrderStatements::itemUnits());
}

// Item rows of the orders matching `condition`, in `order`.
QString itens(const QString& condition, const QString& order)
{
    // The inner query computes under short names because oracleNumberText repeats its expression.
    // `condition` may use P, IT and PR, while `order` sees only the columns of X;
    // SEQUENCIAL_ITEM_PEDIDO is carried just for sorting. Units are rounded to whole before
    // formatting, so 2.6 comes out as "3.00". The left join keeps an item without a product, with
    // a null code. VALOR_TOTAL stays a number, not text.
    return QStringLiteral(
               "SELECT X.SEQUENCIAL_PEDIDO, X.CODIGO_PRODUTO,\n"
               "       %1 QUANTIDADE_CAIXA,\n"
               "       %2 PESO_BRUTO,\n"
               "       X.VALOR_TOTAL, 0 VOLUME\n"
               "  FROM (SELECT IT.SEQUENCIAL_PEDIDO, IT.SEQUENCIAL_ITEM_PEDIDO, PR.CODIGO_PRODUTO,\n"
               "               ROUND(%3) UNIDADES, %4 PESO, %5 VALOR_TOTAL\n"
               "          FROM NORVA_VEN.PEDIDO P\n"
               "          JOIN NORVA_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
               "          LEFT JOIN NORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
               "         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "           AND %6) X\n"
               " ORDER BY %7")
        .arg(oracleNumberText(QStringLiteral("X.UNIDADES"), 2), oracleNumberText(QStringLiteral("X.PESO"), 3),
             unidadesCaixa(), OrderStatements::itemWeight(), OrderStatements::itemValue(), condition, order);
}

// Product columns shared by the order-mode and the initial-load product statements.
QString colunasProduto()
{
    // Needs PR in the caller's FROM. Both callers select DISTINCT, so products are compared after
    // the description is cut and the numbers are formatted. Both also keep only SITUACAO = 0, so
    // the status comes out as 'A' in their rows.
    return QStringLiteral(
               "PR.CODIGO_PRODUTO, PR.SEQUENCIAL_LINHA, SUBSTR(PR.DESCRICAO, 1, 30) DESCRICAO,\n"
               "       %1 QUANTIDADE_CAIXA,\n"
               "       %2 PESO_BRUTO,\n"
               "       %3 PESO_LIQUIDO,\n"
               "       CASE WHEN PR.SITUACAO = 0 THEN 'A' ELSE 'I' END SITUACAO")
        .arg(oracleNumberText(QStringLiteral("PR.QUANTIDADE_CAIXA"), 2),
             oracleNumberText(QStringLiteral("PR.PESO_BRUTO"), 2), oracleNumberText(QStringLiteral("PR.PESO_LIQUIDO"), 2));
}

} // namespace

// The expression is written twice into the CASE, so it should be cheap and give the same value
// both times. A null fails the zero test and stays null through TO_CHAR. A tiny nonzero value does
// not take the zero branch: 0.001 with 2 decimals gives ".00". More than 13 integer digits
// overflow the pattern and come out as hash marks.
QString oracleNumberText(const QString& expression, int decimals)
{
    // The same zeros serve as the digits of the literal and as the forced decimals of the pattern:
    // with 2, '0.00' and 'FM9999999999999.00', so 1234.5 gives "1234.50".
    const QString zeros(decimals, u'0');
    // PostgreSQL leaves the integer part of 0 empty where Oracle writes a zero.
    return QStringLiteral("CASE WHEN (%1) = 0 THEN '0.%2' ELSE TO_CHAR((%1), 'FM9999999999999.%2') END")
        .arg(expression, zeros);
}

// The choice hangs on the place's key, not on the column: a place with a null CEP gives null, even
// when the customer has one. This keeps one address from mixing two sources.
QString efetivo(const QString& column)
{
    return QStringLiteral("CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.%1 ELSE L.%1 END").arg(column);
}

// The cut keeps room for the comma and the number: a 60-character street with number 1234 is cut
// to 49 - 4 = 45, and 45 + 1 + 4 = 50. GREATEST stops a very long number from giving SUBSTR a
// negative length, which is an error. A null street falls to the ELSE branch and becomes empty,
// since a null operand would make the whole concatenation null.
QString colunasCliente(const QString& latitude, const QString& longitude, const QString& cep)
{
    // Street and number: the street is shortened so that "street,number" fits in 50 characters.
    const QString endereco = QStringLiteral(
        "CASE WHEN LENGTH(EN.RUA) + 1 + COALESCE(LENGTH(EN.NUM), 0) > 50\n"
        "            THEN SUBSTR(EN.RUA, 1, GREATEST(LENGTH(SUBSTR(EN.RUA, 1, 49)) - COALESCE(LENGTH(EN.NUM), 0), 0))\n"
        "            ELSE COALESCE(EN.RUA, '') END\n"
        "       || CASE WHEN EN.NUM IS NULL THEN '' ELSE ',' || EN.NUM END");
    // EN and TCA come from juncoesCliente, so the two must be used together. SITUACAO is inverted
    // to a flag, '0' for an active customer and '1' for the rest.
    return QStringLiteral(
               "       C.CODIGO_CLIENTE,\n"
               "       SUBSTR(%1, 1, 30) RAZAO_SOCIAL,\n"
               "       %2 ENDERECO,\n"
               "       SUBSTR(%3, 1, 30) MUNICIPIO,\n"
               "       SUBSTR(%4, 1, 30) BAIRRO,\n"
               "       %5 ESTADO,\n"
               "       %6 CEP,\n"
               "       SUBSTR(TCA.CODIGO, 1, 5) CANAL,\n"
               "       CASE WHEN C.SITUACAO = 'A' THEN '0' ELSE '1' END SITUACAO,\n"
               "       %7 LATITUDE,\n"
               "       %8 LONGITUDE,\n"
               "       '0000' HORA_INICIAL,\n"
               "       '0000' HORA_FINAL,\n"
               "       SUBSTR(REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '/', ''), '-', ''), 1, 14) CNPJ\n")
        .arg(semCedilhaTil(QStringLiteral("C.RAZAO_SOCIAL")), endereco, efetivo(QStringLiteral("CIDADE")),
             efetivo(QStringLiteral("BAIRRO")), efetivo(QStringLiteral("UF")), cep, latitude, longitude);
}

// Must follow the joins of C and L, because the lateral select reads both. It has no FROM and
// gives one row, so it neither drops nor multiplies customers. Blank street or number becomes
// null, which the address expression tests for.
QString juncoesCliente()
{
    return QStringLiteral(
               "  LEFT JOIN NORVA_FIN.TIPO_CADASTRO TCA ON TCA.ID_TIPO_CADASTRO = C.ID_TIPO_CADASTRO\n"
               " CROSS JOIN LATERAL (SELECT NULLIF(BTRIM(%1), '') RUA, NULLIF(BTRIM(%2), '') NUM) EN\n")
        .arg(semCedilhaTil(efetivo(QStringLiteral("ENDERECO"))), efetivo(QStringLiteral("NUMERO")));
}

// The test uses the effective state, so a delivery place abroad leaves out a customer at home, and
// the reverse lets one in.
QString clienteNoPais()
{
    // A null state fails the comparison too: neither reaches the planner.
    return QStringLiteral("UPPER(%1) <> 'EX'").arg(efetivo(QStringLiteral("UF")));
}

QString ordemClientes()
{
    // These are output names, as SELECT DISTINCT requires, so the name sorts in its shortened form
    // without cedilla and tilde.
    return QStringLiteral(" ORDER BY RAZAO_SOCIAL, CODIGO_CLIENTE, ENDERECO, MUNICIPIO, BAIRRO, ESTADO, CEP, LATITUDE, LONGITUDE");
}

// DISTINCT folds several orders of one customer to the same address into one row; two delivery
// places with different addresses give two rows. Coordinates are cut as text, so "-23.5505199"
// becomes "-23.550519".
QString qryRemessaCliente()
{
    return QStringLiteral(
               "SELECT DISTINCT\n"
               "%1"
               "  FROM NORVA_VEN.PEDIDO P\n"
               "  JOIN NORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
               "  LEFT JOIN NORVA_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
               "%2"
               " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "   AND %3\n"
               "   AND %4\n"
               "%5")
        .arg(colunasCliente(QStringLiteral("SUBSTR(%1, 1, 10)").arg(efetivo(QStringLiteral("LATITUDE"))),
                            QStringLiteral("SUBSTR(%1, 1, 10)").arg(efetivo(QStringLiteral("LONGITUDE"))),
                            QStringLiteral("NORVA.SO_NUMERO(%1)").arg(efetivo(QStringLiteral("CEP")))),
             juncoesCliente(), kPedidosDaLista, clienteNoPais(), ordemClientes());
}

// DISTINCT includes the order and the value: a product repeated in one order at the same value
// gives one row, at another value two. SEQ is numbered outside that select because window
// functions run before DISTINCT and would make every row unique.
QString qryRemessaProduto()
{
    return QStringLiteral(
               "SELECT X.CODIGO_PRODUTO, X.SEQUENCIAL_LINHA, X.DESCRICAO, X.QUANTIDADE_CAIXA, X.PESO_BRUTO,\n"
               "       X.PESO_LIQUIDO, X.SITUACAO, X.VALOR,\n"
               "       ROW_NUMBER() OVER (ORDER BY X.SEQUENCIAL_PEDIDO, X.DESCRICAO, X.CODIGO_PRODUTO, X.VALOR) SEQ\n"
               "  FROM (SELECT DISTINCT P.SEQUENCIAL_PEDIDO, %1, %2 VALOR\n"
               "          FROM NORVA_VEN.PEDIDO P\n"
               "          JOIN NORVA_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
               "          JOIN NORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
               "         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "           AND %3\n"
               "           AND PR.SITUACAO = 0) X\n"
               " ORDER BY SEQ")
        .arg(colunasProduto(), OrderStatements::itemValue(), kPedidosDaLista);
}

// The lateral aggregate has no GROUP BY, so an order without items still gets a row, with value
// '0.00' and null quantity and weight. TOTAL_QTDE adds the shared units, not the adjusted and
// rounded ones of the item rows, so the two can differ. A missing delivery date falls back to the
// issue date.
QString qryRemessaPedido()
{
    return QStringLiteral(
               "SELECT COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) CODIGO_CLIENTE,\n"
               "       'O' TIPO_ENTREGA,\n"
               "       TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'YYYY') ANO,\n"
               "       TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'MM') MES,\n"
               "       TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'DD') DIA,\n"
               "       P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, P.CODIGO_REPRESENTANTE,\n"
               "       %1 NOME_REPRESENTANTE,\n"
               "       %2 VALOR_TOTAL,\n"
               "       %3 TOTAL_QTDE,\n"
               "       %4 TOTAL_PESO\n"
               "  FROM NORVA_VEN.PEDIDO P\n"
               "  LEFT JOIN NORVA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
               // Totals per order through its item index: the key list has no statistics, and a
               // grouped sub-select joined to it would be recomputed for every order.
               "  LEFT JOIN LATERAL (SELECT SUM(%5) VALOR, SUM(%6) UNIDADES, SUM(%7) PESO\n"
               "               FROM NORVA_VEN.ITEM_PEDIDO IT\n"
               "               LEFT JOIN NORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
               "              WHERE IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) T ON TRUE\n"
               " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "   AND %8\n"
               " ORDER BY 1, P.NUMERO_PEDIDO, P.SEQUENCIAL_PEDIDO")
        .arg(semCedilhaTil(QStringLiteral("RP.RAZAO_SOCIAL")),
             oracleNumberText(QStringLiteral("COALESCE(T.VALOR, 0)"), 2), oracleNumberText(QStringLiteral("T.UNIDADES"), 2),
             oracleNumberText(QStringLiteral("T.PESO"), 3), valorItemSemArredondar(), OrderStatements::itemUnits(),
             OrderStatements::itemWeight(), kPedidosDaLista);
}

// The company filter still applies, so another company's order gives no rows.
QString qryRemessaItensPedido()
{
    return itens(QStringLiteral("P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
                 QStringLiteral("X.CODIGO_PRODUTO, X.SEQUENCIAL_ITEM_PEDIDO"));
}

// Sorting by order first keeps each order's items together, in the sequence the single-order
// statement gives.
QString qryRemessaItensPedidos()
{
    return itens(kPedidosDaLista, QStringLiteral("X.SEQUENCIAL_PEDIDO, X.CODIGO_PRODUTO, X.SEQUENCIAL_ITEM_PEDIDO"));
}

// 12.5 becomes "12.50" and then "1250", 0 becomes "000" and 0.5 becomes "50", so the width varies.
// The WHERE keeps active vehicles only, so SITUACAO is '000' in these rows.
QString qryRemessaVeiculo()
{
    // With the session's decimal comma removed, the capacities carry two implied decimals.
    return QStringLiteral(
               "SELECT REPLACE(E.NUMERO_PLACA, ' ', '') NUMERO_PLACA,\n"
               "       E.CODIGO_EQUIPAMENTO CODIGO,\n"
               "       CASE WHEN E.ATIVO_INATIVO = 'A' THEN '000' ELSE '001' END SITUACAO,\n"
               "       REPLACE(%1, '.', '') CAPACIDADE_CARGA,\n"
               "       REPLACE(%2, '.', '') CAPACIDADE_M3\n"
               "  FROM NORVA_FRO.EQUIPAMENTO E\n"
               " WHERE E.ATIVO_INATIVO = 'A'\n"
               "   AND E.CODIGO_EQUIPAMENTO IN (SELECT CI.NUMERO::bigint FROM NORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 2)\n"
               " ORDER BY NUMERO_PLACA, CODIGO")
        .arg(oracleNumberText(QStringLiteral("E.CAPACIDADE_CARGA"), 2),
             oracleNumberText(QStringLiteral("E.CAPACIDADE_M3"), 2));
}

// Both key lists must be filled, since either one empty leaves no product. With the pair (1, '5')
// in list 3, group 5 of family 2 stays out. EXISTS and IN test without multiplying rows, and the
// sort names every selected column, so the order is fully determined.
QString qryCargaInicialProduto()
{
    return QStringLiteral(
               "SELECT DISTINCT %1\n"
               "  FROM NORVA_VEN.PRODUTO PR\n"
               "  JOIN NORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
               " WHERE PR.SITUACAO = 0\n"
               // Group codes repeat across families: the family and its group are matched as a pair.
               "   AND EXISTS (SELECT 1 FROM NORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 3\n"
               "                  AND CI.NUMERO = M.CODIGO_FAMILIA AND CI.CARACTER = CAST(M.CODIGO_GRUPO AS VARCHAR))\n"
               "   AND M.CODIGO_GRUPO IN (SELECT CI.NUMERO::bigint FROM NORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 4)\n"
               " ORDER BY DESCRICAO, CODIGO_PRODUTO, SEQUENCIAL_LINHA, QUANTIDADE_CAIXA, PESO_BRUTO, PESO_LIQUIDO, SITUACAO")
        .arg(colunasProduto());
}

} // namespace RemittanceStatements
