/*
 * Exports the starting data for a route planner: products, vehicles and customers, each by its own
 * function. The product and vehicle exports ask for confirmation, show the panel, load the chosen
 * codes into key lists and then turn to the planner of the current layout, which writes the file
 * or, for vehicles, may send them itself. The customer export takes a period and asks nothing. An
 * empty selection or a failed writer ends the export with norva::Abort, and the panel goes away
 * with its guard object.
 */
#include "planners/InitialLoad.h"

#include "planners/Planner.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "planners/CompanyParameters.h"
#include "planners/RemittanceFiles.h"
#include "planners/RemittanceStatements.h"
#include "planners/RoutingContext.h"

namespace InitialLoadStatements {

// SELECIONADO starts at 0 in each row; selectedRows later looks for 1 in that column, so its name
// must stay as it is. The vehicle statement does the same.
QString qryProdutos()
{
    return QStringLiteral(
        "SELECT G.CODIGO_GRUPO, G.NOME GRUPO, F.CODIGO_FAMILIA, F.NOME FAMILIA, 0 SELECIONADO\n"
        "  FROM NORVA_MAT.FAMILIA F, NORVA_MAT.GRUPO G\n"
        " WHERE G.CODIGO_FAMILIA = F.CODIGO_FAMILIA\n"
        "   AND G.ATIVO = 1\n"
        " ORDER BY F.CODIGO_FAMILIA, G.CODIGO_GRUPO");
}

QString qryVeiculos()
{
    // Ordered by code so that the grid starts the same way every time.
    return QStringLiteral(
        "SELECT E.CODIGO_EQUIPAMENTO CODIGO, E.NUMERO_PLACA, E.UF_PLACA, M.DESCRICAO MODELO,\n"
        "       P.DESCRICAO PROPRIETARIO, D.DESCRICAO DENOMINACAO, E.ID_INTEGRACAO_RAVEX, 0 SELECIONADO\n"
        "  FROM NORVA_FRO.EQUIPAMENTO E\n"
        "  LEFT JOIN NORVA_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO\n"
        "  LEFT JOIN NORVA_FRO.PROPRIETARIO P ON P.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
        "  LEFT JOIN NORVA_FRO.DENOMINACAO D ON D.CODIGO_DENOMINACAO = E.CODIGO_DENOMINACAO\n"
        " WHERE E.CODIGO_EQUIPAMENTO IS NOT NULL\n"
        "   AND E.ATIVO_INATIVO = 'A'\n"
        " ORDER BY E.CODIGO_EQUIPAMENTO");
}

QString Q_CargaIinicialCliente()
{
    using namespace RemittanceStatements;
    // Every delivery place of the customer is a row of its own; the customer's own coordinates win.
    const QString dataPedido = QStringLiteral(
        "CASE WHEN PA.ROTEIRIZAR_PEDIDOS_FILTRO = 'F' THEN P.DATA_FATURAMENTO ELSE P.DATA_EMISSAO END");
    // The upper bound is the day after the final date, exclusive, so an order stamped 23:59 on the
    // final day is kept and one at 00:00 the next day is not. The date compared is
    // DATA_FATURAMENTO when the company's filter is 'F' and DATA_EMISSAO otherwise, also for a
    // company without a parameter row, because the CASE then sees null. The CEP expression fills
    // its own %1 first; the outer call then puts in its five parts at once, and %3 is used for
    // both bounds.
    return QStringLiteral(
               "SELECT DISTINCT\n"
               "%1"
               "  FROM NORVA_VEN.PEDIDO P\n"
               "  LEFT JOIN NORVA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
               "  JOIN NORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
               "  LEFT JOIN NORVA_FIN.LOCAL_ENTREGA L ON L.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
               "%2"
               " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "   AND %3 >= CAST(:DATA_FATURAMENTO_INICIAL AS date)\n"
               "   AND %3 < CAST(:DATA_FATURAMENTO_FINAL AS date) + 1\n"
               "   AND P.SITUACAO <> 'C'\n"
               "   AND %4\n"
               "%5")
        .arg(colunasCliente(QStringLiteral("SUBSTR(COALESCE(C.LATITUDE, L.LATITUDE), 1, 10)"),
                            QStringLiteral("SUBSTR(COALESCE(C.LONGITUDE, L.LONGITUDE), 1, 10)"),
                            QStringLiteral("SUBSTR(NORVA.SO_NUMERO(%1), 1, 10)").arg(efetivo(QStringLiteral("CEP")))),
             juncoesCliente(), dataPedido, clienteNoPais(), ordemClientes());
}

} // namespace InitialLoadStatements

