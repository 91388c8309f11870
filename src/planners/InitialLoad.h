#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace db {
class Dataset;
class Query;
class Session;
}
class RoutingContext;

// Statements of the master-data lists the planner is loaded with before the first orders.
namespace InitialLoadStatements {

// Active product groups with their family (qryProdutos): CODIGO_GRUPO, GRUPO, CODIGO_FAMILIA, FAMILIA,
// SELECIONADO; by family and group.
QString qryProdutos();
// Active equipment with a code (qryVeiculos): CODIGO, NUMERO_PLACA, UF_PLACA, MODELO, PROPRIETARIO,
// DENOMINACAO, ID_INTEGRACAO_RAVEX, SELECIONADO; by code.
QString qryVeiculos();
// One row per delivery place of each customer of the company's orders of the period, columns of the
// PathFind customer record (Q_CargaIinicialCliente; binds CODIGO_EMPRESA, DATA_FATURAMENTO_INICIAL and
// DATA_FATURAMENTO_FINAL).
QString Q_CargaIinicialCliente();

} // namespace InitialLoadStatements

// A product group by its family and its own code.
using FamilyGroup = QPair<qint64, qint64>;

// The (family, group) pairs of the ticked rows of a product-group list, in list order; none when closed.
QList<FamilyGroup> selectedGroups(const db::Dataset& grupos);
// The CODIGO of the ticked rows of a vehicle list, in list order; none when closed.
QList<qint64> selectedVehicles(const db::Dataset& veiculos);

// Key list 3 gets one (family, group) pair per group given, the family in NUMERO and the group in
// CARACTER; key list 4 gets the groups. Both are cleared first. Returns how many were given.
int CarregarGruposSelecionados(db::Session& session, const QList<FamilyGroup>& grupos);
// Key list 2 gets the vehicle codes given, after being cleared; returns how many.
int CarregarVeiculosSelecionados(db::Session& session, const QList<qint64>& veiculos);

// Opens the initial-load customer list of the company for the period (whole days).
void LocalizarClientesCarga(db::Query& clientes, qint64 company, const QDate& from, const QDate& to);

// What an initial-load export did.
struct InitialLoadResult {
    bool confirmed = false; // the user said Yes (the customer export asks nothing)
    QStringList files;      // files written, full paths
    bool vehiclesSent = false; // Ravex 2.0: the vehicles went to the monitoring service
    bool vehiclesCompleted = false; // ... and every run ended without refusal or failure
};

struct ProductLoadRequest {
    qint64 company = 0;
    QList<FamilyGroup> groups;
};

struct VehicleLoadRequest {
    qint64 company = 0;
    QList<qint64> vehicles; // CODIGO of the vehicle list, in list order
};

struct CustomerLoadRequest {
    qint64 company = 0;
    // The period the customers are taken from.
    QDate from;
    QDate to;
};

// The exports of the "Carga Inicial" page, to the planner of the company's layout: Roadnet (5) or
// PathFind (any other; vehicles to the monitoring service for Ravex 2.0). A step that meets a
// user-level problem, or a writer that failed (it has shown its own message), stops with norva::Abort.
InitialLoadResult exportInitialProducts(RoutingContext& context, const ProductLoadRequest& request);
InitialLoadResult exportInitialVehicles(RoutingContext& context, const VehicleLoadRequest& request);
InitialLoadResult exportInitialCustomers(RoutingContext& context, const CustomerLoadRequest& request);
