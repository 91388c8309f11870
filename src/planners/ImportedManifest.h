#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace db {
class Session;
}

// One stop of a manifest: the customer of the order and the customer's city.
struct ManifestStop {
    QString cliente;
    QString cidade;
};

// One manifest an import created: its vehicle plate, its orders in delivery order (ascending
// ORDEM_CARREGAMENTO, as the routed details show it), their weight and their value, both by the item
// measures of the order lists (the order's own VALOR may hold another total).
struct ImportedManifest {
    qint64 romaneio = 0;
    QString placa;
    QList<qint64> pedidos;
    double peso = 0;
    double valor = 0;
    QList<ManifestStop> paradas; // one per order, in the order of pedidos
};

// The manifests now holding the orders of an imported return; none for a register row that is gone.
QList<ImportedManifest> importedManifests(db::Session& session, qint64 registerId);