namespace {

const QString kSelecioneUmRegistro = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um registro. Por favor verifique.");
const QString kSelecioneUmVeiculo = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um veículo. Por favor verifique.");

// Rows of an open list whose SELECIONADO is 1.
QList<int> selectedRows(const db::Dataset& list)
{
    QList<int> rows;
    // A closed list counts as nothing selected, and the check comes before the column is looked
    // up.
    if (!list.isOpen())
        return rows;
    const int selecionado = list.requireColumn(QStringLiteral("SELECIONADO"));
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.value(row, selecionado).toInt() == 1)
            rows.append(row);
    return rows;
}

// An invalid day becomes null, and since a comparison with null is never true in SQL, the customer
// statement then finds no rows.
db::Value dateValue(const QDate& day) { return day.isValid() ? db::Value(day) : db::Value(); }

// The panel of an export: shown at 0 with an empty label, hidden however the export ends.
class ExportPanel {
public:
    explicit ExportPanel(platform::Progress& progress) : m_progress(progress)
    {
        m_progress.showPanel();
        m_progress.setPosition(0);
        m_progress.setLabel(QString());
        m_progress.refresh();
    }
    ~ExportPanel() { m_progress.hidePanel(); }
    // A copy would hide the panel when it is destroyed, while the export still runs.
    ExportPanel(const ExportPanel&) = delete;
    ExportPanel& operator=(const ExportPanel&) = delete;

private:
    platform::Progress& m_progress;
};

// The message is shown here, before the throw, so norva::Abort carries none.
[[noreturn]] void parar(RoutingContext& context, const QString& message)
{
    context.dialogs().error(message);
    throw norva::Abort();
}

// A writer that failed has shown its message and returned no path.
void written(InitialLoadResult& result, const QString& path)
{
    if (path.isEmpty())
        throw norva::Abort();
    result.files.append(path);
}

RemittanceContext remittanceContext(RoutingContext& context)
{
    return {context.session(), context.dialogs(), context.progress()};
}

} // namespace

QList<FamilyGroup> selectedGroups(const db::Dataset& grupos)
{
    QList<FamilyGroup> pairs;
    const QList<int> rows = selectedRows(grupos);
    // Leaving here keeps requireColumn from being called on a list that is not open.
    if (rows.isEmpty())
        return pairs;
    const int familia = grupos.requireColumn(QStringLiteral("CODIGO_FAMILIA"));
    const int grupo = grupos.requireColumn(QStringLiteral("CODIGO_GRUPO"));
    for (int row : rows)
        pairs.append({grupos.value(row, familia).toInt(), grupos.value(row, grupo).toInt()});
    return pairs;
}

QList<qint64> selectedVehicles(const db::Dataset& veiculos)
{
    QList<qint64> codes;
    const QList<int> rows = selectedRows(veiculos);
    if (rows.isEmpty())
        return codes;
    const int codigo = veiculos.requireColumn(QStringLiteral("CODIGO"));
    for (int row : rows)
        codes.append(veiculos.value(row, codigo).toInt());
    return codes;
}

// Key list 3 holds the pairs and key list 4 the groups alone. The pair (2, 15) becomes NUMERO 2
// with CARACTER '15' in list 3, and 15 in list 4. Both are cleared before the empty check, so an
// empty selection leaves no codes from an earlier run behind. The result is the number of pairs,
// which exportInitialProducts tests for zero.
int CarregarGruposSelecionados(db::Session& session, const QList<FamilyGroup>& grupos)
{
    ApagaClausulaIn(session, 3);
    ApagaClausulaIn(session, 4);
    if (grupos.isEmpty())
        return 0;
    db::Query par(session, QStringLiteral("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) VALUES (3, :FAMILIA, :GRUPO)"));
    for (const FamilyGroup& pair : grupos) {
        par.bind(QStringLiteral("FAMILIA"), pair.first);
        par.bind(QStringLiteral("GRUPO"), QString::number(pair.second));
        par.execute();
        InsereClausulaIn(session, 4, double(pair.second));
    }
    return int(grupos.size());
}

