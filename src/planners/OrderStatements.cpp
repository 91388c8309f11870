/*
 * Builds the SQL of the three order lists from shared pieces, so that they differ only where their
 * rules do. statement puts together PED, the orders picked by periodOrders and orderConditions;
 * TOT, the item totals from itemUnits, itemWeight and itemValue; and a final select whose columns
 * come from columnsOf. Column expressions refer to table aliases, so a column and the join it
 * reads from must be present in the same list. The public functions fix the list and whether
 * PEDIDOS is bound.
 */
#include "planners/OrderStatements.h"

#include <QList>

namespace OrderStatements {

// A shipped item (EXPEDIDO = 1) counts QUANTIDADE_EXPEDIDO, or QUANTIDADE when that is 0 or null.
// An unshipped item not measured in 'U' is divided by its weight: 30 at 10 gives 3, while 5 at 10
// falls below 1 and counts as 1. A PESO_MEDIO_ESTOQUE of 0 does not fall back to PESO_LIQUIDO,
// since COALESCE skips nulls, not zeros.
QString itemUnits()
{
    // A zero or missing average weight leaves the ratio undefined: the item counts as one unit.
    return QStringLiteral(
        "CASE WHEN IT.EXPEDIDO = 1 THEN COALESCE(NULLIF(IT.QUANTIDADE_EXPEDIDO, 0), IT.QUANTIDADE)"
        " WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN COALESCE(IT.QUANTIDADE, 1)"
        " WHEN IT.QUANTIDADE / NULLIF(COALESCE(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0), 0) >= 1"
        " THEN IT.QUANTIDADE / NULLIF(COALESCE(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0), 0)"
        " ELSE 1 END");
}

// The shipped weight counts unless MODO_EMBARQUE is 'B' or null, as the comparison is then not
// true; such items are weighed as if not shipped. For 'U' the quantity is multiplied by the
// average or net weight (10 at 2.5 gives 25); otherwise QUANTIDADE is taken as the weight itself.
QString itemWeight()
{
    return QStringLiteral(
        "CASE WHEN IT.EXPEDIDO = 1 AND IT.MODO_EMBARQUE <> 'B' THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE)"
        " WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN IT.QUANTIDADE * COALESCE(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0)"
        " ELSE COALESCE(IT.QUANTIDADE, 0) END");
}

// For a 'U' item the price applies to weight when the product's unit is 'KG', else to units: 10
// unshipped units of 2.5 at price 8 give 200 or 80. With no product row the test is null and the
// price goes by units. Rounding is per item, so three items of 1.004 add up to 3.00, not 3.01.
QString itemValue()
{
    const QString kilograms = QStringLiteral("COALESCE(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG'");
    return QStringLiteral(
               "ROUND(COALESCE(CASE WHEN IT.EXPEDIDO = 1 THEN"
               " CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN"
               " CASE WHEN %1"
               " THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE * PR.PESO_LIQUIDO) * IT.VALOR_UNITARIO"
               " ELSE COALESCE(NULLIF(IT.QUANTIDADE_EXPEDIDO, 0), IT.QUANTIDADE) * IT.VALOR_UNITARIO END"
               " ELSE COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE) * IT.VALOR_UNITARIO END"
               " ELSE"
               " CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN"
               " CASE WHEN %1 THEN IT.QUANTIDADE * PR.PESO_LIQUIDO * IT.VALOR_UNITARIO"
               " ELSE IT.QUANTIDADE * IT.VALOR_UNITARIO END"
               " ELSE COALESCE(IT.QUANTIDADE, 0) * IT.VALOR_UNITARIO END"
               " END, 0), 2)")
        .arg(kilograms);
}

namespace {

// The name becomes the SQL alias that readers of the query look up, and is also the key by which
// columnsOf picks columns, so a rename touches both.
struct Column {
    QString name;
    QString expression;
};

enum class List { Pendentes, Inconsistentes, Enviados };

// An address column of the delivery place when the order names one, else of the customer.
QString address(const QString& column)
{
    return QStringLiteral("CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.%1 ELSE L.%1 END").arg(column);
}

QString blankWhenNull(const QString& expression)
{
    return QStringLiteral("COALESCE(NULLIF(%1, ''), ' ')").arg(expression);
}

// Every output column of the pending list; the other two lists take a part of them.
QList<Column> pendingColumns()
{
    // An empty number becomes null, which drops the comma from ENDERECO and turns NUMERO into '0':
    // "Rua A" with 12 reads "Rua A, 12", without it "Rua A".
    const QString number = QStringLiteral("NULLIF(%1, '')").arg(address(QStringLiteral("NUMERO")));
    // Order matters: columnsOf cuts the other lists after REPRESENTANTE. CONSULTA_SEFAZ and
    // DESCRICAO_TIPO_CLIENTE read CP and TC, which statement joins for Pendentes alone, so they
    // must stay after that point.
    return {
        {QStringLiteral("SELECIONADO"), QStringLiteral("0")},
        {QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("P.SEQUENCIAL_PEDIDO")},
        {QStringLiteral("PEDIDO_INATIVO"), QStringLiteral("CASE WHEN P.SITUACAO = 'C' THEN 'S' END")},
        {QStringLiteral("SITUACAO"), QStringLiteral("P.SITUACAO")},
        {QStringLiteral("SITUACAO_SINTEGRA"), QStringLiteral("P.SITUACAO_SINTEGRA")},
        {QStringLiteral("DATA_EMISSAO"), QStringLiteral("P.DATA_EMISSAO")},
        {QStringLiteral("DATA_ENTREGA"), QStringLiteral("P.DATA_ENTREGA")},
        {QStringLiteral("OBSERVACAO_PEDIDO"), QStringLiteral("SUBSTR(COALESCE(NULLIF(P.OBSERVACAO, ''), C.NOME_FANTAZIA), 1, 20)")},
        {QStringLiteral("TEMPO_SERVICO"), QStringLiteral("COALESCE(P.HORA_FINAL - P.HORA_INICIAL, 20)")},
        {QStringLiteral("TOTAL_QTDE"), QStringLiteral("T.TOTAL_QTDE")},
        {QStringLiteral("TOTAL_PESO"), QStringLiteral("T.TOTAL_PESO")},
        {QStringLiteral("VALOR_TOTAL"), QStringLiteral("T.VALOR_TOTAL")},
        {QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("C.CODIGO_CLIENTE")},
        {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("C.RAZAO_SOCIAL")},
        {QStringLiteral("NOME_FANTAZIA"), QStringLiteral("C.NOME_FANTAZIA")},
        {QStringLiteral("ENDERECO"),
         QStringLiteral("NULLIF(CONCAT(%1, CASE WHEN %2 IS NOT NULL THEN ', ' || %2 END), '')")
             .arg(address(QStringLiteral("ENDERECO")), number)},
        {QStringLiteral("NUMERO"), QStringLiteral("COALESCE(%1, '0')").arg(number)},
        {QStringLiteral("BAIRRO"), blankWhenNull(address(QStringLiteral("BAIRRO")))},
        {QStringLiteral("CIDADE"), blankWhenNull(address(QStringLiteral("CIDADE")))},
        {QStringLiteral("UF"), blankWhenNull(address(QStringLiteral("UF")))},
        {QStringLiteral("ESTADO"),
         blankWhenNull(QStringLiteral("CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN E.NOME ELSE EL.NOME END"))},
        {QStringLiteral("CEP"), QStringLiteral("SUBSTR(NORVA.SO_NUMERO(%1), 1, 10)").arg(address(QStringLiteral("CEP")))},
        {QStringLiteral("TELEFONE"), QStringLiteral("TEL.TELEFONE")},
        {QStringLiteral("FAX"), QStringLiteral("TEL.TELEFONE")},
        {QStringLiteral("ID_ENTRADA"), QStringLiteral("'A'")},
        {QStringLiteral("SEQUENCIAL_REGIAO_VENDA"), QStringLiteral("R.SEQUENCIAL_REGIAO_VENDA")},
        {QStringLiteral("NOME"), QStringLiteral("R.NOME")},
        {QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("P.SEQUENCIAL_ROMANEIO")},
        {QStringLiteral("REPRESENTANTE"), QStringLiteral("RP.NOME_FANTAZIA")},
        {QStringLiteral("CODIGO_REPRESENTANTE"), QStringLiteral("P.CODIGO_REPRESENTANTE")},
        {QStringLiteral("CGC"), QStringLiteral("C.CGC")},
        {QStringLiteral("TIPO_PESSOA"), QStringLiteral("C.TIPO_PESSOA")},
        {QStringLiteral("INSCRICAO_ESTADUAL"), QStringLiteral("C.INSCRICAO_ESTADUAL")},
        {QStringLiteral("E_MAIL"), QStringLiteral("C.E_MAIL")},
        {QStringLiteral("CONTATO"), QStringLiteral("C.CONTATO")},
        {QStringLiteral("ID_INTEGRACAO_RAVEX"), QStringLiteral("C.ID_INTEGRACAO_RAVEX")},
        {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("P.CODIGO_EMPRESA")},
        {QStringLiteral("CONSULTA_SEFAZ"), QStringLiteral("COALESCE(CP.CONSULTA_SIT_CLIENTE_SEFAZ, 0)")},
        {QStringLiteral("DESCRICAO_TIPO_CLIENTE"), QStringLiteral("TC.DESCRICAO")},
    };
}

QList<Column> columnsOf(List list)
{
    const QList<Column> all = pendingColumns();
    if (list == List::Pendentes)
        return all;
    QList<Column> columns;
    for (const Column& column : all) {
        // This list holds blocked orders, so the stored letter 'B' is shown as text.
        if (list == List::Inconsistentes && column.name == QLatin1String("SITUACAO_SINTEGRA")) {
            columns.append({column.name, QStringLiteral(
                "CASE WHEN P.SITUACAO_SINTEGRA = 'B' THEN 'Bloqueado na SEFAZ' ELSE P.SITUACAO_SINTEGRA END")});
        } else if (list == List::Enviados
                   && (column.name == QLatin1String("SITUACAO_SINTEGRA") || column.name == QLatin1String("NUMERO")
                       || column.name == QLatin1String("SEQUENCIAL_ROMANEIO"))) {
            continue;
        } else {
            columns.append(column);
        }
        if (column.name == QLatin1String("REPRESENTANTE"))
            break;
    }
    if (list == List::Enviados)
        columns.append({QStringLiteral("NOME_ARQUIVO"), QStringLiteral("PI.NOME_ARQUIVO")});
    return columns;
}

// Orders of the company whose filter date lies in the period. One branch per filter letter, each
// gated by the company's letter, so that only one (company, date) index is read.
QString periodOrders()
{
    // %1 is the date column, used for both ends of the period, and %2 the filter letter. Adding 1
    // to the cast end date keeps the whole last day when the column carries a time.
    const QString branch = QStringLiteral(
        "SELECT P.* FROM NORVA_VEN.PEDIDO P\n"
        " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND P.%1 >= CAST(:DATA_INICIAL AS date) AND P.%1 < CAST(:DATA_FINAL AS date) + 1\n"
        "   AND (SELECT PA.ROTEIRIZAR_PEDIDOS_FILTRO FROM NORVA_VEN.PARAMETROS PA"
        " WHERE PA.CODIGO_EMPRESA = :CODIGO_EMPRESA) = '%2'\n");
    // UNION ALL does not repeat an order here, because the company's single letter lets at most
    // one branch return rows; a company whose letter is none of E, F and T lists nothing.
    return branch.arg(QStringLiteral("DATA_EMISSAO"), QStringLiteral("E")) + QStringLiteral("UNION ALL\n")
        + branch.arg(QStringLiteral("DATA_FATURAMENTO"), QStringLiteral("F")) + QStringLiteral("UNION ALL\n")
        + branch.arg(QStringLiteral("DATA_ENTREGA"), QStringLiteral("T"));
}

QString orderConditions(List list, bool namedOrders)
{
    const QString named = namedOrders
        // As numeric: against a bigint array the planner expects one row and nests the item totals into
        // a join that compares every order with every other (1.4 s for 5,000 orders, against 0.4 s).
        ? QStringLiteral("   AND P.SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS numeric[]))\n")
        : QString();
    // A re-send asks for an integration record in state 'E' and does not test FECHADO, SITUACAO or
    // SITUACAO_SINTEGRA, so an order stays listed after its status moves on.
    if (list == List::Enviados)
        return QStringLiteral(
                   " WHERE EXISTS (SELECT 1 FROM NORVA_VEN.PEDIDO_INTEGRACAO PI"
                   " WHERE PI.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND PI.SITUACAO_INTEGRACAO = 'E')\n")
            + named;
    // An integration record, whatever its state, takes an order out of both lists. The last
    // condition splits the rest: a null SITUACAO_SINTEGRA reads as 'N' and goes to Pendentes, 'B'
    // goes to Inconsistentes, so no order is in both.
    return QStringLiteral(
               " WHERE P.FECHADO = 1\n"
               "   AND P.SITUACAO = (SELECT PA.ROTEIRIZAR_PEDIDOS FROM NORVA_VEN.PARAMETROS PA"
               " WHERE PA.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
               "   AND P.SITUACAO NOT IN ('C', 'R')\n"
               "   AND NOT EXISTS (SELECT 1 FROM NORVA_VEN.PEDIDO_INTEGRACAO PI WHERE PI.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)\n"
               "   AND COALESCE(P.SITUACAO_SINTEGRA, 'N') %1 'B'\n")
               .arg(list == List::Pendentes ? QStringLiteral("<>") : QStringLiteral("="))
        + named;
}

QString statement(List list, bool namedOrders = false)
{
    QStringList select;
    for (const Column& column : columnsOf(list))
        select << QStringLiteral("       %1 %2").arg(column.expression, column.name);

    // PED is cut to the wanted orders first, so TOT reads their items alone. The HAVING drops an
    // order whose items all have a ROTULO, yet the sums take in every item of the orders that
    // remain. An order without items has no TOT row and falls out at the inner join below.
    QString sql = QStringLiteral("WITH PED AS (\nSELECT P.* FROM (\n") + periodOrders() + QStringLiteral(") P\n")
        + orderConditions(list, namedOrders) + QStringLiteral("),\n");
    // Totals of the listed orders only, in one pass over their items.
    sql += QStringLiteral(
               "TOT AS (\nSELECT IT.SEQUENCIAL_PEDIDO, SUM(%1) TOTAL_QTDE, SUM(%2) TOTAL_PESO, SUM(%3) VALOR_TOTAL\n"
               "  FROM PED JOIN NORVA_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO\n"
               "  LEFT JOIN NORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
               " GROUP BY IT.SEQUENCIAL_PEDIDO\n"
               "HAVING COUNT(CASE WHEN IT.ROTULO IS NULL THEN 1 END) > 0)\n")
               .arg(itemUnits(), itemWeight(), itemValue());
    sql += QStringLiteral("SELECT\n") + select.join(QStringLiteral(",\n")) + QStringLiteral("\n");
    // CODIGO_CLIENTE_REMESSA, when set, takes the place of the order's own customer. The inner
    // joins drop an order whose customer has no matching state or whose representative is not
    // found; the left joins keep orders without a delivery place or sales region.
    sql += QStringLiteral(
        "  FROM PED P\n"
        "  JOIN TOT T ON T.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "  JOIN NORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
        "  JOIN NORVA_MAT.ESTADO E ON E.UF = C.UF\n"
        "  LEFT JOIN NORVA_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
        "  LEFT JOIN NORVA_MAT.ESTADO EL ON EL.UF = L.UF\n"
        "  LEFT JOIN NORVA_FIN.REGIAO_VENDA R ON R.SEQUENCIAL_REGIAO_VENDA = C.SEQUENCIAL_REGIAO_VENDA\n"
        "  JOIN NORVA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n");
    if (list == List::Pendentes)
        sql += QStringLiteral(
            "  JOIN NORVA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
            "  JOIN NORVA_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE\n");
    // One row comes out per integration record, so an order recorded twice appears twice, each
    // time with that record's NOME_ARQUIVO; TOT is grouped beforehand, so the totals are not
    // doubled.
    if (list == List::Enviados)
        sql += QStringLiteral("  JOIN NORVA_VEN.PEDIDO_INTEGRACAO PI ON PI.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n");
    // OFFSET 0 keeps the sub-select apart, so the telephone is looked up once for both columns.
    sql += QStringLiteral(
        " CROSS JOIN LATERAL (SELECT SUBSTR(NORVA.SO_NUMERO(PKG_ENTIDADE.TELEFONE_ENTIDADE(C.ID_ENTIDADE, NULL)), 1, 20)"
        " TELEFONE OFFSET 0) TEL\n"
        " ORDER BY P.SEQUENCIAL_PEDIDO");
    return sql;
}

// Built from the same columnsOf as the statement, so names and their order follow the select list.
QStringList namesOf(List list)
{
    QStringList names;
    for (const Column& column : columnsOf(list))
        names << column.name;
    return names;
}

} // namespace

QString pendentes() { return statement(List::Pendentes); }
QString inconsistentes() { return statement(List::Inconsistentes); }
QString enviados() { return statement(List::Enviados); }
// The named forms cover the two lists that a dispatch reads again.
QString pendentesNomeados() { return statement(List::Pendentes, true); }
QString enviadosNomeados() { return statement(List::Enviados, true); }

QStringList pendentesColumns() { return namesOf(List::Pendentes); }
QStringList inconsistentesColumns() { return namesOf(List::Inconsistentes); }
QStringList enviadosColumns() { return namesOf(List::Enviados); }

} // namespace OrderStatements