int CarregarVeiculosSelecionados(db::Session& session, const QList<qint64>& veiculos)
{
    // Clearing first makes the list hold this selection and not a mix with an earlier one.
    ApagaClausulaIn(session, 2);
    for (qint64 codigo : veiculos)
        InsereClausulaIn(session, 2, double(codigo));
    return int(veiculos.size());
}

void LocalizarClientesCarga(db::Query& clientes, qint64 company, const QDate& from, const QDate& to)
{
    clientes.close();
    // The statement is set when the query has none and kept afterwards; later searches only bind
    // new values, after the close above.
    if (clientes.sql().isEmpty())
        clientes.setSql(InitialLoadStatements::Q_CargaIinicialCliente());
    clientes.bind(QStringLiteral("CODIGO_EMPRESA"), company);
    clientes.bind(QStringLiteral("DATA_FATURAMENTO_INICIAL"), dateValue(from));
    clientes.bind(QStringLiteral("DATA_FATURAMENTO_FINAL"), dateValue(to));
    clientes.open();
}

InitialLoadResult exportInitialProducts(RoutingContext& context, const ProductLoadRequest& request)
{
    InitialLoadResult result;
    // The question comes before the panel and the key lists, so a No leaves both untouched and
    // returns the result as created.
    if (!context.dialogs().question(QStringLiteral("Deseja gerar a carga inicial dos produtos selecionados?"),
                                    plannerFor(context.layout()).capabilities().windowCaption))
        return result;
    result.confirmed = true;
    const ExportPanel panel(context.progress());
    const KeyListsInUse lists(context.session(), {3, 4});
    // Filling the lists and testing for an empty selection happen together; with no groups the
    // stop unwinds through the panel guard, which hides the panel.
    if (CarregarGruposSelecionados(context.session(), request.groups) < 1)
        parar(context, kSelecioneUmRegistro);

    const QString folder = context.parameters().exportFolder();
    db::Query produtos(context.session(), RemittanceStatements::qryCargaInicialProduto());
    const double company = double(request.company);
    written(result, plannerFor(context.layout()).writeInitialProducts(remittanceContext(context), folder, company, produtos));
    return result;
}

InitialLoadResult exportInitialVehicles(RoutingContext& context, const VehicleLoadRequest& request)
{
    InitialLoadResult result;
    if (!context.dialogs().question(QStringLiteral("Deseja gerar a carga inicial dos veículos selecionados?"),
                                    plannerFor(context.layout()).capabilities().windowCaption))
        return result;
    result.confirmed = true;
    const ExportPanel panel(context.progress());
    const KeyListsInUse lists(context.session(), {2});
    if (CarregarVeiculosSelecionados(context.session(), request.vehicles) < 1)
        parar(context, kSelecioneUmVeiculo);

    const Planner& planner = plannerFor(context.layout());
    // The condition tests whether there is an answer, not what it is: a planner that sends the
    // vehicles itself answers true or false, and either way no file is written. With no answer the
    // code goes on to the file. vehiclesSent tells that the sending path was taken,
    // vehiclesCompleted how it ended.
    if (const std::optional<bool> completed = planner.sendInitialVehicles(context, request.company, request.vehicles)) {
        result.vehiclesCompleted = *completed;
        result.vehiclesSent = true;
        return result;
    }
    db::Query veiculos(context.session(), RemittanceStatements::qryRemessaVeiculo());
    written(result, planner.writeInitialVehicles(remittanceContext(context), context.parameters().exportFolder(), veiculos));
    return result;
}

InitialLoadResult exportInitialCustomers(RoutingContext& context, const CustomerLoadRequest& request)
{
    InitialLoadResult result;
    // There is no question here, so the export counts as confirmed from the start.
    result.confirmed = true;
    const ExportPanel panel(context.progress());
    db::Query clientes(context.session(), InitialLoadStatements::Q_CargaIinicialCliente());
    // The writer binds the company itself; the period must be bound before, or the list cannot open.
    clientes.bind(QStringLiteral("DATA_FATURAMENTO_INICIAL"), dateValue(request.from));
    clientes.bind(QStringLiteral("DATA_FATURAMENTO_FINAL"), dateValue(request.to));
    const QString folder = context.parameters().exportFolder();
    const double company = double(request.company);
    written(result, plannerFor(context.layout()).writeInitialCustomers(remittanceContext(context), folder, company, clientes));
    return result;
}
